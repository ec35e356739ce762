// Opening the extension on POSIX: by the path the build gives.
#include <dlfcn.h>
#include <unistd.h>

#include "extensionlibrary.h"

namespace kf::uddi::test {

const char* const kExtension = KF_UDDI_EXTENSION;

void* OpenLibrary(const std::string& path) {
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* Symbol(void* lib, const char* name) {
    return ::dlsym(lib, name);
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

} // namespace kf::uddi::test
