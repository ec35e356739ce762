// What the tool takes from Windows: the process's environment block, and path names as
// UTF-16.
#include <windows.h>

#include <filesystem>
#include <string>

#include "kf/draftora/tool.h"

namespace kf::draftora {

std::string EnvVar(const char* name) {
    // The process's own block: the C runtime's copy is taken when it starts, and test
    // programs name the files just before the DLL loads.
    std::wstring wname(name, name + std::char_traits<char>::length(name));
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(wname.c_str(), buffer, 4096);
    if (n == 0 || n >= 4096)
        return {};
    return std::filesystem::path(std::wstring(buffer, n)).string();
}

std::filesystem::path PathFrom(std::u16string_view text) {
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

} // namespace kf::draftora
