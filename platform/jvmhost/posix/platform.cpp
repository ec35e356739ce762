// Finding and loading the JVM library on POSIX.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "kf/jvmhost/vmsetup.h"
#include "platform.h"

namespace kf::jvmhost {
namespace {

// The JDK that `java` on the search path belongs to (bin/java -> its home).
std::optional<std::string> JavaHomeFromPath() {
    // Walks the PATH entries in order, skipping empty ones, and takes the first executable java.
    // canonical resolves links, so /usr/bin/java linking to /opt/jdk/bin/java gives /opt/jdk. An
    // entry whose java cannot be resolved moves on to the next.
    const auto path = EnvironmentVariable("PATH");
    if (!path)
        return std::nullopt;
    std::istringstream in(*path);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty())
            continue;
        std::error_code ec;
        const auto java = std::filesystem::path(dir) / "java";
        if (::access(java.c_str(), X_OK) != 0)
            continue;
        const auto real = std::filesystem::canonical(java, ec);
        if (ec)
            continue;
        return real.parent_path().parent_path().string();
    }
    return std::nullopt;
}

class DlLoader : public LibraryLoader {
public:
    // A bare name is left to the loader's own search.
    bool Present(const std::string& file) override {
        // Only a path containing a slash is checked for readability. A bare name such as libjvm.so
        // always counts as present, so dlopen can search for it.
        return file.find('/') == std::string::npos || ::access(file.c_str(), R_OK) == 0;
    }
    void* Open(const std::string& file) override {
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails
        // here. RTLD_GLOBAL makes its symbols available to libraries loaded afterwards.
        return ::dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    }
    void* Find(void* library, const char* name) override { return ::dlsym(library, name); }
    void Close(void* library) override { ::dlclose(library); }
};

} // namespace

// Order: JAVA_HOME, then the home of java on PATH, then /usr/lib/jvm/default-java, and last the
// bare libjvm.so for dlopen's own search.
std::vector<std::string> SystemJvmCandidates() {
    std::vector<std::string> homes;
    if (const auto home = JavaHomeFromPath())
        homes.push_back(*home);
    homes.push_back("/usr/lib/jvm/default-java");
    auto candidates = JvmLibraryCandidates(EnvironmentVariable("JAVA_HOME"), homes);
    candidates.push_back("libjvm.so");
    return candidates;
}

LibraryLoader& SystemLibraryLoader() {
    static DlLoader loader;
    return loader;
}

std::string OwnFolder() {
    Dl_info info{};
    // dladdr on one of this library's own functions reports the file it was loaded from. When that
    // is unknown, the current folder is used.
    if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) {
        return ".";
    }
    return std::filesystem::absolute(info.dli_fname).parent_path().string();
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace kf::jvmhost
