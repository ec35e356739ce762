// Field texts as the dialogs read them: without leading and trailing blanks.
#pragma once

#include <string>
#include <string_view>

namespace kf::model::ui::detail {

inline std::u16string Trimmed(std::u16string_view text) {
    constexpr std::u16string_view kBlanks = u" \t\r\n";
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::u16string_view::npos)
        return {};
    return std::u16string(text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1));
}

} // namespace kf::model::ui::detail
