/*
 * Keeps the COM server's module-wide state: the instance handle stored at attach, an interlocked
 * lock count, and type information loaded on demand. ModuleAttach has to run before any type
 * lookup, because it initializes the lock around the lazy state, and ModuleDetach releases
 * everything cached. InterfaceTypeInfo searches the library embedded in this module first, then
 * the host's registered one, and caches the dispatch/vtable pair per IID. ClassTypeInfo reads only
 * the embedded library.
 */
#include "module.h"

#include <oleauto.h>

#include <cstring>
#include <map>
#include <utility>

#include "interfaces.h"

namespace kf::model {
namespace {

HINSTANCE g_instance = nullptr;
// Changed only through the Interlocked calls below, so it can be updated from any thread without
// taking g_typeLock.
LONG g_locks = 0;

// Type information is loaded on first use and kept until the module unloads. The lock
// only guards that lazy fill; COM calls themselves stay on the creating thread.
CRITICAL_SECTION g_typeLock;
ITypeLib* g_ownLibrary = nullptr;
ITypeLib* g_hostLibrary = nullptr;
// A plain byte comparison of the two GUIDs. It has no meaning of its own beyond giving std::map a
// strict, consistent order.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
};
using InfoMap = std::map<GUID, std::pair<ITypeInfo*, ITypeInfo*>, GuidLess>;
// Each cached pair holds one reference per slot. A non-dual interface keeps the same ITypeInfo in
// both slots, referenced twice, and ModuleDetach releases each slot once.
InfoMap* g_infos = nullptr;

// On success, fills both out-parameters with references the caller owns. On failure, dispatch is
// left null.
HRESULT FindInLibrary(ITypeLib* library, REFIID iid, ITypeInfo** dispatch, ITypeInfo** vtable) {
    ITypeInfo* info = nullptr;
    HRESULT hr = library->GetTypeInfoOfGuid(iid, &info);
    if (FAILED(hr))
        return hr;
    TYPEATTR* attr = nullptr;
    hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) {
        info->Release();
        return hr;
    }
    // Only a dual dispinterface gets a separate vtable side. Any other kind serves as both halves.
    const bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    *dispatch = info;
    if (!dual) {
        // The second AddRef lets the vtable slot be released on its own, just like the dispatch
        // slot.
        info->AddRef();
        *vtable = info;
        return S_OK;
    }
    // DispInvoke calls through the vtable, so it needs the interface side of a dual.
    HREFTYPE ref = 0;
    // Index -1 of a dual dispinterface names its vtable interface, which is the side DispInvoke
    // needs.
    hr = info->GetRefTypeOfImplType(-1, &ref);
    if (SUCCEEDED(hr))
        hr = info->GetRefTypeInfo(ref, vtable);
    if (FAILED(hr)) {
        info->Release();
        *dispatch = nullptr;
    }
    return hr;
}

} // namespace

// The critical section must be initialized here, before InterfaceTypeInfo or ClassTypeInfo enters
// it.
void ModuleAttach(HINSTANCE instance) {
    g_instance = instance;
    InitializeCriticalSection(&g_typeLock);
}

void ModuleDetach() {
    if (g_infos) {
        for (auto& [iid, infos] : *g_infos) {
            infos.first->Release();
            infos.second->Release();
        }
        delete g_infos;
        g_infos = nullptr;
    }
    if (g_ownLibrary)
        g_ownLibrary->Release();
    if (g_hostLibrary)
        g_hostLibrary->Release();
    g_ownLibrary = g_hostLibrary = nullptr;
    // Runs after every cached reference has been released. Any later type lookup would use a
    // deleted lock.
    DeleteCriticalSection(&g_typeLock);
}

HINSTANCE ModuleInstance() {
    return g_instance;
}

std::wstring ModulePath() {
    // The buffer grows until the path fits. For example, a 300-character path returns 260 in a
    // 260-character buffer, which means it was truncated, so the buffer doubles to 520 and the
    // call is retried. A return of 0 gives an empty path.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(g_instance, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ModuleLock() {
    InterlockedIncrement(&g_locks);
}
void ModuleUnlock() {
    InterlockedDecrement(&g_locks);
}
LONG ModuleLockCount() {
    // Exchanging 0 for 0 changes nothing and returns the current count as one atomic read.
    return InterlockedCompareExchange(&g_locks, 0, 0);
}

HRESULT InterfaceTypeInfo(REFIID iid, ITypeInfo** dispatch, ITypeInfo** vtable) {
    *dispatch = *vtable = nullptr;
    EnterCriticalSection(&g_typeLock);
    // The map is created on the first lookup, under the lock, and deleted in ModuleDetach.
    if (!g_infos)
        g_infos = new InfoMap;
    HRESULT hr = S_OK;
    auto found = g_infos->find(iid);
    if (found == g_infos->end()) {
        if (!g_ownLibrary) {
            std::wstring path = ModulePath();
            // REGKIND_NONE loads the embedded library without registering it.
            hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_ownLibrary);
        }
        if (SUCCEEDED(hr))
            hr = FindInLibrary(g_ownLibrary, iid, dispatch, vtable);
        if (FAILED(hr)) {
            // A miss in this module's own library is not an error yet. hr is reset so the host's
            // registered library, version 10.0, is tried next.
            hr = S_OK;
            if (!g_hostLibrary)
                hr = LoadRegTypeLib(LIBID_KFGenericPluginLib, 10, 0, 0, &g_hostLibrary);
            if (SUCCEEDED(hr))
                hr = FindInLibrary(g_hostLibrary, iid, dispatch, vtable);
        }
        // Only successful lookups are cached, so a failing IID is searched again on its next
        // request.
        if (SUCCEEDED(hr))
            found = g_infos->emplace(iid, std::make_pair(*dispatch, *vtable)).first;
    } else {
        *dispatch = found->second.first;
        *vtable = found->second.second;
    }
    // The cache keeps the references FindInLibrary returned, and these extra AddRefs give the
    // caller its own. This applies equally to a new lookup and a cache hit.
    if (SUCCEEDED(hr)) {
        (*dispatch)->AddRef();
        (*vtable)->AddRef();
    }
    LeaveCriticalSection(&g_typeLock);
    return hr;
}

// The embedded library is loaded on demand here too, under the same lock. Coclass info is not
// cached, so each call asks the library again.
HRESULT ClassTypeInfo(REFCLSID clsid, ITypeInfo** info) {
    *info = nullptr;
    EnterCriticalSection(&g_typeLock);
    HRESULT hr = S_OK;
    if (!g_ownLibrary) {
        std::wstring path = ModulePath();
        hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_ownLibrary);
    }
    if (SUCCEEDED(hr))
        hr = g_ownLibrary->GetTypeInfoOfGuid(clsid, info);
    LeaveCriticalSection(&g_typeLock);
    return hr;
}

} // namespace kf::model
