// Long-lived children on Windows.

#include "kf/ejb/childchannel.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace kf::ejb {

// Both parameters go unused and every call returns null.
std::unique_ptr<ChildChannel> ChildChannel::Start(const std::string&,
                                                  const std::vector<std::string>&) {
    // Not available yet on Windows: runs use one javap process per class.
    return nullptr;
}

std::string ModuleDirectory() {
    HMODULE module = nullptr;
    // Looking up the module that holds this function's own address finds the binary this code is
    // linked into, not necessarily the process's executable; with an unchanged reference count no
    // FreeLibrary is owed.
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&ModuleDirectory), &module))
        return {};
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut short, so a longer path yields an empty string
    // rather than a truncated one.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string directory(path, length);
    const std::size_t slash = directory.find_last_of("\\/");
    // The separator is kept: "C:\tools\x.dll" gives "C:\tools\".
    return slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string FindOnSearchPath(const std::string& program) {
    char found[MAX_PATH];
    char* filePart = nullptr;
    const DWORD length =
        ::SearchPathA(nullptr, program.c_str(), nullptr, MAX_PATH, found, &filePart);
    // A result of MAX_PATH or more is the size the buffer would have needed, so a longer hit
    // counts as not found.
    if (length == 0 || length >= MAX_PATH || filePart == nullptr)
        return {};
    // Only the directory of the hit is returned, with its trailing backslash: for
    // "C:\jdk\bin\javap.exe" the file part starts at "javap.exe", giving "C:\jdk\bin\".
    return std::string(found, static_cast<std::size_t>(filePart - found));
}

} // namespace kf::ejb
