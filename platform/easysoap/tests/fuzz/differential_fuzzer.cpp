// The response parsers side by side: for any bytes each in-memory path (the small-answer one
// and the one for larger answers) either leaves the text to the streaming path or gives what
// that path gives, the same tree or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "sameresult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kf::soaptest::Path;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<kf::soaptest::ParseResult> streaming;
    for (const Path path : {Path::Small, Path::Large}) {
        const auto inMemory = kf::soaptest::Parse(bytes, path);
        if (!inMemory)
            continue;
        if (!streaming)
            streaming = kf::soaptest::Parse(bytes, Path::Streaming);
        if (!kf::soaptest::SameResult(*inMemory, *streaming)) {
            std::fprintf(stderr, "%s: %s\nstreaming: %s\n", path == Path::Small ? "small" : "large",
                         inMemory->response ? "a tree" : inMemory->refusal.c_str(),
                         streaming->response ? "a tree" : streaming->refusal.c_str());
            std::abort();
        }
    }
    return 0;
}
