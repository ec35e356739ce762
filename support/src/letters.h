// The Unicode tables behind the name rule (generated into letters.cpp).
#pragma once

namespace kf::support::detail {

struct CodeRange {
    char16_t low;
    char16_t high;
};

// Whether the BMP code point is a letter (Lu, Ll, Lt, Lm, Lo); surrogates are not.
bool InLetterTable(char16_t c);
// Whether the BMP code point is a decimal digit (Nd).
bool InDigitTable(char16_t c);

} // namespace kf::support::detail
