// draftora.dll: the modelling tool as an in-process COM server (apartment). The plug-out
// class hands out the tool's plug-out object; every object answers IDispatch over its
// member table, without a type library.
#include <windows.h>

#include <objbase.h>
#include <olectl.h>

#include <string>

#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/draftora/tool.h"
#include "views.h"

namespace {

std::wstring Wide(std::u16string_view s) {
    return std::wstring(s.begin(), s.end());
}

// The plug-out's identity, from the tool's published contract.
const std::wstring kClsid = Wide(kf::automation::kPlugoutClsid);
const std::wstring kIid = Wide(kf::automation::kPlugoutIid);
const std::wstring kProgId = Wide(kf::automation::kPlugoutProgId);

// Parsed on first use rather than while the DLL loads.
const GUID& PlugoutClsid() {
    static const GUID id = [] {
        GUID g{};
        CLSIDFromString(kClsid.c_str(), &g);
        return g;
    }();
    return id;
}
const GUID& PlugoutIid() {
    static const GUID id = [] {
        GUID g{};
        IIDFromString(kIid.c_str(), &g);
        return g;
    }();
    return id;
}
const wchar_t kPSDispatch[] = L"{00020420-0000-0000-C000-000000000046}";

HMODULE g_module = nullptr;
LONG g_locks = 0;
kf::draftora::Tool* g_tool = nullptr;

// One tool per process, as one running application: created on first use and kept until
// the process ends (its objects may be held by clients that outlive any unload request).
kf::draftora::Tool& TheTool() {
    if (!g_tool) {
        g_tool = new kf::draftora::Tool();
        kf::draftora::GiveViewsWindows(*g_tool);
        kf::draftora::GiveDiagramsWindows(*g_tool);
    }
    return *g_tool;
}

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IDispatch* plugout = kf::automation::ToDispatch(TheTool().Plugout(), PlugoutIid());
        HRESULT hr = plugout->QueryInterface(iid, out);
        plugout->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

Factory g_factory;

std::wstring ModulePath() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
    return std::wstring(path, n);
}

LONG SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k;
    LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return rc;
}

} // namespace

HMODULE kf::draftora::Module() {
    return g_module;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != PlugoutClsid())
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
    return (g_tool || g_locks || kf::automation::LiveDispatchServers()) ? S_FALSE : S_OK;
}

extern "C" HRESULT __stdcall DllRegisterServer() {
    const std::wstring clsid = std::wstring(L"CLSID\\") + kClsid;
    const std::wstring iface = std::wstring(L"Interface\\") + kIid;
    LONG rc = ERROR_SUCCESS;
    auto set = [&](const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        if (rc == ERROR_SUCCESS)
            rc = SetValue(HKEY_CLASSES_ROOT, key, name, value);
    };
    set(clsid, nullptr, L"Draftora Plug-out");
    set(clsid + L"\\InprocServer32", nullptr, ModulePath());
    set(clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    set(clsid + L"\\ProgID", nullptr, kProgId);
    set(kProgId, nullptr, L"Draftora Plug-out");
    set(std::wstring(kProgId) + L"\\CLSID", nullptr, kClsid);
    set(iface, nullptr, L"IDRPlugout");
    set(iface + L"\\ProxyStubClsid32", nullptr, kPSDispatch);
    return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kClsid).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"Interface\\") + kIid).c_str());
    return S_OK;
}

// For the IDE stand-in: the view object the tool handed out under this number (the pointer
// its client was given) while its diagram or report is open; S_FALSE and null for any other
// number, which is never taken for a pointer.
extern "C" HRESULT __stdcall DraftoraFindViewObject(ULONGLONG number, IDispatch** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!g_tool)
        return S_FALSE;
    const kf::automation::ObjectRef view = g_tool->FindViewObject(number);
    if (!view)
        return S_FALSE;
    *object = kf::automation::ToDispatch(view);
    return *object ? S_OK : S_FALSE;
}
