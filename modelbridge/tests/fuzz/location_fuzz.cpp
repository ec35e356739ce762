// Location parser on arbitrary UTF-16LE text; the input also serves as values of every
// built format, which must parse back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kf/model/location.h"
#include "kf/support/littleendian.h"

namespace {

// A failed expectation traps at once, so the fuzzer keeps the input as a crash instead of the run
// returning normally.
void Expect(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = kf::support::Utf16LeUnits({data, size});
    const kf::model::LocationMap map = kf::model::ParseLocation(text);
    // Text that does not parse may give an empty map, but any map the parser does return always
    // carries a "service" key.
    Expect(map.empty() || map.contains(u"service"));

    const std::u16string_view value = text;
    // The second half of the text, rounded toward the end: a text of 5 units gives an offset of 2
    // and a half of 3 units.
    const std::u16string_view half = value.substr(value.size() / 2);
    // Each builder embeds the arbitrary text as field values, and parsing the built location must
    // give those values back unchanged, whatever separators or quoting characters the text holds.
    auto parsed =
        kf::model::ParseLocation(kf::model::PluginLinkLocation(30007, value, half, value));
    Expect(parsed[u"oompath"] == value && parsed[u"package"] == half && parsed[u"symbol"] == value);
    parsed = kf::model::ParseLocation(kf::model::OpenViewLocation(value, half, size));
    Expect(parsed[u"path"] == value && parsed[u"entry"] == half);
    parsed =
        kf::model::ParseLocation(kf::model::OpenPainterLocation(u"KFWindow", value, half, value));
    Expect(parsed[u"path"] == value && parsed[u"target"] == half && parsed[u"entry"] == value);
    parsed = kf::model::ParseLocation(kf::model::FindInWorkspaceLocation(half, value, half, value));
    Expect(parsed[u"type"] == half && parsed[u"path"] == value && parsed[u"object"] == value);
    return 0;
}
