// Selection description reader: any input either reads or is refused with a reason, and
// what reads names a target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kf/draftora/selection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each byte one UTF-16 unit, so that text seeds stay readable.
    std::u16string text(data, data + size);
    std::string why;
    auto selection = kf::draftora::ReadSelection(text, why);
    if (selection.has_value() == !why.empty())
        __builtin_trap();
    if (selection && selection->all && !selection->packages.empty())
        __builtin_trap();
    // A description names packages to write or libraries to read, never both.
    if (selection && !selection->packages.empty() && !selection->libraries.empty())
        __builtin_trap();
    return 0;
}
