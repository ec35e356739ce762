// The registered plug-in's module for its strips and tables, and the host framework's menu
// service (pluginhost.dll, already loaded by the hosted plug-in) over COM.
#include "../handlemenus.h"

#include <windows.h>

#include <string>

#include "KFGenericPlugin.h"
#include "handlemenuservice.h"

namespace kf::bench {
namespace {

// The plug-in service class's in-process server.
constexpr wchar_t kServiceServer[] =
    L"CLSID\\{7C3E0100-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32";

// Owns one LoadLibraryExW reference to the plug-in's module, released in the destructor, and holds
// pluginhost.dll's KFHostFreeMenus export; copying is deleted so the module is freed once.
class ComHandleMenus final : public HandleMenus {
public:
    ComHandleMenus(HMODULE plugin, HRESULT(__stdcall* free)()) : plugin_(plugin), free_(free) {}
    ~ComHandleMenus() override { FreeLibrary(plugin_); }
    ComHandleMenus(const ComHandleMenus&) = delete;
    ComHandleMenus& operator=(const ComHandleMenus&) = delete;

    // Each call creates a new menu registration over COM and wraps it with the plug-in's module in
    // a HandleMenuService; null when the class cannot be created.
    std::unique_ptr<automation::HostMenuService> Create() override {
        IKFPMenuRegistration* registration = nullptr;
        if (FAILED(CoCreateInstance(CLSID_KFPMenuService, nullptr, CLSCTX_ALL,
                                    IID_IKFPMenuRegistration,
                                    reinterpret_cast<void**>(&registration))))
            return nullptr;
        auto service = std::make_unique<model::ui::HandleMenuService>(registration, plugin_);
        registration->Release();
        return service;
    }
    // Forwards to KFHostFreeMenus; its HRESULT is dropped.
    void FreeHandedOver() override { free_(); }

private:
    HMODULE plugin_;
    HRESULT(__stdcall* free_)();
};

} // namespace

// Reads the plug-in's DLL path from the service class's InprocServer32 default value, requires
// pluginhost.dll already loaded with KFHostFreeMenus, then loads the plug-in; each failure sets
// error and returns null.
std::unique_ptr<HandleMenus> OpenHandleMenus(std::string& error) {
    wchar_t path[MAX_PATH];
    // RegQueryValueW takes the buffer size in bytes, hence sizeof path rather than MAX_PATH.
    LONG size = sizeof path;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, kServiceServer, path, &size) != ERROR_SUCCESS) {
        error = "the plug-in is not registered";
        return nullptr;
    }
    // GetModuleHandleW finds only a module already in the process and adds no reference, so
    // nothing is freed for it.
    HMODULE host = GetModuleHandleW(L"pluginhost.dll");
    auto free = host ? reinterpret_cast<HRESULT(__stdcall*)()>(
                           reinterpret_cast<void*>(GetProcAddress(host, "KFHostFreeMenus")))
                     : nullptr;
    if (!free) {
        error = "pluginhost.dll is not loaded or has no KFHostFreeMenus";
        return nullptr;
    }
    // LOAD_WITH_ALTERED_SEARCH_PATH has the loader look for the plug-in's dependencies beside the
    // full path from the registry.
    HMODULE plugin = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!plugin) {
        error = "the plug-in's module does not load";
        return nullptr;
    }
    return std::make_unique<ComHandleMenus>(plugin, free);
}

} // namespace kf::bench
