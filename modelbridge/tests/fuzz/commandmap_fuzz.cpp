// The command map's refresh on arbitrary UTF-16LE text: it never fails the process, an
// existing entry keeps its tool command name, nothing is removed, and a text that does not
// parse leaves the map exactly as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include <xercesc/util/PlatformUtils.hpp>

#include "kf/model/commandmap.h"
#include "kf/support/littleendian.h"

namespace {

void Expect(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xercesc::XMLPlatformUtils::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = kf::support::Utf16LeUnits({data, size});
    kf::model::CommandMap map{{0, {u"Zero", 1}}, {2601, {u"Check", 3}}, {65535, {u"Last", 7}}};
    const kf::model::CommandMap before = map;
    const bool parsed = kf::model::RefreshCommandMap(map, text);
    Expect(map.size() >= before.size());
    for (const auto& [number, entry] : before) {
        const auto now = map.find(number);
        Expect(now != map.end() && now->second.dynamicId == entry.dynamicId);
        Expect(parsed || now->second.flags == entry.flags);
    }
    Expect(parsed || map.size() == before.size());
    for (const auto& [number, entry] : map)
        Expect((entry.flags & kf::model::kCommandKnown) && entry.flags <= 7);
    return 0;
}
