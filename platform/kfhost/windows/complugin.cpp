/*
 * Hosts the registered plug-in through COM. LoadRegisteredPlugin takes the site from the host
 * module's IKFPGetServiceProvider export, finds the class id of the registry service entry whose
 * Type is "user", creates that object in-process and wraps both in ComPlugin. Each ComPlugin
 * method queries the service for the interface it needs for that one call, releases the interface
 * afterwards and returns the call's HRESULT. SetSite also hands the service to the host module's
 * KFHostSetPluginService export, and Release hands that export null before dropping the service.
 */
#include "complugin.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <charconv>
#include <map>
#include <utility>
#include <vector>

#include "KFGenericPlugin.h"
#include "kf/automation/comobject.h"

namespace kf::kfhost {
namespace {

using kf::automation::Bstr;

const wchar_t kServices[] = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services";

// Returns empty text when the value is missing, is not REG_SZ or does not fit the 512-character
// buffer; a null name reads the key's default value. The byte size counts the terminating null, so
// c_str() cuts the text again at its first null.
std::wstring ReadString(HKEY key, const wchar_t* name) {
    wchar_t buffer[512];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::wstring(buffer, size / sizeof(wchar_t)).c_str();
}

// The class id of the "user" service entry.
bool FindUserService(CLSID& clsid, std::string& error) {
    HKEY services;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServices, 0, KEY_READ, &services) != ERROR_SUCCESS) {
        error = "no KFPlugins\\Services key: is the plug-in registered?";
        return false;
    }
    bool found = false;
    wchar_t name[256];
    // n is both input and output for RegEnumKeyExW, so it is reset to the buffer size on each
    // pass. Enumeration ends at the first failure, normally when no subkeys are left.
    for (DWORD i = 0;; ++i) {
        DWORD n = 256;
        if (RegEnumKeyExW(services, i, name, &n, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY entry;
        if (RegOpenKeyExW(services, name, 0, KEY_READ, &entry) != ERROR_SUCCESS)
            continue;
        if (ReadString(entry, L"Type") == L"user") {
            auto id = ReadString(entry, nullptr);
            // A user entry whose default value is no class id leaves found false, and the search
            // goes on to the next entry; the first entry that parses wins.
            found = SUCCEEDED(CLSIDFromString(id.c_str(), &clsid));
        }
        RegCloseKey(entry);
        if (found)
            break;
    }
    RegCloseKey(services);
    if (!found)
        error = "no service entry of Type \"user\"";
    return found;
}

class ComPlugin final : public HostedPlugin {
public:
    // Takes over one reference to the service, which Release gives up; site_ is what SetSite hands
    // to the plug-in.
    ComPlugin(IUnknown* service, IUnknown* site, HMODULE host)
        : service_(service), site_(site), host_(host) {}
    ~ComPlugin() override { Release(); }
    // Once service_ is null this does nothing, so the destructor after an explicit Release has no
    // further effect.
    void Release() override {
        if (!service_)
            return;
        if (auto set = SetPluginService())
            set(nullptr);
        std::exchange(service_, nullptr)->Release();
    }
    ComPlugin(const ComPlugin&) = delete;
    ComPlugin& operator=(const ComPlugin&) = delete;

    // Sets the site through IKFPPluginSite, then registers the service with the host module
    // whatever the site call returned; the result is that of SetSite.
    std::int32_t SetSite() override {
        IKFPPluginSite* s = nullptr;
        HRESULT hr = service_->QueryInterface(IID_IKFPPluginSite, reinterpret_cast<void**>(&s));
        if (FAILED(hr))
            return hr;
        hr = s->SetSite(site_);
        s->Release();
        if (auto set = SetPluginService())
            set(service_);
        return hr;
    }
    std::int32_t Initialize() override {
        return Lifecycle([](IKFPPluginLifecycle* l) { return l->Initialize(); });
    }
    std::int32_t Terminate() override {
        return Lifecycle([](IKFPPluginLifecycle* l) { return l->Terminate(); });
    }
    std::int32_t GetMainMenu() override {
        return Commands([](IKFPPluginCommands* c) {
            IUnknown* menu = nullptr;
            // Only the result counts, so any menu object handed back is released at once.
            HRESULT hr = c->GetMainMenu(&menu);
            if (menu)
                menu->Release();
            return hr;
        });
    }
    std::int32_t GetContextMenu(const std::u16string& name) override {
        return Commands([&](IKFPPluginCommands* c) {
            IUnknown* menu = nullptr;
            BSTR b = Bstr(name);
            HRESULT hr = c->GetContextMenu(b, &menu);
            SysFreeString(b);
            if (menu)
                menu->Release();
            return hr;
        });
    }
    std::int32_t InvokeCommand(std::int32_t id, const std::u16string& location) override {
        return Commands([&](IKFPPluginCommands* c) {
            BSTR b = Bstr(location);
            // The third argument is passed as an empty VARIANT.
            VARIANT unused;
            VariantInit(&unused);
            HRESULT hr = c->InvokeCommand(id, b, unused);
            SysFreeString(b);
            return hr;
        });
    }
    std::int32_t QueryCommandState(const std::u16string& menuId, std::int32_t id,
                                   std::uint8_t& state) override {
        return Commands([&](IKFPPluginCommands* c) {
            BSTR b = Bstr(menuId);
            // state is 0 unless the plug-in writes it, and it is assigned even when the call
            // fails.
            unsigned char s = 0;
            HRESULT hr = c->QueryCommandState(b, id, &s);
            SysFreeString(b);
            state = s;
            return hr;
        });
    }
    std::int32_t Notify(std::int32_t kind, const std::u16string& location) override {
        return Commands([&](IKFPPluginCommands* c) {
            BSTR b = Bstr(location);
            HRESULT hr = c->Notify(kind, b);
            SysFreeString(b);
            return hr;
        });
    }
    std::int32_t Call(const std::u16string& method,
                      const std::vector<std::u16string>& args) override {
        if (method == u"RebuildCommands")
            return Commands([](IKFPPluginCommands* c) { return c->RebuildCommands(); });
        // The plug-in's own service methods, bound late: the service's IDispatch resolves
        // them through the plug-in's type library, so the host needs none of its headers.
        // A method it does not know, or a bad argument, is a bad argument.
        static const std::map<std::u16string, int> kTextArgs = {
            {u"ReverseEngineer", 1}, {u"OpenDiagram", 2},    {u"FindInDiagram", 3},
            {u"NewModel", 0},        {u"CodeGeneration", 0}, {u"CheckModel", 0},
            {u"KFCheckModel", 0},    {u"GetPlugout", 0}};
        // The map gives how many leading text arguments each method takes; arguments beyond that
        // are ignored, and missing ones go in as null BSTRs. OpenDiagram with args {"a"} passes
        // "a", then null, then an out reference for the diagram: three arguments.
        auto known = kTextArgs.find(method);
        if (known == kTextArgs.end())
            return E_INVALIDARG;
        std::vector<VARIANT> in; // in call order; each text may be null (missing argument)
        for (int i = 0; i < known->second; ++i) {
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_BSTR;
            V_BSTR(&v) = i < static_cast<int>(args.size()) ? Bstr(args[i]) : nullptr;
            in.push_back(v);
        }
        IDispatch* diagram = nullptr;
        if (method == u"OpenDiagram") {
            VARIANT v;
            VariantInit(&v);
            // The plug-in writes the opened diagram into diagram through this reference, and it is
            // released after the call.
            V_VT(&v) = VT_BYREF | VT_DISPATCH;
            V_DISPATCHREF(&v) = &diagram;
            in.push_back(v);
        } else if (method == u"NewModel") {
            // The kind is a scenario word: anything but a 32-bit number is a bad argument.
            long kind = 0;
            // NewModel takes no text arguments, so args[0] serves only as its kind, and nothing
            // has been allocated when a bad kind returns. With no arguments the kind is 0; "12"
            // gives 12, and "12x" is refused because parsing stops before the end.
            std::string text = args.empty() ? "0" : pluginhost::Utf8(args[0]);
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
            if (ec != std::errc() || end != text.data() + text.size())
                return E_INVALIDARG;
            VARIANT v;
            VariantInit(&v);
            V_VT(&v) = VT_I4;
            V_I4(&v) = kind;
            in.push_back(v);
        }
        HRESULT hr = Invoke(method, in);
        if (diagram)
            diagram->Release();
        // Only the text arguments own memory; the reference and the number have nothing to free.
        for (VARIANT& v : in)
            if (V_VT(&v) == VT_BSTR)
                VariantClear(&v);
        return hr;
    }

private:
    using SetFn = HRESULT(__stdcall*)(IUnknown*);
    // Looked up on each use; it is null when the host module lacks the export, and callers then
    // skip the call.
    SetFn SetPluginService() const {
        return reinterpret_cast<SetFn>(
            reinterpret_cast<void*>(GetProcAddress(host_, "KFHostSetPluginService")));
    }
    // One method of the service's dispatch interface, arguments in call order; a failure
    // of the method itself gives its own result code, as a call through the interface would.
    HRESULT Invoke(const std::u16string& method, std::vector<VARIANT>& in) {
        IDispatch* d = nullptr;
        HRESULT hr = service_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        if (FAILED(hr))
            return hr;
        // Widens each UTF-16 unit as it is, since wchar_t is 16 bits on Windows.
        std::wstring name(method.begin(), method.end());
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) {
            d->Release();
            // A name the type library does not resolve is reported as a bad argument, as Call
            // describes.
            return E_INVALIDARG;
        }
        // IDispatch::Invoke takes arguments last first, so they are passed reversed. The copies
        // are bitwise, and the BSTRs stay owned by in, which Call clears.
        std::vector<VARIANT> reversed(in.rbegin(), in.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                       &exception, &argError);
        // An exception raised by the method becomes the method's own code, or E_FAIL when it gives
        // none; the exception's strings are freed here.
        if (hr == DISP_E_EXCEPTION) {
            if (exception.pfnDeferredFillIn)
                exception.pfnDeferredFillIn(&exception);
            hr = exception.scode ? exception.scode : E_FAIL;
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
        }
        // Any return value of the method is discarded.
        VariantClear(&result);
        d->Release();
        return hr;
    }
    // Lifecycle and Commands query their interface afresh for each call and release it afterwards,
    // so no interface pointer is kept between calls.
    template <class F> HRESULT Lifecycle(F f) {
        IKFPPluginLifecycle* l = nullptr;
        HRESULT hr =
            service_->QueryInterface(IID_IKFPPluginLifecycle, reinterpret_cast<void**>(&l));
        if (FAILED(hr))
            return hr;
        hr = f(l);
        l->Release();
        return hr;
    }
    template <class F> HRESULT Commands(F f) {
        IKFPPluginCommands* c = nullptr;
        HRESULT hr = service_->QueryInterface(IID_IKFPPluginCommands, reinterpret_cast<void**>(&c));
        if (FAILED(hr))
            return hr;
        hr = f(c);
        c->Release();
        return hr;
    }

    IUnknown* service_;
    IUnknown* site_;
    HMODULE host_;
};

} // namespace

// The site is fetched first, then the registry entry is found, then the object is created; each
// failure stops with its own message, and a failed creation reports its HRESULT in eight hex
// digits.
std::unique_ptr<HostedPlugin> LoadRegisteredPlugin(HMODULE host, std::string& error) {
    using GetFn = HRESULT(__stdcall*)(IUnknown**);
    auto get = reinterpret_cast<GetFn>(
        reinterpret_cast<void*>(GetProcAddress(host, "IKFPGetServiceProvider")));
    IUnknown* site = nullptr;
    if (!get || FAILED(get(&site)) || !site) {
        error = "pluginhost.dll gives no service provider";
        return nullptr;
    }
    CLSID clsid;
    if (!FindUserService(clsid, error))
        return nullptr;
    IUnknown* service = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&service));
    if (FAILED(hr)) {
        char text[64];
        wsprintfA(text, "the plug-in service cannot be created: 0x%08lX", hr);
        error = text;
        return nullptr;
    }
    return std::make_unique<ComPlugin>(service, site, host);
}

} // namespace kf::kfhost
