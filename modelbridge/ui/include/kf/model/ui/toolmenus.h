// Menus and toolbars built from the modelling tool's descriptions (the XML text of its layout
// adapter's EnumerateMenus and EnumerateToolbars). An item shows the Command's Caption; the
// shortcut text at its end is cut, the host shows the accelerator table's instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// Pop-ups nested deeper than this are left out, with everything inside them.
inline constexpr int kMaxPopupDepth = 16;

// The caption without its shortcut text: cut at the first of " Ctrl+", " Shift+", " Alt+",
// " Del", " F1" to " F12", tried in that order, that occurs after the first character.
std::u16string CutCaption(std::u16string_view caption);

// The command number of a StaticID: the decimal digits at its start; 0 without digits or when
// the number does not fit a 16-bit command.
std::int32_t StaticCommand(std::u16string_view staticId);

// Appends the items of the document element's children to `into` (Popup, Command, Separator).
// False when the text does not parse: nothing is appended.
bool MenuFromXml(std::u16string_view xml, Menu& into);

// The Captions of the document element's Popup children, in document order.
bool MenuNamesFromXml(std::u16string_view xml, std::vector<std::u16string>& names);

// Appends the items of the ToolBar child whose Caption is `name` (a Popup becomes a pop-up,
// which the host shows as a drop-down list). False when the text does not parse or has no such
// toolbar.
bool ToolbarFromXml(std::u16string_view xml, std::u16string_view name, Menu& into);

} // namespace kf::model::ui
