// What the tool takes from a POSIX system: its environment, and path names as UTF-8.
#include <cstdlib>
#include <string>

#include "kf/draftora/tool.h"
#include "kf/support/utf16.h"

namespace kf::draftora {

std::string EnvVar(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::filesystem::path PathFrom(std::u16string_view text) {
    return std::filesystem::path(kf::support::Utf16ToUtf8(text));
}

} // namespace kf::draftora
