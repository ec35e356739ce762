#include "kf/model/location.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "kf/model/classtable.h"
#include "kf/support/hexdigit.h"

namespace kf::model {
namespace {

constexpr std::u16string_view kSchemeEnd = u":/@?&";
constexpr std::u16string_view kUserEnd = u"/@?&";
constexpr std::u16string_view kPathEnd = u":@?&";
constexpr std::u16string_view kQueryEnd = u"=&?";
constexpr auto npos = std::u16string_view::npos;

enum class Segment { Plain, Query, Path };

// One pass, so a decoded character is never read again: "%2B" stays a "+" in a query value
// and "%7C" a "|" in the path.
std::u16string Decode(std::u16string_view text, Segment part) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'%' && text.size() - i > 2) {
            const int high = kf::support::HexDigitValue(text[i + 1]);
            const int low = kf::support::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char16_t(high * 16 + low);
                i += 2;
                continue;
            }
        }
        if (part == Segment::Query && c == u'+')
            out += u' ';
        else if (part == Segment::Path && c == u'|')
            out += u':';
        else if (part == Segment::Path && c == u'/')
            out += u'\\';
        else
            out += c;
    }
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
    const std::size_t colon = s.find_first_of(kSchemeEnd);
    if (colon == npos || colon == 0 || s[colon] != u':')
        return map;
    Store(map, u"service", Decode(s.substr(0, colon), Segment::Plain));
    std::size_t at = colon + 1;
    if (s.substr(at, 2) == u"//")
        at += 2;

    // User and password, when an "@" comes before the path and the query.
    const std::size_t userEnd = s.find_first_of(kUserEnd, at);
    if (userEnd != npos && s[userEnd] == u'@') {
        const std::size_t nameEnd = s.find_first_of(kSchemeEnd, at);
        Store(map, u"user", Decode(Slice(s, at, nameEnd), Segment::Plain));
        if (s[nameEnd] == u':') {
            const std::size_t passwordEnd = s.find_first_of(kSchemeEnd, nameEnd + 1);
            if (passwordEnd > nameEnd + 1)
                Store(map, u"password", Decode(Slice(s, nameEnd + 1, passwordEnd), Segment::Plain));
        }
        at = userEnd + 1;
    }

    // Host and port: only when a delimiter follows the host.
    const std::size_t hostEnd = s.find_first_of(kSchemeEnd, at);
    if (hostEnd == npos)
        return map;
    Store(map, u"host", Decode(Slice(s, at, hostEnd), Segment::Plain));
    at = hostEnd;
    if (s[at] == u':') {
        const std::size_t portEnd = s.find_first_of(kSchemeEnd, at + 1);
        if (portEnd != at + 1)
            Store(map, u"port", Decode(Slice(s, at + 1, portEnd), Segment::Plain));
        if (portEnd == npos)
            return map;
        at = portEnd;
    }

    // The path, a file name written with "|" for ":" and "/" for "\"; without a delimiter
    // after it, it runs to the end.
    if (s[at] == u'/') {
        const std::size_t pathEnd = s.find_first_of(kPathEnd, at + 1);
        Store(map, u"path", Decode(Slice(s, at + 1, pathEnd), Segment::Path));
        if (pathEnd == npos)
            return map;
        at = pathEnd;
    }

    // The query: key=value pairs after "?" or "&".
    while (at < s.size() && (s[at] == u'?' || s[at] == u'&')) {
        const std::size_t keyEnd = s.find_first_of(kQueryEnd, at + 1);
        if (keyEnd == at + 1) {
            ++at; // an empty key: go on from the delimiter that ends it
            continue;
        }
        std::u16string key = Decode(Slice(s, at + 1, keyEnd), Segment::Query);
        std::u16string value;
        at = keyEnd;
        if (keyEnd != npos && s[keyEnd] == u'=') {
            const std::size_t valueEnd = s.find_first_of(kQueryEnd, keyEnd + 1);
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
