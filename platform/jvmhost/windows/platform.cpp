// Finding and loading the JVM library on Windows.
#include <windows.h>

#include <cstdlib>

#include "kf/jvmhost/vmsetup.h"
#include "platform.h"

namespace kf::jvmhost {
namespace {

std::optional<std::string> RegistryText(HKEY root, const std::string& key, const char* value) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[MAX_PATH * 2] = {};
    // The size passed is one byte short of the buffer, so a terminator always fits. The registry
    // does not guarantee one for string values.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    const LONG rc =
        RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    // Only the two string types are accepted, so a numeric or binary value under that name yields
    // nothing.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // size counts the bytes written, possibly including a stored terminator, and is clamped before
    // terminating.
    buffer[size < sizeof(buffer) ? size : sizeof(buffer) - 1] = '\0';
    return std::string(buffer);
}

// JavaSoft keys of the installed JDKs and JREs: <key>\CurrentVersion names the subkey that
// holds JavaHome.
std::vector<std::string> RegistryJavaHomes() {
    std::vector<std::string> homes;
    // Keys are read in this order and each home found is appended, so JDK entries come before JRE
    // ones. A key without CurrentVersion, or whose version subkey lacks JavaHome, is skipped.
    for (const char* key : {"SOFTWARE\\JavaSoft\\JDK", "SOFTWARE\\JavaSoft\\JRE",
                            "SOFTWARE\\JavaSoft\\Java Development Kit",
                            "SOFTWARE\\JavaSoft\\Java Runtime Environment"}) {
        const auto version = RegistryText(HKEY_LOCAL_MACHINE, key, "CurrentVersion");
        if (!version)
            continue;
        const auto home =
            RegistryText(HKEY_LOCAL_MACHINE, std::string(key) + "\\" + *version, "JavaHome");
        if (home)
            homes.push_back(*home);
    }
    return homes;
}

class WinLoader : public LibraryLoader {
public:
    bool Present(const std::string& file) override {
        // Any existing path passes, folders included. A missing file makes GetFileAttributesA
        // return INVALID_FILE_ATTRIBUTES.
        return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    void* Open(const std::string& file) override { return LoadLibraryA(file.c_str()); }
    void* Find(void* library, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    }
    void Close(void* library) override { FreeLibrary(static_cast<HMODULE>(library)); }
};

} // namespace

std::vector<std::string> SystemJvmCandidates() {
    // Unlike on POSIX, no bare jvm.dll is tried, so only JAVA_HOME and the registry homes are
    // searched.
    return JvmLibraryCandidates(EnvironmentVariable("JAVA_HOME"), RegistryJavaHomes());
}

LibraryLoader& SystemLibraryLoader() {
    static WinLoader loader;
    return loader;
}

std::string OwnFolder() {
    HMODULE self = nullptr;
    // Looks up the module that contains this function, that is, the host library, without adding a
    // reference that would have to be released.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&OwnFolder), &self)) {
        return ".";
    }
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was truncated, so the current folder is used
    // instead.
    if (n == 0 || n >= MAX_PATH)
        return ".";
    std::string folder(path, n);
    const auto slash = folder.find_last_of("\\/");
    // Keeps everything before the last slash of either kind: C:\\app\\host.dll gives C:\\app.
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    char buffer[32768];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
    // Zero covers both an unset and an empty variable, so an empty one counts as unset. A result
    // of at least the buffer size is the size that would be needed.
    if (n == 0 || n >= sizeof(buffer))
        return std::nullopt;
    return std::string(buffer, n);
}

} // namespace kf::jvmhost
