/*
 * Text helpers for char16_t strings: ASCII-only case folding and whitespace tests, plus
 * UTF-8/UTF-16 conversions that copy unit for unit while every unit is below 0x80 and hand the
 * whole text to the support converter at the first one that is not. The Assign forms refill a
 * caller's buffer instead of returning a new string.
 */
#include "kf/soap/text.h"

#include "kf/support/utf16.h"

namespace kf::soap {

// Only A to Z are folded; other letters stay as they are, so "Ab_É" becomes "ab_É".
std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return out;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text) {
        if (!IsSpace(c))
            return false;
    }
    return true;
}

std::u16string FromAscii(std::string_view text) {
    // Each byte widens to one unit unchanged, so bytes at or above 0x80 are not decoded as UTF-8.
    return std::u16string(text.begin(), text.end());
}

std::string ToUtf8(std::u16string_view text) {
    // Names, namespaces and most values are ASCII: one pass without the general encoder.
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x80)
            return support::Utf16ToUtf8(text);
        out[i] = static_cast<char>(text[i]);
    }
    return out;
}

void AssignUtf8(std::string& out, std::u16string_view text) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the first non-ASCII unit, the general converter's result replaces the partly filled
        // buffer whole.
        if (text[i] >= 0x80) {
            out = support::Utf16ToUtf8(text);
            return;
        }
        out[i] = static_cast<char>(text[i]);
    }
}

bool AssignUtf16(std::u16string& out, std::string_view text) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return support::Utf8ToUtf16(text, out);
        out[i] = c;
    }
    return true;
}

std::u16string FromUtf8(std::string_view text) {
    if (auto converted = support::Utf8ToUtf16(text))
        return *converted;
    // Malformed bytes in a message must not hide the rest of it.
    std::u16string out;
    // Each byte maps on its own: ASCII kept and every other byte becomes U+FFFD, so a two-byte bad
    // sequence gives two replacement characters.
    for (unsigned char c : text)
        out += c < 0x80 ? char16_t(c) : u'\xFFFD';
    return out;
}

} // namespace kf::soap
