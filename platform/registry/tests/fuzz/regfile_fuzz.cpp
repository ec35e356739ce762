// .reg file reader on arbitrary bytes. A plain ASCII file must read the same once widened
// to the UTF-16 form regedit writes, and no string read may exceed the buffer it was
// asked to fit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kf/registry/regfile.h"

namespace {

using kf::registry::Hive;
using kf::registry::RegFileRegistry;

struct Query {
    Hive hive;
    std::string_view key;
    std::string_view value;
};

constexpr Query kQueries[] = {
    {Hive::LocalMachine, "SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java", "JDKLocation"},
    {Hive::LocalMachine, "SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java", ""},
    {Hive::LocalMachine, "A", "x"},
    {Hive::CurrentUser, "A", "x"},
    {Hive::CurrentUser, "", ""},
};

std::string Answers(const RegFileRegistry& registry) {
    std::string out;
    for (const Query& q : kQueries) {
        out += registry.KeyExists(q.hive, q.key) ? 'k' : '-';
        for (std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{4096}}) {
            std::optional<std::string> text = registry.ReadString(q.hive, q.key, q.value, size);
            if (text && text->size() + 1 > size)
                __builtin_trap();
            out += text ? "=" + *text : "-";
            out += '\n';
        }
    }
    return out;
}

bool IsPlainAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string narrow = Answers(RegFileRegistry::Parse(bytes));
    if (IsPlainAscii(bytes)) {
        std::string wide = "\xFF\xFE";
        for (char c : bytes) {
            wide += c;
            wide += '\0';
        }
        if (Answers(RegFileRegistry::Parse(wide)) != narrow)
            __builtin_trap();
    }
    return 0;
}
