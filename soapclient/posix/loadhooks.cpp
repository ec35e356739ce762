// Loading and unloading soapclientext on POSIX: the module handle is saved at load time.
#include <dlfcn.h>

#include "kf/easysoap/soapproxy.h"
#include "kf/soap/entry.h"

namespace {

// dladdr names this library's file; RTLD_NOLOAD gives the handle it was loaded with.
__attribute__((constructor)) void SaveModuleHandle() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SaveModuleHandle), &info) && info.dli_fname) {
        void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        kf::soap::SetLibraryModuleHandle(self);
        if (self)
            dlclose(self); // NOLOAD took a reference of its own
    }
}

// The runtime may unload the library; what the SOAP library set up goes with it.
__attribute__((destructor)) void ReleaseResources() {
    kf::easysoap::ReleaseLibraryResources();
}

} // namespace
