#include "kf/model/location.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "kf/model/classtable.h"
#include "kf/support/hexdigit.h"

namespace kf::model {
namespace {

// A set of ASCII delimiters as a bit mask, so that scanning a character is one test: the
// IDE asks for a state or runs a command with every menu it opens, each with a location.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view chars) {
        for (const char c : chars)
            bits_[static_cast<unsigned char>(c) / 64] |= std::uint64_t(1) << (c % 64);
    }
    constexpr bool Has(char16_t c) const { return c < 128 && (bits_[c / 64] >> (c % 64) & 1); }

private:
    std::uint64_t bits_[2] = {0, 0};
};

constexpr CharSet kSchemeEnd(":/@?&");
constexpr CharSet kUserEnd("/@?&");
constexpr CharSet kPathEnd(":@?&");
constexpr CharSet kQueryEnd("=&?");
constexpr auto npos = std::u16string_view::npos;

// The first character of `set` at or after `from`; npos when none.
std::size_t FindFirstOf(std::u16string_view text, const CharSet& set, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (set.Has(text[i]))
            return i;
    return npos;
}

enum class Segment { Plain, Query, Path };

// What a segment's text changes: "%" everywhere, "+" in the query, "|" and "/" in the path.
constexpr CharSet kPlainSpecial("%");
constexpr CharSet kQuerySpecial("%+");
constexpr CharSet kPathSpecial("%|/");

// One pass, so a decoded character is never read again: "%2B" stays a "+" in a query value
// and "%7C" a "|" in the path. Runs without a special character are copied whole.
std::u16string Decode(std::u16string_view text, Segment part) {
    const CharSet& special = part == Segment::Query  ? kQuerySpecial
                             : part == Segment::Path ? kPathSpecial
                                                     : kPlainSpecial;
    std::size_t i = FindFirstOf(text, special);
    if (i == npos)
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (; i != npos; i = FindFirstOf(text, special, i)) {
        out.append(text.substr(copied, i - copied));
        const char16_t c = text[i];
        copied = i + 1;
        if (c == u'%' && text.size() - i > 2) {
            const int high = kf::support::HexDigitValue(text[i + 1]);
            const int low = kf::support::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char16_t(high * 16 + low);
                copied = i + 3;
            } else {
                out += c;
            }
        } else if (c == u'+') {
            out += u' ';
        } else if (c == u'|') {
            out += u':';
        } else if (c == u'/') {
            out += u'\\';
        } else {
            out += c;
        }
        i = copied;
    }
    out.append(text.substr(copied));
    return out;
}

// The text from `from` up to `to` (the end when npos).
std::u16string_view Slice(std::u16string_view text, std::size_t from, std::size_t to) {
    return text.substr(from, to == npos ? npos : to - from);
}

void Store(LocationMap& map, std::u16string key, std::u16string value) {
    map.insert_or_assign(std::move(key), std::move(value));
}

} // namespace

