// The tool's commands as its menu and toolbar descriptions give them: the XML text that the
// layout adapter's EnumerateMenus and EnumerateToolbars return (no declaration; elements
// Popup, ToolBar, Command, Separator, the document element's name not looked at).
#pragma once

#include <string_view>

#include "kf/model/service.h"

namespace kf::model {

// Enters every Command element of `xml`, at any depth and in document order, into `map`. Its
// number is the decimal text at the start of StaticID before the first ":" (a StaticID
// without ":" gives 0; a number beyond 16 bits is left out); its flags are known, plus enabled
// when Enabled is "1", plus checked when Checked is "1". A number already in the map only
// gets the new flags and keeps its DynamicID; nothing is removed. Text that does not parse,
// and any document type declaration, leave the map as it was and give false.
// Xerces-C must be initialised.
bool RefreshCommandMap(CommandMap& map, std::u16string_view xml);

} // namespace kf::model
