// The two response parsers side by side: for any bytes the small-answer path either leaves
// the text to the streaming path or gives what that path gives, the same tree or the same
// refusal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "sameresult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto small = kf::soaptest::Parse(bytes, true);
    if (!small)
        return 0;
    const auto streaming = kf::soaptest::Parse(bytes, false);
    if (!kf::soaptest::SameResult(*small, *streaming)) {
        std::fprintf(stderr, "small: %s\nstreaming: %s\n",
                     small->response ? "a tree" : small->refusal.c_str(),
                     streaming->response ? "a tree" : streaming->refusal.c_str());
        std::abort();
    }
    return 0;
}
