/*
 * Writes text as one double-quoted word with backslash escapes for backslash, quote, CR, LF and
 * tab, and reads such a word back. Unquote starts at the quote that at points to and, on success,
 * moves at past the closing quote, so a caller can go on scanning the same line.
 */
#include "kf/support/quoting.h"

#include <stdexcept>

#include "kf/support/utf16.h"

namespace kf::support {

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// The quoted result holds UTF-8 bytes.
std::string Quote(std::u16string_view text) {
    return Quote(Utf16ToUtf8(text));
}

std::string Unquote(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '"')
        throw std::invalid_argument("expected a quoted text");
    std::string out;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            at = i + 1;
            // at moves only here; when Unquote throws, at stays as given.
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte leaves no escape to read, so the text is reported as
        // unterminated.
        if (++i >= text.size())
            break;
        switch (text[i]) {
        case '\\':
        case '"':
            out += text[i];
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        default:
            throw std::invalid_argument(std::string("unknown escape \\") + text[i]);
        }
    }
    throw std::invalid_argument("unterminated quoted text");
}

} // namespace kf::support
