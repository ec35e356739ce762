// What the user chose in the generation dialog, as the generation run after OK reads it.
#pragma once

#include <cstdint>
#include <string>

#include "kf/automation/automation.h"
#include "kf/model/selection/selectiontree.h"

namespace kf::model::selection {

// The generation modes as the dialog's list offers them (the item data).
inline constexpr std::int32_t kModeNewTarget = 0;
inline constexpr std::int32_t kModeReplaceTarget = 2;
inline constexpr std::int32_t kModeReplaceLibraries = 3;
inline constexpr std::int32_t kModeReplaceObjects = 4;

struct GenerationChoices {
    automation::ObjectRef application;
    automation::ObjectRef model;
    std::u16string targetPath;         // as the dialog shows it
    std::u16string applicationLibrary; // the existing target's "applib", else empty
    // The mode value after the dialog: 2 replace target, 3 replace libraries, else 4 (also
    // for a new target).
    std::int32_t mode = kModeReplaceObjects;
    bool checkModel = false; // "Check Model for Kestrelforge"
    bool backup = false;     // "Backup Kestrelforge Libraries"
    automation::ObjectRef mainPackage;
    const SelectionTree* tree = nullptr;
};

// How a dialog's OK ends: the dialog stays open (a message was shown), or closes with OK or
// Cancel.
enum class OkOutcome { StayOpen, Ok, Cancel };

} // namespace kf::model::selection
