// The defaults of the plug-in's user settings: what an absent value reads as. Registration
// writes them for the registering user, but a per-machine install writes no user values.
#pragma once

#include <cstdint>
#include <string_view>

namespace kf::model::ui {

inline std::int32_t DwordSettingDefault(std::u16string_view name) {
    return name == u"AutoOpenFiles" ? 1 : 0;
}

} // namespace kf::model::ui
