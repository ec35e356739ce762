// Opening the extension on Windows: under Wine the tests run with the extension's folder
// as working directory.
#include <windows.h>

#include "extensionlibrary.h"

namespace kf::uddi::test {

const char* const kExtension = "uddiclientext.dll";

void* OpenLibrary(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
}

void* Symbol(void* lib, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

} // namespace kf::uddi::test