LocationMap ParseLocation(std::u16string_view s) {
    LocationMap map;

    // The scheme: up to a ":" that is neither first nor preceded by another delimiter.
    const std::size_t colon = FindFirstOf(s, kSchemeEnd);
    if (colon == npos || colon == 0 || s[colon] != u':')
        return map;
    Store(map, u"service", Decode(s.substr(0, colon), Segment::Plain));
    std::size_t at = colon + 1;
    if (s.substr(at, 2) == u"//")
        at += 2;

    // User and password, when an "@" comes before the path and the query.
    const std::size_t userEnd = FindFirstOf(s, kUserEnd, at);
    if (userEnd != npos && s[userEnd] == u'@') {
        const std::size_t nameEnd = FindFirstOf(s, kSchemeEnd, at);
        Store(map, u"user", Decode(Slice(s, at, nameEnd), Segment::Plain));
        if (s[nameEnd] == u':') {
            const std::size_t passwordEnd = FindFirstOf(s, kSchemeEnd, nameEnd + 1);
            if (passwordEnd > nameEnd + 1)
                Store(map, u"password", Decode(Slice(s, nameEnd + 1, passwordEnd), Segment::Plain));
        }
        at = userEnd + 1;
    }

    // Host and port: only when a delimiter follows the host.
    const std::size_t hostEnd = FindFirstOf(s, kSchemeEnd, at);
    if (hostEnd == npos)
        return map;
    Store(map, u"host", Decode(Slice(s, at, hostEnd), Segment::Plain));
    at = hostEnd;
    if (s[at] == u':') {
        const std::size_t portEnd = FindFirstOf(s, kSchemeEnd, at + 1);
        if (portEnd != at + 1)
            Store(map, u"port", Decode(Slice(s, at + 1, portEnd), Segment::Plain));
        if (portEnd == npos)
            return map;
        at = portEnd;
    }

    // The path, a file name written with "|" for ":" and "/" for "\"; without a delimiter
    // after it, it runs to the end.
    if (s[at] == u'/') {
        const std::size_t pathEnd = FindFirstOf(s, kPathEnd, at + 1);
        Store(map, u"path", Decode(Slice(s, at + 1, pathEnd), Segment::Path));
        if (pathEnd == npos)
            return map;
        at = pathEnd;
    }

    // The query: key=value pairs after "?" or "&".
    while (at < s.size() && (s[at] == u'?' || s[at] == u'&')) {
        const std::size_t keyEnd = FindFirstOf(s, kQueryEnd, at + 1);
        if (keyEnd == at + 1) {
            ++at; // an empty key: go on from the delimiter that ends it
            continue;
        }
        std::u16string key = Decode(Slice(s, at + 1, keyEnd), Segment::Query);
        std::u16string value;
        at = keyEnd;
        if (keyEnd != npos && s[keyEnd] == u'=') {
            const std::size_t valueEnd = FindFirstOf(s, kQueryEnd, keyEnd + 1);
            value = Decode(Slice(s, keyEnd + 1, valueEnd), Segment::Query);
            at = valueEnd;
        }
        Store(map, std::move(key), std::move(value));
    }
    return map;
}

std::u16string_view LocationValue(const LocationMap& map, std::u16string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? std::u16string_view() : std::u16string_view(found->second);
}

namespace {

std::u16string Decimal(std::uint64_t n) {
    std::u16string out;
    do {
        out.insert(out.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return out;
}

// The characters that would end a value or change it in the parser's query.
void AppendEncoded(std::u16string& out, std::u16string_view text) {
    for (const char16_t c : text) {
        switch (c) {
        case u'%':
            out += u"%25";
            break;
        case u'&':
            out += u"%26";
            break;
        case u'=':
            out += u"%3D";
            break;
        case u'?':
            out += u"%3F";
            break;
        case u'+':
            out += u"%2B";
            break;
        default:
            out += c;
        }
    }
}

// The builder: each "%s" of `format` takes the next value, encoded; everything else is copied.
std::u16string Fill(std::u16string_view format, std::initializer_list<std::u16string_view> values) {
    std::u16string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.substr(i, 2) == u"%s" && next != values.end()) {
            AppendEncoded(out, *next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

std::u16string PluginLinkLocation(std::int32_t command, std::u16string_view modelFile,
                                  std::u16string_view package, std::u16string_view symbol) {
    const std::u16string number = command < 0
                                      ? u"-" + Decimal(0 - std::uint64_t(std::int64_t(command)))
                                      : Decimal(std::uint64_t(command));
    return Fill(u"kfp://?action=plugin&srvcid=%s&cmdid=%s&oompath=%s&package=%s&symbol=%s",
                {kServiceId, number, modelFile, package, symbol});
}

std::u16string OpenViewLocation(std::u16string_view modelFile, std::u16string_view entry,
                                std::uint64_t dispatch) {
    return Fill(u"kfp://?action=open&path=%s&entry=%s&dispatch=%s",
                {modelFile, entry, Decimal(dispatch)});
}

std::u16string OpenPainterLocation(std::u16string_view stereotype, std::u16string_view library,
                                   std::u16string_view target, std::u16string_view object) {
    return Fill(u"%s://?action=open&path=%s&target=%s&entry=%s",
                {stereotype, library, target, object});
}

std::u16string FindInWorkspaceLocation(std::u16string_view type, std::u16string_view library,
                                       std::u16string_view target, std::u16string_view object) {
    return Fill(u"kfl://?type=%s&path=%s&target=%s&object=%s", {type, library, target, object});
}

} // namespace kf::model
