// The host environment on Windows.

#include "kf/ejb/hostenvironment.h"
#include "kf/ejb/settings.h"

#include <windows.h>

#include <climits>

namespace kf::ejb {

// The process environment itself: the C runtime's copy misses what a calling program set
// with SetEnvironmentVariable after the library's runtime started.
std::optional<std::string> EnvironmentVariable(const char* name) {
    // Given no buffer, the call returns the size needed, terminating zero included; zero is taken
    // as not set.
    const DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::string value(size, '\0');
    const DWORD length = ::GetEnvironmentVariableA(name, value.data(), size);
    // The variable can change between the two calls: a longer value makes length reach size, a
    // removed one gives zero with ERROR_ENVVAR_NOT_FOUND, and both count as not set.
    if (length >= size || (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND))
        return std::nullopt;
    // On success the length excludes the zero: "C:\jdk" needs a size of 7 and gives a length of 6,
    // so the terminator is dropped.
    value.resize(length);
    return value;
}

const char* ExecutableSuffix() {
    return ".exe";
}

const char* JavapLineEnd() {
    return "\r\n";
}

std::filesystem::path PathFromHostText(std::string_view text) {
    // The conversion takes an int length, so text longer than INT_MAX, like empty text, gives an
    // empty path.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    // The text is read in the ANSI code page, the same one the A functions here use; the first
    // call only measures.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        return {};
    // The explicit length means no terminator is converted, so the measured size is exactly the
    // path's characters.
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
    return std::filesystem::path(std::move(wide));
}

std::string HostTextOf(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(wide.size());
    // Characters without an ANSI equivalent are replaced by the default character, so the result
    // may not convert back to the same path.
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

PathConventions HostPaths() {
    return kWindowsPaths;
}

} // namespace kf::ejb
