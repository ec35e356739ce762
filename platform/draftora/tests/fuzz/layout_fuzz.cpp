// The tool's layout reader over any menu file: every part and name asked for gives a
// description or the text handed back whole, never a crash or a read past the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kf/draftora/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto part : {kf::draftora::LayoutPart::Menus, kf::draftora::LayoutPart::ToolBars}) {
        kf::draftora::LayoutDescription(text, part, u"");
        kf::draftora::LayoutDescription(text, part, u"View");
        kf::draftora::LayoutDescription(text, part, u"&File");
    }
    return 0;
}
