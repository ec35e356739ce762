// Arbitrary bytes as a jar: its directory read, every entry and the manifest inflated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "kf/ejb/jarfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto jar = kf::ejb::JarFile::Open(std::make_unique<kf::ejb::MemorySource>(bytes));
    if (!jar)
        return 0;
    for (const auto& name : jar->Names())
        (void)jar->Read(name);
    (void)jar->ManifestClassPath();
    return 0;
}
