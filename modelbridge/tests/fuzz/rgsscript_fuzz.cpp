// Registration script parser on arbitrary text, with a replacement map; a parsed script
// is also run against an in-memory registry in both modes.
#include <cstddef>
#include <cstdint>

#include "kf/model/registrar.h"
#include "kf/support/littleendian.h"
#include "registrysnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = kf::support::Utf16LeUnits({data, size});
    const kf::model::Replacements map{{u"MODULE", u"C:\\O'x\\m.dll"}, {u"v", u"1"}};
    auto parsed = kf::model::ParseScript(text, map);
    if (parsed.script) {
        kf::model::testing::MemoryRegistry registry;
        kf::model::RunScript(*parsed.script, kf::model::RegistrarMode::Register, registry);
        kf::model::RunScript(*parsed.script, kf::model::RegistrarMode::Unregister, registry);
    }
    return 0;
}
