// Reverse engineering after the dialog's OK: the model file is chosen, replaced or opened,
// what the selection replaces is cleared, the tool reads the selected script objects
// (KestrelforgeReverse), and the model is saved, shown and linked to the target. A failed run
// never costs the model file on disk. Automation errors pass to the caller, which shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"
#include "kf/model/filesystem.h"

namespace kf::model::reverse {

using automation::ObjectRef;
using automation::PluginHost;
using automation::Status;

// The dialog's modes (item data of its mode list).
inline constexpr std::int32_t kModeNewModel = 0;
inline constexpr std::int32_t kModeMerge = 1;
inline constexpr std::int32_t kModeReplaceModel = 2;
inline constexpr std::int32_t kModeReplacePackages = 3;
inline constexpr std::int32_t kModeReplaceClasses = 4;

// Where a replaced model file waits until the new one is saved.
inline constexpr std::u16string_view kAsideSuffix = u".kf-replaced";

struct ReverseRequest {
    std::u16string targetPath;
    std::u16string modelFile;   // empty: the target path with extension ".oom"
    std::u16string description; // the reverse selection description; empty: nothing to do
    std::int32_t mode = kModeNewModel;
};

// Runs the reverse the request describes. kFail after message 40404 when the model file is
// read-only (nothing changes); kFail with the error's text shown when a replaced model file
// cannot be put aside; otherwise the first failing host call's status, or kOk.
Status RunReverse(PluginHost& host, const ObjectRef& application, const ReverseRequest& request,
                  FileSystem& files);
Status RunReverse(PluginHost& host, const ObjectRef& application, const ReverseRequest& request);

// One KFLibrary of a reverse selection description.
struct LibraryChoice {
    std::u16string path;
    bool whole = false;                  // the element has no child elements
    std::vector<std::u16string> objects; // the names of its KFObject children
};

// The libraries a reverse selection description names, in order: only element names and the
// attributes path and name are read, elements of other names are passed over. A description
// that does not parse (or has a document type) names nothing.
std::vector<LibraryChoice> ReadLibraryChoices(std::u16string_view description);

// Clears what a selection replaces in an existing model (modes 3 and 4): per KFLibrary of the
// description, the packages whose LibraryPath equals its path exactly; a whole library in
// mode 3 closes the package's diagram window and removes the package, in mode 4 removes the
// classes of the library's entries; listed objects remove their classes.
void ClearSelected(PluginHost& host, const ObjectRef& model, std::u16string_view targetPath,
                   std::u16string_view description, std::int32_t mode);

// Removes from the package the first class whose Code is the code `name` stands for (entry
// names lose their kind extension), ignoring case, after the classes its inner links name
// (last link first, recursively). A class is visited once: a link back to a class being
// removed ends that branch. Returns whether a class of that name was found.
bool RemoveClass(const ObjectRef& package, std::u16string_view name);

// The object's class in every open model linked to the target (TargetPath ignoring case):
// removed from the first package whose LibraryPath equals the library ignoring case.
void RemoveObjectClass(const ObjectRef& application, std::u16string_view targetPath,
                       std::u16string_view libraryPath, std::u16string_view entryName);

} // namespace kf::model::reverse
