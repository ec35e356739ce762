/*
 * Text helpers for UTF-16 script text: ASCII-only case folding, conversion to and from UTF-8
 * through the support library, and finding the first byte that does not form valid UTF-8 for error
 * messages. Lower and EqualsNoCase fold only A to Z, so every other character compares exactly.
 */
#include "kf/kfruntime/text.h"

#include "kf/support/utf16.h"

namespace kf::rt {

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string Narrow(std::u16string_view text) {
    return kf::support::Utf16ToUtf8(text);
}

std::u16string Widen(std::string_view text) {
    if (auto wide = kf::support::Utf8ToUtf16(text))
        return std::move(*wide);
    // Not UTF-8: keep each byte as its own code unit (Latin-1) so nothing is dropped.
    std::u16string out;
    for (unsigned char c : text)
        out += char16_t(c);
    return out;
}

std::optional<BadByte> FindBadByte(std::string_view bytes) {
    BadByte at{1, 1, 0};
    std::u16string scratch;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The length the lead byte announces; the converter judges the whole sequence.
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (b == 0 || i + n > bytes.size() ||
            !kf::support::Utf8ToUtf16(bytes.substr(i, n), scratch)) {
            at.byte = b;
            return at;
        }
        // Only '\n' starts a new line; a CR counts as an ordinary column.
        if (b == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
        i += n;
    }
    return std::nullopt;
}

// NUL prints as \0 and any other byte as two upper-case hex digits, so 0xC3 prints as "0xC3".
std::string ShowByte(unsigned char byte) {
    if (byte == 0)
        return "\\0";
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace kf::rt
