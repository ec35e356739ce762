// The modelling tool's custom tools as the kind-tool toolbar reads them: the values of the key
// formed by the tool's RegistryHome followed by "General\CustomTools", in the current user's
// registry. RegistryHome ends in "\", so the two join as they are. The real registry on
// Windows (windows/); elsewhere the registry file the platform's registry reader opens
// (posix/), where a scenario host writes them.
#pragma once

#include <string_view>
#include <vector>

#include "kf/model/ui/editorsets.h"

namespace kf::model::ui {

// Double-word and text values of the key; none when it does not open.
std::vector<CustomToolValue> ReadCustomTools(std::u16string_view registryHome);

} // namespace kf::model::ui
