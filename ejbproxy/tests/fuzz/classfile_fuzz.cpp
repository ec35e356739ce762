// Arbitrary bytes as a class file: parsed, and described when they parse. The generic
// signature reader also takes the bytes as a class and as a method signature.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kf/ejb/classfile.h"
#include "kf/ejb/classfiledescription.h"
#include "kf/ejb/genericsignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kf::ejb::ClassFileResult parsed = kf::ejb::ParseClassFile(bytes);
    if (parsed.file)
        (void)kf::ejb::DescribeClassFile(*parsed.file, "\n");
    (void)kf::ejb::ParseClassSignature(bytes);
    (void)kf::ejb::ParseMethodSignature(bytes);
    return 0;
}
