/*
 * Checks and converts the bytes of an XML text that must be UTF-8: whether a code point is an XML
 * character, whether a multi-byte sequence is well formed, where the first bad byte lies, and
 * whether a reference, the XML declaration, a name or a namespace declaration is accepted.
 * AppendUtf8 writes a code point back as UTF-8. The Skip functions take an index into the text; on
 * success SkipUtf8 and SkipReference leave it on the last byte they accepted and SkipDeclaration
 * past the "?>", and on refusal each leaves it unchanged.
 */
#include "xmlchars.h"

#include <utility>

namespace kf::easysoap::detail {

// The Char production of XML 1.0: tab, LF, CR and everything from U+0020 except surrogates, U+FFFE
// and U+FFFF.
bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Meant for a non-ASCII byte at i, which must lie inside s; an ASCII lead is refused like C0, C1
// or F5 and above. E.g. C3 A9 builds (0x03 << 6) | 0x29 = 0xE9 and leaves i on A9.
bool SkipUtf8(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t extra = 0;
    std::uint32_t c = 0, min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // i + extra is the last byte the sequence needs, so it must lie inside the text.
    if (i + extra >= s.size())
        return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    // min refuses overlong forms (E0 80 80 decodes to 0, below 0x800); IsXmlChar refuses F4 90 80
    // 80, which gives 0x110000, and U+FFFE or U+FFFF.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || !IsXmlChar(c))
        return false;
    i += extra;
    return true;
}

std::optional<BytePlace> FindNonUtf8(std::string_view s) {
    BytePlace at;
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // column counts characters, not bytes: a whole sequence advances it once.
    for (std::size_t i = 0; i < s.size(); ++i, ++at.column) {
        const unsigned char lead = b(i);
        if (lead < 0x80) {
            // CR LF is one line break, counted at the LF; a lone CR counts by itself.
            if (lead == '\n' || (lead == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) {
                ++at.line;
                at.column = 0;
            }
            continue;
        }
        // The second byte's range depends on the lead (no overlong form, no surrogate, nothing
        // above U+10FFFF); the others are 0x80 to 0xBF.
        std::size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        // A lead from 80 to C1, or F5 and above, leaves extra at 0 and fails below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // Only the encoding is checked here, not IsXmlChar, so EF BF BF (U+FFFF) passes.
        bool good = extra > 0 && i + extra < s.size();
        for (std::size_t k = 1; good && k <= extra; ++k) {
            const unsigned char c = b(i + k);
            good = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
        }
        if (!good) {
            // The lead byte is reported even when a later byte of its sequence is the bad one.
            at.byte = lead;
            return at;
        }
        i += extra;
    }
    return std::nullopt;
}

bool SkipReference(std::string_view s, std::size_t& i, std::uint32_t* value) {
    // i is on the '&'; the ';' may come at most 12 bytes later, so the name has at most 11
    // characters ("#x10FFFF" has 8).
    const std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12)
        return false;
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kEntities) {
        if (name == entity) {
            if (value)
                *value = static_cast<std::uint32_t>(c);
            i = semi;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    // Only a lowercase 'x' marks hex; "&#X41;" fails because 'X' is no decimal digit.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    std::uint32_t c = 0;
    for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        if (v < 0)
            return false;
        c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        // Checked per digit: ten decimal digits, which the length allows, could otherwise wrap the
        // 32-bit value.
        if (c > 0x10FFFF)
            return false;
    }
    // "&#0;" and "&#xFFFE;" are refused here.
    if (!IsXmlChar(c))
        return false;
    if (value)
        *value = c;
    i = semi;
    return true;
}

bool SkipDeclaration(std::string_view s, std::size_t& pos) {
    // "<?xml" must be followed by a space, so "<?xml-stylesheet" is not taken as a declaration and
    // pos stays put.
    if (s.substr(pos, 5) != "<?xml" || pos + 5 >= s.size() || !IsSpace(s[pos + 5]))
        return true; // none (a later "<?" is refused by the scan)
    std::size_t i = pos + 5;
    auto spaces = [&] {
        const std::size_t from = i;
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        return i > from;
    };
    // name S? = S? "value" with either quote.
    auto pseudo = [&](std::string_view name, std::string_view& value) {
        if (s.substr(i, name.size()) != name)
            return false;
        i += name.size();
        spaces();
        if (i >= s.size() || s[i] != '=')
            return false;
        ++i;
        spaces();
        if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
            return false;
        // The value ends at the next quote of the same kind, so 'a"b' gives a"b.
        const std::size_t end = s.find(s[i], i + 1);
        if (end == std::string_view::npos)
            return false;
        value = s.substr(i + 1, end - i - 1);
        i = end + 1;
        return true;
    };
    std::string_view value;
    spaces();
    // The parts must come in XML's order, version first and only 1.0; encoding and standalone are
    // each looked for only after a space, and anything else before "?>" refuses the declaration.
    if (!pseudo("version", value) || value != "1.0")
        return false;
    bool space = spaces();
    if (space && s.substr(i, 8) == "encoding") {
        // Only these three spellings of UTF-8 are accepted; any other encoding name refuses the
        // declaration.
        if (!pseudo("encoding", value) || value.size() != 5 ||
            (value != "UTF-8" && value != "utf-8" && value != "Utf-8"))
            return false;
        space = spaces();
    }
    if (space && s.substr(i, 10) == "standalone") {
        if (!pseudo("standalone", value) || (value != "yes" && value != "no"))
            return false;
        spaces();
    }
    if (s.substr(i, 2) != "?>")
        return false;
    pos = i + 2;
    return true;
}

// c is taken to be at most 0x10FFFF; e.g. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsNcName(std::string_view name) {
    // Checks single bytes: the first must pass IsNameStart, and every byte, the first included,
    // IsNameChar.
    if (name.empty() || !IsNameStart(name[0]))
        return false;
    for (char c : name) {
        if (!IsNameChar(c))
            return false;
    }
    return true;
}

bool SplitName(std::string_view name, std::string_view& prefix, std::string_view& local) {
    const std::size_t colon = name.find(':');
    // Splits at the first colon; a name without one gets an empty prefix, and ":b" fails because
    // its empty prefix is no NCName.
    prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return (colon == std::string_view::npos || IsNcName(prefix)) && IsNcName(local);
}

Declaration ReadDeclaration(std::string_view name, std::string_view value,
                            std::string_view& prefix) {
    // The default namespace may be declared with an empty value.
    if (name == "xmlns") {
        prefix = {};
    } else if (name.substr(0, 6) == "xmlns:") {
        prefix = name.substr(6);
        // A prefixed declaration may not have an empty value, and the prefixes xml and xmlns may
        // not be declared.
        if (!IsNcName(prefix) || prefix == "xmlns" || prefix == "xml" || value.empty())
            return Declaration::Refused;
    } else {
        // Any other attribute gives None and leaves prefix unchanged.
        return Declaration::None;
    }
    // No prefix may be bound to kXmlNs or kXmlnsNs.
    return value == kXmlNs || value == kXmlnsNs ? Declaration::Refused : Declaration::Namespace;
}

} // namespace kf::easysoap::detail
