// The host environment on Windows.

#include "kf/ejb/hostenvironment.h"
#include "kf/ejb/settings.h"

#include <windows.h>

namespace kf::ejb {

// The process environment itself: the C runtime's copy misses what a calling program set
// with SetEnvironmentVariable after the library's runtime started.
std::optional<std::string> EnvironmentVariable(const char* name) {
    const DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::string value(size, '\0');
    const DWORD length = ::GetEnvironmentVariableA(name, value.data(), size);
    if (length >= size || (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND))
        return std::nullopt;
    value.resize(length);
    return value;
}

const char* ExecutableSuffix() {
    return ".exe";
}

const char* JavapLineEnd() {
    return "\r\n";
}

PathConventions HostPaths() {
    return kWindowsPaths;
}

} // namespace kf::ejb
