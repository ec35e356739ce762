// The host environment on POSIX.

#include "kf/ejb/hostenvironment.h"
#include "kf/ejb/settings.h"

#include <cstdlib>

namespace kf::ejb {

// A variable that is set but empty comes back as an empty string, not nullopt.
std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// POSIX programs carry no suffix, so "javap" is used as it stands.
const char* ExecutableSuffix() {
    return "";
}

const char* JavapLineEnd() {
    return "\n";
}

std::filesystem::path PathFromHostText(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

// The native path bytes are returned without any encoding conversion.
std::string HostTextOf(const std::filesystem::path& path) {
    return path.native();
}

PathConventions HostPaths() {
    return kPosixPaths;
}

} // namespace kf::ejb
