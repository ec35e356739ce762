// Arbitrary bytes as a runtime image's index, looked up by a few names and listed whole;
// the same bytes as a compressed resource.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kf/ejb/runtimeimage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto index = kf::ejb::RuntimeImageIndex::Parse(bytes);
    if (!index)
        return 0;
    for (const char* name : {"/java.base/java/lang/Object.class", "/packages/java.lang", "/a", ""})
        (void)index->Find(name);
    (void)index->Names();
    (void)kf::ejb::DecompressImageResource(bytes, *index, 64);
    return 0;
}
