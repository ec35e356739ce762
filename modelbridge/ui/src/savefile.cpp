#include "kf/model/ui/savefile.h"

namespace kf::model::ui {

std::u16string DialogFilter(std::u16string_view filter) {
    std::u16string result(filter);
    for (char16_t& c : result)
        if (c == u'|')
            c = u'\0';
    // The platform reads pairs until an empty string: end with two string ends in any case.
    while (result.size() < 2 || result[result.size() - 1] != u'\0' ||
           result[result.size() - 2] != u'\0')
        result.push_back(u'\0');
    return result;
}

std::u16string_view DialogDefaultExtension(std::u16string_view extension) {
    return !extension.empty() && extension.front() == u'.' ? extension.substr(1) : extension;
}

std::u16string_view DialogInitialName(std::u16string_view name) {
    return name.substr(0, kFileNameBuffer - 1);
}

} // namespace kf::model::ui
