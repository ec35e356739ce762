/*
 * Parses decimal text into a normalized form: spaces and tabs around it are trimmed, one optional
 * sign is allowed, leading integer zeros are dropped, at most kMaxDigits significant digits are
 * kept, and a negative zero becomes positive. UTF-16 input is narrowed first and must be plain
 * ASCII.
 */
#include "kf/kfruntime/decimal.h"

namespace kf::rt {
namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

// Example: " -007.50 " gives "-7.50", ".5" gives "0.5", "5." gives "5" and "-0.00" gives "0.00";
// "", ".", "+" and "1e3" are rejected.
std::optional<Decimal> Decimal::Parse(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && IsSpace(text[i]))
        ++i;
    while (n > i && IsSpace(text[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::size_t start = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    std::string_view whole = text.substr(start, i - start);
    std::string_view frac;
    if (i < n && text[i] == '.') {
        start = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        frac = text.substr(start, i - start);
    }
    if (i != n || (whole.empty() && frac.empty()))
        return std::nullopt;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    // Trailing fractional zeros count as significant, but with no integer part the zeros right
    // after the point do not: "0.0012" counts 2.
    std::size_t significant = whole.size() + frac.size();
    if (whole.empty()) {
        std::size_t lead = frac.find_first_not_of('0');
        significant = lead == std::string_view::npos ? 0 : frac.size() - lead;
    }
    if (significant > kMaxDigits)
        return std::nullopt;
    Decimal d;
    d.text_.clear();
    if (negative && significant > 0) // zero is never negative
        d.text_ += '-';
    if (whole.empty())
        d.text_ += '0';
    else
        d.text_ += whole;
    if (!frac.empty()) {
        d.text_ += '.';
        d.text_ += frac;
    }
    return d;
}

// Any code unit above 0x7F fails at once, since every character the parser accepts is ASCII.
std::optional<Decimal> Decimal::Parse(std::u16string_view text) {
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return std::nullopt;
        narrow += char(c);
    }
    return Parse(narrow);
}

} // namespace kf::rt
