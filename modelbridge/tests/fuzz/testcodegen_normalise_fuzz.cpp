// The normal form of test code generation on arbitrary bytes: no CR is left, nothing grows,
// no blank follows "=", "(", ")", "," or "{", the ends are trimmed, and neither letter case
// nor extra empty lines change the comparison.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kf/model/testcodegen/normalise.h"

namespace {

void Expect(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kf::model::testcodegen::NormaliseSource;
    using kf::model::testcodegen::SameSource;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string out = NormaliseSource(input);
    Expect(out.size() <= input.size());
    Expect(out.find('\r') == std::string::npos);
    for (std::size_t i = 1; i < out.size(); ++i)
        Expect(!(out[i] == ' ' && std::string_view("=(),{").find(out[i - 1]) != std::string::npos));
    if (!out.empty()) {
        Expect(out.front() != ' ' && out.front() != '\n');
        Expect(out.back() != ' ' && out.back() != '\n');
    }

    std::string upper(input);
    std::string doubled;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const char c : input) {
        doubled += c;
        if (c == '\r')
            doubled += "\r \n";
    }
    Expect(SameSource(input, upper));
    Expect(SameSource(input, doubled));
    return 0;
}
