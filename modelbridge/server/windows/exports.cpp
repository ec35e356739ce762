// The in-process server's entry points.
#include <windows.h>

#include <olectl.h>

#include <optional>
#include <string>

#include "classes.h"
#include "classfactory.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"
#include "kf/model/registration.h"
#include "module.h"
#include "winregistry.h"

namespace kf::model {

// One creator per class id; the array's size is taken from kClassTable, so the two tables must
// keep the same count. DllGetClassObject passes the index found here to GetClassFactory.
const std::array<ClassCreator, kClassTable.size()> kClassCreators{{
    {&CLSID_KFPDRService, CreateService},
    {&CLSID_KFPShellCallBack, CreateShellCallBack},
    {&CLSID_KFPShellStatusBar, CreateShellStatusBar},
    {&CLSID_KFPOOMFactory, CreateViewFactory<kOomView>},
    {&CLSID_KFPOOMEditor, CreateControl<kOomView>},
    {&CLSID_KFPModelFactory, CreateViewFactory<kModelView>},
    {&CLSID_KFPModelView, CreateControl<kModelView>},
    {&CLSID_KFPResultListFactory, CreateViewFactory<kResultListView>},
    {&CLSID_KFPResultListView, CreateControl<kResultListView>},
    {&CLSID_KFPOutputFactory, CreateViewFactory<kOutputView>},
    {&CLSID_KFPOutputView, CreateControl<kOutputView>},
    {&CLSID_KFPWorkspaceEventSink, CreateWorkspaceEventSink},
    {&CLSID_KFPPDMFactory, CreateViewFactory<kPdmView>},
    {&CLSID_KFPPDMEditor, CreateControl<kPdmView>},
    {&CLSID_KFPShellProgressBar, CreateShellProgressBar},
    {&CLSID_KFPLayoutManager, CreateLayoutManager},
    {&CLSID_KFPAddInMenuProvider, CreateAddInMenuProvider},
    {&CLSID_KFPModelCodeSyncManager, CreateModelCodeSyncManager},
    {&CLSID_KFPObjectEventHandler, CreateObjectEventHandler},
    {&CLSID_KFPAttributeEventSink, CreateAttributeEventSink},
    {&CLSID_KFPCollectionEventSink, CreateCollectionEventSink},
}};

namespace {

// The registration script of a class: a REGISTRY resource with the class's script id.
std::optional<std::u16string> LoadScript(const ClassEntry& entry) {
    HINSTANCE module = ModuleInstance();
    // A missing resource gives no script at all (nullopt), which differs from an empty script.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(entry.scriptResource), L"REGISTRY");
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!bytes)
        return std::nullopt;
    // An empty resource returns an empty script without converting, since MultiByteToWideChar
    // fails when given zero bytes.
    if (size == 0)
        return std::u16string();
    // The first call only measures. Because the byte count is passed explicitly, the result has no
    // terminating zero, and n counts UTF-16 units. If the conversion fails, n is 0 and the text is
    // empty.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size),
                        reinterpret_cast<wchar_t*>(text.data()), n);
    return text;
}

HRESULT RunScripts(RegistrarMode mode) {
    const std::wstring path = ModulePath();
    // ModulePath gives an empty path on failure; the thread's last error is then reported.
    if (path.empty())
        return HRESULT_FROM_WIN32(GetLastError());
    WindowsRegistry registry;
    // The module path is copied unit by unit into a u16string; wchar_t and char16_t are both 16
    // bits on Windows.
    return RunClassScripts(mode, LoadScript,
                           ModuleReplacements(std::u16string(path.begin(), path.end())), registry);
}

HRESULT RegisterTypeLibrary() {
    const std::wstring path = ModulePath();
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library without registering it, so RegisterTypeLib can be given this
    // module's path explicitly.
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(library, const_cast<LPOLESTR>(path.c_str()), nullptr);
    library->Release();
    return hr;
}

HRESULT UnregisterTypeLibrary() {
    const std::wstring path = ModulePath();
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = nullptr;
    hr = library->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        // A library that is not registered (any more) is nothing to undo.
        ITypeLib* registered = nullptr;
        // When the library is not registered, hr keeps GetLibAttr's success, so unregistering it
        // again reports success.
        if (SUCCEEDED(LoadRegTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                     &registered))) {
            registered->Release();
            hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                   attr->syskind);
        }
        // The attributes belong to the library, so they are released before the library itself.
        library->ReleaseTLibAttr(attr);
    }
    library->Release();
    return hr;
}

} // namespace
} // namespace kf::model

using namespace kf::model;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Stops thread attach and detach notifications, which this module ignores.
        DisableThreadLibraryCalls(instance);
        ModuleAttach(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // Only on FreeLibrary: at process exit the COM libraries may already be gone.
        ReleaseClassFactories();
        ModuleDetach();
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A linear search; its index lines up with both the class table and the cached class
    // factories.
    for (std::size_t i = 0; i < kClassCreators.size(); ++i)
        if (*kClassCreators[i].clsid == clsid)
            return GetClassFactory(i, iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Dispatch interfaces made over the service's own objects live in this module too.
STDAPI DllCanUnloadNow() {
    // Unloading is allowed only when no module locks and no dispatch servers remain.
    return ModuleLockCount() == 0 && kf::automation::LiveDispatchServers() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    HRESULT hr = RunScripts(RegistrarMode::Register);
    // The type library is registered only after every class script has succeeded.
    return FAILED(hr) ? hr : RegisterTypeLibrary();
}

STDAPI DllUnregisterServer() {
    HRESULT hr = RunScripts(RegistrarMode::Unregister);
    // Unregistering follows the same order: scripts first, then the type library only if they
    // succeeded.
    return FAILED(hr) ? hr : UnregisterTypeLibrary();
}
