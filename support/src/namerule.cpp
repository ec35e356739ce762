/*
 * Checks names against the letter and digit tables: a legal name is 1 to kMaxNameLength units,
 * starts with a letter and goes on with letters, digits or # $ % - _. DeriveCode keeps the length
 * and replaces each unit that is neither letter, digit nor in its kept set with '_'.
 */
#include "kf/support/namerule.h"

#include "letters.h"

namespace kf::support {

bool IsLetter(char16_t c) {
    return detail::InLetterTable(c);
}

bool IsDigit(char16_t c) {
    return detail::InDigitTable(c);
}

bool IsLegalName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || !IsLetter(name.front()))
        return false;
    // Each UTF-16 unit is judged alone, so any surrogate half makes the name illegal.
    for (const char16_t c : name.substr(1)) {
        const bool legal = IsLetter(c) || IsDigit(c) || c == u'#' || c == u'$' || c == u'%' ||
                           c == u'-' || c == u'_';
        if (!legal)
            return false;
    }
    return true;
}

std::u16string DeriveCode(std::u16string_view name) {
    // '-' is legal in a name but not kept here, so "a-b" derives "a_b".
    constexpr std::u16string_view kKept = u"#$%&,:;?[\\]^{}@";
    std::u16string code(name);
    for (char16_t& c : code)
        if (!IsLetter(c) && !IsDigit(c) && kKept.find(c) == std::u16string_view::npos)
            c = u'_';
    return code;
}

} // namespace kf::support
