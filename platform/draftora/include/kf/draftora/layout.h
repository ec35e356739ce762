// The layout adapter's description of the tool's menus and toolbars: XML text of top-level
// Popup and ToolBar elements, read from the file the fixture names or built in.
#pragma once

#include <string>
#include <string_view>

namespace kf::draftora {

enum class LayoutPart { Menus, ToolBars };

// The built-in description: menus "&File" and "&Repository", toolbar "View".
extern const std::string_view kDefaultLayout;

// The top-level Popup (menus) or ToolBar (toolbars) elements of `text` whose Caption is
// `name`, every one of them for an empty name, in one document element and without an XML
// declaration. Text that is not a document element of such elements is handed out whole,
// whatever is asked, so that callers meet it as it is.
std::u16string LayoutDescription(std::string_view text, LayoutPart part, std::u16string_view name);

} // namespace kf::draftora
