// The plug-in's texts and menus as the portable code reads them: the same tables the resource
// script compiles on Windows (resources/strings.def and resources/menus.def), so both edges
// show the same captions and messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "kf/automation/hostcontract.h"

namespace kf::model {

// The text with that number; empty for a number the table does not have.
std::u16string_view Text(std::int32_t id);

// The menu resource with that number as loaded: a bar with its pop-ups, nothing appended;
// resource 0 and an empty bar for a number that is not a menu.
automation::PluginMenu MenuResource(std::int32_t id);

// The plug-in's menu resources.
inline constexpr std::int32_t kMainMenuResource = 10100;
inline constexpr std::int32_t kTargetMenuResource = 10101;
inline constexpr std::int32_t kLibraryMenuResource = 10102;
inline constexpr std::int32_t kObjectMenuResource = 10103;
inline constexpr std::int32_t kRepositoryMenuResource = 10123;

// The IDE's places for the plug-in's menus: main menu, repository menu, and the context menus
// of a target, a library and a script object.
inline constexpr std::u16string_view kMainMenuId = u"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";
inline constexpr std::u16string_view kRepositoryMenuId = u"{4D7E0102-AE48-48AC-AEDF-B84887CE5CE8}";
inline constexpr std::u16string_view kTargetMenuId = u"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}";
inline constexpr std::u16string_view kLibraryMenuId = u"{4D7E0104-AE48-48AC-AEDF-B84887CE5CE8}";
inline constexpr std::u16string_view kObjectMenuId = u"{4D7E0105-AE48-48AC-AEDF-B84887CE5CE8}";

} // namespace kf::model
