/*
 * Finds the host's services for the plug-in. HostServiceProvider asks the imported
 * IKFPGetServiceProvider for the host's provider object and queries it for IServiceProvider.
 * QueryHostService maps a HostService value to its service id and asks that provider. Each query
 * fetches the provider from the host again; only the plug-in's own service id, parsed once, is
 * kept.
 */
#include "hostprovider.h"

#include <string>

#include "comptr.h"
#include "kf/model/classtable.h"

// Imported from another module; it returns the host's provider object as a plain IUnknown, which
// HostServiceProvider narrows to IServiceProvider.
extern "C" __declspec(dllimport) HRESULT __stdcall IKFPGetServiceProvider(IUnknown** provider);

namespace kf::model {
namespace {

// Service ids of the framework's view, shell and workspace services.
const GUID kViewService = {
    0x2347a5f2, 0x0bdf, 0x4410, {0x98, 0x08, 0x42, 0x4b, 0x26, 0xd0, 0xca, 0xf7}};
const GUID kShellService = {
    0x3ce79670, 0xb5f1, 0x41cf, {0x8f, 0xdf, 0xb2, 0x56, 0xc2, 0x01, 0xe1, 0x21}};
const GUID kWorkspaceService = {
    0x3392d3b9, 0x55db, 0x464d, {0xa8, 0xae, 0xcc, 0xab, 0xcd, 0xb2, 0x23, 0x4d}};
const GUID kFileTypeService = {
    0xf2ea725e, 0x5d77, 0x4b9e, {0xbc, 0x43, 0xef, 0x91, 0x5b, 0xb9, 0xf9, 0xc3}};
const GUID kExtensionService = {
    0x1da77c5a, 0x5502, 0x4712, {0x8a, 0x6d, 0xed, 0x3a, 0xb5, 0xac, 0x8b, 0x91}};

// The plug-in's own service id, from the text registration writes.
GUID PluginServiceId() {
    // IIDFromString takes wchar_t text, so the registration text is widened element by element
    // first.
    const std::wstring text(kServiceId.begin(), kServiceId.end());
    GUID id{};
    IIDFromString(text.c_str(), &id);
    return id;
}

const GUID& ServiceId(HostService service) {
    // A function-local static, so the text is parsed once, on the first call, and that
    // initialisation is thread-safe.
    static const GUID kPluginService = PluginServiceId();
    switch (service) {
    case HostService::Plugin:
        return kPluginService;
    case HostService::View:
        return kViewService;
    case HostService::Shell:
        return kShellService;
    case HostService::Workspace:
        return kWorkspaceService;
    case HostService::FileTypes:
        return kFileTypeService;
    case HostService::Extensions:
        return kExtensionService;
    }
    // Reached only by a value outside the listed enumerators, which falls back to the view
    // service's id.
    return kViewService;
}

} // namespace

HRESULT HostServiceProvider(IServiceProvider** provider) {
    if (!provider)
        return E_POINTER;
    *provider = nullptr;
    ComPtr<IUnknown> unknown;
    HRESULT hr = IKFPGetServiceProvider(unknown.Put());
    if (FAILED(hr))
        return hr;
    // A success with a null object becomes E_NOINTERFACE, so the QueryInterface below never runs
    // on null.
    if (!unknown)
        return E_NOINTERFACE;
    return unknown->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(provider));
}

HRESULT QueryHostService(HostService service, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<IServiceProvider> provider;
    HRESULT hr = HostServiceProvider(provider.Put());
    if (FAILED(hr))
        return hr;
    hr = provider->QueryService(ServiceId(service), iid, out);
    // The same guard: callers may rely on a success always giving a non-null interface.
    if (SUCCEEDED(hr) && !*out)
        hr = E_NOINTERFACE;
    return hr;
}

} // namespace kf::model
