/*
 * Turns the locations of imports into file paths and moves text between UTF-8 strings and
 * std::filesystem paths. ResolveLocation splits off a URI scheme and reports every scheme but file
 * as remote. It strips a file authority that is empty or localhost, decodes %XX escapes through
 * Unescape, and joins a relative result onto the folder of the importing file before normalising
 * it lexically. Paths go out in generic form with forward slashes, so text built from them reads
 * the same on each platform.
 */
#include "kf/wsdl/paths.h"

#include "kf/support/utf16.h"

namespace kf::wsdl {
namespace {

// Only ASCII letters count, so a letter of another script never starts a scheme or a drive.
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, which
// Unescape takes as a broken escape.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// %XX escapes become bytes of UTF-8; false for a broken escape.
bool Unescape(std::u16string_view text, std::string& out) {
    // Bytes gather in raw and reach out only after the whole text has decoded, so a failure leaves
    // out unchanged.
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            // A % needs two characters after it: for "%4" at the end, i is 0 and i + 2 equals the
            // size 2, so the escape is refused; "%41" passes.
            if (i + 2 >= text.size())
                return false;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            // %00 is refused along with non-hex digits, so no NUL byte can enter the path.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            raw += char(hi * 16 + lo);
            i += 2;
        } else {
            // A character that is not part of an escape is appended as its UTF-8 encoding.
            raw += support::Utf16ToUtf8(text.substr(i, 1));
        }
    }
    std::u16string check;
    // raw must convert back through Utf8ToUtf16, so escapes that form no valid UTF-8, such as a
    // lone %C3, make the whole location fail.
    if (!support::Utf8ToUtf16(raw, check))
        return false;
    out = std::move(raw);
    return true;
}

} // namespace

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    // The bytes are read as UTF-8 through u8string, so the path does not depend on the narrow
    // encoding of the locale.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    // generic_u8string uses forward slashes as separators on every platform.
    const std::u8string s = path.generic_u8string();
    return std::string(s.begin(), s.end());
}

std::string NormalisePath(const std::string& utf8) {
    // lexically_normal drops "." parts and folds "dir/.." without touching the file system, so
    // "a/./b/../c" becomes "a/c".
    return PathToUtf8(PathFromUtf8(utf8).lexically_normal());
}

LocationKind ResolveLocation(const std::string& importerPath, std::u16string_view location,
                             std::string& path) {
    // A scheme is a letter and then letters, digits, "+", "-" or "."; one letter alone is a
    // drive.
    std::size_t colon = 0;
    while (colon < location.size() &&
           (IsAsciiLetter(location[colon]) ||
            (colon > 0 &&
             ((location[colon] >= u'0' && location[colon] <= u'9') || location[colon] == u'+' ||
              location[colon] == u'-' || location[colon] == u'.'))))
        ++colon;
    std::u16string_view rest = location;
    // colon > 1 keeps a one-letter prefix such as "C:" as a drive rather than a scheme, and a
    // location with no ':' after its scheme characters is taken as a plain path.
    if (colon < location.size() && location[colon] == u':' && colon > 1) {
        std::u16string scheme(location.substr(0, colon));
        for (auto& c : scheme)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        // The scheme is compared lowercased, so "FILE:" is treated as file.
        if (scheme != u"file")
            return LocationKind::Remote;
        rest = location.substr(colon + 1);
        if (rest.substr(0, 2) == u"//") {
            rest.remove_prefix(2);
            const auto slash = rest.find(u'/');
            const std::u16string_view host = rest.substr(0, slash);
            if (!host.empty() && host != u"localhost")
                return LocationKind::Remote;
            if (slash == std::u16string_view::npos)
                return LocationKind::Invalid;
            rest.remove_prefix(slash);
        }
        // "/C:/folder" names a drive.
        if (rest.size() >= 3 && rest[0] == u'/' && IsAsciiLetter(rest[1]) && rest[2] == u':')
            rest.remove_prefix(1);
    }
    std::string decoded;
    // An empty path or a broken escape makes the location invalid.
    if (rest.empty() || !Unescape(rest, decoded))
        return LocationKind::Invalid;
    const std::filesystem::path target = PathFromUtf8(decoded);
    const std::filesystem::path base = PathFromUtf8(importerPath).parent_path();
    // Absolute targets, and targets with a root name such as a drive, stand alone; others resolve
    // against the importer's folder, so "types.xsd" imported from "wsdl/main.wsdl" becomes
    // "wsdl/types.xsd".
    path = PathToUtf8((target.is_absolute() || target.has_root_name() ? target : base / target)
                          .lexically_normal());
    return LocationKind::Local;
}

} // namespace kf::wsdl
