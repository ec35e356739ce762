// The plug-in's reading of reverse selection descriptions on arbitrary UTF-16LE text: it never
// fails the process, and every library it names came from a KFLibrary element, so a text
// without one names nothing (nothing of a model is cleared for it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "kf/model/reverse/reverse.h"
#include "kf/support/littleendian.h"

namespace {

void Expect(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = kf::support::Utf16LeUnits({data, size});
    const auto choices = kf::model::reverse::ReadLibraryChoices(text);
    if (text.find(u"KFLibrary") == std::u16string::npos)
        Expect(choices.empty());
    for (const auto& choice : choices)
        Expect(!choice.whole || choice.objects.empty());
    return 0;
}
