// Loading and unloading soapclientext on Windows: the module handle is saved at load time.
#include <windows.h>

#include "kf/easysoap/soapproxy.h"
#include "kf/soap/entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH)
        kf::soap::SetLibraryModuleHandle(instance);
    // On FreeLibrary only: at process exit other DLLs may already be gone.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        kf::easysoap::ReleaseLibraryResources();
    }
    return TRUE;
}
