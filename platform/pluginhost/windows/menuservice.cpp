// The host menu service class {7C3E0007-...}: a plug-in registers menus under menu ids and
// hands the set over (the menu set's third operation); from then on the host owns the
// menus with their item records, prints them by menu id and frees them. The class object,
// and the registration regsvr32 writes for it.
#include <olectl.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"

namespace kf::pluginhost {
using kf::automation::ComObject;
using kf::automation::Text;

namespace {

// Turns a GUID into its braced registry text; 40 wide characters hold the 38 of the text and its
// terminating null, and each UTF-16 unit is copied as it is into the u16string.
std::u16string GuidText(REFGUID id) {
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    std::wstring w(text);
    return std::u16string(w.begin(), w.end());
}

// Reads one item by position. An owner-drawn item with a record takes its command and caption from
// the record and keeps a copy of the record. Any other item takes its id and text, unless it is a
// separator or a bitmap, which keeps command 0 and an empty caption. If GetMenuItemInfoW fails,
// the item comes back empty.
HostServices::MenuItem Describe(HMENU menu, int pos) {
    wchar_t text[1025] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    mi.dwTypeData = text;
    // One less than the buffer, so a caption of 1024 characters still ends in a null.
    mi.cch = 1024;
    HostServices::MenuItem item;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &mi))
        return item;
    if (auto* r = RecordOf(mi)) {
        item.command = r->commandId;
        item.caption = Text(r->caption);
        HostServices::MenuItemRecord record;
        record.kind = r->kind;
        record.commandId = r->commandId;
        record.acceleratorFlags = r->acceleratorFlags;
        record.acceleratorKey = r->acceleratorKey;
        if (r->image) {
            BITMAP bitmap{};
            record.image = true;
            // The image's size is filled in only when GetObjectW can read the bitmap; otherwise
            // the record says there is an image but gives no size.
            if (GetObjectW(ImageOf(*r), sizeof bitmap, &bitmap)) {
                record.imageWidth = bitmap.bmWidth;
                record.imageHeight = bitmap.bmHeight;
            }
        }
        // Only kind 1 carries a drop-down width; every other kind leaves the record's own default.
        if (r->kind == 1)
            record.dropDownWidth = r->dropDownWidth;
        record.dropDownStyle = r->dropDownStyle;
        record.caption = item.caption;
        item.record = std::move(record);
    } else if (!(mi.fType & (MFT_SEPARATOR | MFT_BITMAP))) {
        item.command = static_cast<std::int32_t>(mi.wID);
        std::wstring w(text);
        item.caption.assign(w.begin(), w.end());
    }
    // An item with a sub-menu counts as a pop-up, so its command is zeroed even when its record
    // gave one, and its children are described recursively.
    if (mi.hSubMenu) {
        item.command = 0;
        for (int i = 0, n = GetMenuItemCount(mi.hSubMenu); i < n; ++i)
            item.items.push_back(Describe(mi.hSubMenu, i));
    }
    return item;
}

// A menu bar gives one popup per item; a lone popup is one popup without caption.
std::vector<HostServices::MenuItem> Popups(HMENU menu) {
    // For example, three items that all have sub-menus give three captioned pop-ups. If any one of
    // them has none, the result is a single pop-up without a caption holding all three. An empty
    // menu gives one empty pop-up.
    std::vector<HostServices::MenuItem> out;
    int n = GetMenuItemCount(menu);
    bool bar = n > 0;
    for (int i = 0; i < n; ++i)
        bar = bar && GetSubMenu(menu, i);
    if (bar) {
        for (int i = 0; i < n; ++i)
            out.push_back(Describe(menu, i));
        return out;
    }
    HostServices::MenuItem popup;
    for (int i = 0; i < n; ++i)
        popup.items.push_back(Describe(menu, i));
    out.push_back(std::move(popup));
    return out;
}

// Frees the sub-menus first, then each item's caption, image and record block. It clears the
// item's data so that RecordOf then gives null for it, and a second pass over the same menu frees
// nothing twice.
void FreeRecords(HMENU menu) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_DATA;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi))
            continue;
        if (mi.hSubMenu)
            FreeRecords(mi.hSubMenu);
        if (auto* r = RecordOf(mi)) {
            SysFreeString(r->caption);
            if (r->image)
                DeleteObject(ImageOf(*r));
            CoTaskMemFree(r);
            mi.fMask = MIIM_DATA;
            mi.dwItemData = 0;
            SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi);
        }
    }
}

// The menus handed over, by menu id; process lifetime, like the host's.
std::vector<HandedMenu>& KeptMenus() {
    // Allocated and never deleted, so the list stays usable while the process shuts down.
    static auto* kept = new std::vector<HandedMenu>();
    return *kept;
}
// Menus replaced by a later hand-over, freed once the frame no longer lends them.
std::vector<HMENU>& RetiredMenus() {
    static auto* retired = new std::vector<HMENU>();
    return *retired;
}

// Collects (menu id, menu) pairs in registration order. Until Detach, the service owns them and
// its destructor destroys them with their records; after Detach, the host frees them.
class MenuService final : public ComObject<IKFPMenuRegistration, IKFPMenuSet> {
public:
    ~MenuService() override {
        if (!handedOver_)
            for (auto& [id, menu] : menus_)
                DestroyMenuAndRecords(menu);
    }

    // Rejects a handle that is not a menu, and any registration after the hand-over. A repeated
    // menu id is kept as a second entry, not merged.
    STDMETHODIMP RegisterMenu(HINSTANCE, HMENU menu, REFGUID menuId, LONG flags) override {
        if (!menu || !IsMenu(menu))
            return E_INVALIDARG;
        if (handedOver_)
            return E_UNEXPECTED;
        menus_.emplace_back(GuidText(menuId), menu);
        Services().MenuServiceRegister(menus_.back().first, flags);
        return S_OK;
    }

    STDMETHODIMP GetCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(menus_.size());
        return S_OK;
    }
    STDMETHODIMP GetItem(LONG index, HMENU* menu) override {
        if (!menu)
            return E_POINTER;
        *menu = nullptr;
        // The index is checked against the registered count before it is used; out-of-range
        // indexes leave *menu null.
        if (index < 0 || static_cast<std::size_t>(index) >= menus_.size())
            return E_INVALIDARG;
        *menu = menus_[static_cast<std::size_t>(index)].second;
        return S_OK;
    }
    // Hands the registered menus to the host; the set still lists them.
    STDMETHODIMP Detach() override {
        // Only the first Detach hands the menus to KeepMenus; a later one changes nothing but
        // still returns S_OK.
        if (!handedOver_)
            KeepMenus(Menus());
        handedOver_ = true;
        return S_OK;
    }

    std::vector<HandedMenu> Menus() const {
        std::vector<HandedMenu> out;
        for (const auto& [id, menu] : menus_)
            out.push_back({id, menu});
        return out;
    }

private:
    // Asking for the class id returns the object itself without a cast to an interface.
    // HandOverMenus relies on this to reach Menus().
    void* Cast(REFIID iid) override {
        // Answered only by this module's menu services, with themselves: the host reads the
        // menu id of each menu beside it, which the menu set's interface does not give.
        if (iid == CLSID_KFPMenuService)
            return this;
        if (iid == IID_IKFPMenuRegistration)
            return static_cast<IKFPMenuRegistration*>(this);
        if (iid == IID_IKFPMenuSet)
            return static_cast<IKFPMenuSet*>(this);
        return nullptr;
    }
    std::vector<std::pair<std::u16string, HMENU>> menus_;
    bool handedOver_ = false;
};

// The class objects of the host's classes: static, each making its class's objects.
using CreateFunction = HRESULT (*)(REFIID, void**);

// One static class object per creation function. Its counts are fixed values, so AddRef and
// Release never free it, and aggregation is refused before Create runs.
template <CreateFunction Create> class ClassFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; } // static
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : Create(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Behaves the same as ClassFactory instantiated with CreateMenuService.
class MenuServiceFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; } // static
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : CreateMenuService(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

const wchar_t kClassKey[] = L"CLSID\\{7C3E0007-BB5E-4D2B-ADC1-6D353AE4F17D}";
const wchar_t kGenericViewKey[] = L"CLSID\\{7C3E0006-BB5E-4D2B-ADC1-6D353AE4F17D}";
const wchar_t kEmbeddingKey[] = L"CLSID\\{7C3E0009-BB5E-4D2B-ADC1-6D353AE4F17D}";

// The size passed is in bytes and includes the terminating null. A nonzero Win32 code means
// failure.
LONG SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

HRESULT CreateMenuService(REFIID iid, void** out) {
    auto* service = new MenuService();
    // The Release after QueryInterface leaves the caller's reference as the only one, and frees
    // the object when QueryInterface fails.
    HRESULT hr = service->QueryInterface(iid, out);
    service->Release();
    return hr;
}

IUnknown* NewMenuService() {
    IUnknown* service = nullptr;
    return SUCCEEDED(CreateMenuService(IID_IUnknown, reinterpret_cast<void**>(&service))) ? service
                                                                                          : nullptr;
}

std::vector<HandedMenu> HandOverMenus(IUnknown* service) {
    std::vector<HandedMenu> menus;
    void* own = nullptr;
    // Any object other than one of this module's menu services fails this query, so it yields no
    // menus.
    if (service && SUCCEEDED(service->QueryInterface(CLSID_KFPMenuService, &own))) {
        auto* menuService = static_cast<MenuService*>(own);
        menuService->Detach();
        menus = menuService->Menus();
        // Drops the reference the query added; the caller's reference is released below in either
        // case.
        menuService->Release();
    }
    if (service)
        service->Release();
    return menus;
}

// Both the owner-drawn flag and nonzero item data are required; owner-drawn items with no data
// count as plain items.
KFPMenuItemRecord* RecordOf(const MENUITEMINFOW& mi) {
    return (mi.fType & MFT_OWNERDRAW) && mi.dwItemData
               ? reinterpret_cast<KFPMenuItemRecord*>(mi.dwItemData)
               : nullptr;
}

void DestroyMenuAndRecords(HMENU menu) {
    if (!menu || !IsMenu(menu))
        return;
    FreeRecords(menu);
    DestroyMenu(menu);
}

// The first pass clears every handed id before the second pass adds any, so a set listing one id
// twice keeps both entries. For example, with [A1, B1] kept and [A2] handed over, the partition
// orders it [B1 | A1]. A1 is retired, and the list becomes [B1, A2].
void KeepMenus(const std::vector<HandedMenu>& menus) {
    // A menu id handed over again replaces what was kept under it (an editor registers its
    // set at each activation).
    auto& kept = KeptMenus();
    for (const HandedMenu& handed : menus) {
        const auto replaced = std::stable_partition(
            kept.begin(), kept.end(), [&](const HandedMenu& k) { return k.id != handed.id; });
        // Replaced menus are retired rather than destroyed, because the frame's bar may still lend
        // their pop-ups.
        for (auto it = replaced; it != kept.end(); ++it)
            RetiredMenus().push_back(it->menu);
        kept.erase(replaced, kept.end());
        Services().ForgetMenus(handed.id);
    }
    for (const HandedMenu& handed : menus) {
        kept.push_back(handed);
        for (auto& popup : Popups(handed.menu))
            Services().RegisterMenu(handed.id, std::move(popup));
    }
}

// To be called only once the frame no longer shows the retired menus' pop-ups.
void FreeRetiredMenus() {
    for (HMENU menu : RetiredMenus())
        DestroyMenuAndRecords(menu);
    RetiredMenus().clear();
}

void FreeKeptMenus() {
    // The frame's bar lends pop-ups of these menus, its toolbar strip their drop-downs.
    ShowDocumentMenus({});
    ShowDocumentToolbars(0, {});
    FreeRetiredMenus();
    for (const HandedMenu& kept : KeptMenus())
        DestroyMenuAndRecords(kept.menu);
    KeptMenus().clear();
    Services().FreeMenus();
}

} // namespace kf::pluginhost

using kf::pluginhost::Module;

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    static kf::pluginhost::MenuServiceFactory factory;
    if (!out)
        return E_POINTER;
    *out = nullptr;
    static kf::pluginhost::ClassFactory<kf::pluginhost::CreateGenericView> genericViews;
    static kf::pluginhost::ClassFactory<kf::pluginhost::CreateEmbedding> embeddings;
    // Each known class id goes to its static class object; the caller's requested interface is
    // answered by that object's QueryInterface.
    if (clsid == CLSID_KFPMenuService)
        return factory.QueryInterface(iid, out);
    if (clsid == CLSID_KFPGenericView)
        return genericViews.QueryInterface(iid, out);
    if (clsid == CLSID_KFPEmbedding)
        return embeddings.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The host's services live as long as the process.
extern "C" HRESULT __stdcall DllCanUnloadNow() {
    // Always S_FALSE, so COM never unloads the module while its static state is in use.
    return S_FALSE;
}

extern "C" HRESULT __stdcall DllRegisterServer() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(Module(), path, MAX_PATH);
    // A length of MAX_PATH or more means the path was truncated, so nothing is written.
    if (n == 0 || n >= MAX_PATH)
        return SELFREG_E_CLASS;
    const std::pair<const wchar_t*, const wchar_t*> classes[] = {
        {kf::pluginhost::kClassKey, L"KFPMenuService Class"},
        {kf::pluginhost::kGenericViewKey, L"KFPGenericView Class"},
        {kf::pluginhost::kEmbeddingKey, L"KFPEmbedding Class"},
    };
    // Each class gets its name, its InprocServer32 path and the apartment threading model. The
    // loop stops at the first failed write, leaving any keys already written.
    for (const auto& [classKey, name] : classes) {
        std::wstring key = classKey;
        if (kf::pluginhost::SetValue(HKEY_CLASSES_ROOT, key, nullptr, name) ||
            kf::pluginhost::SetValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr,
                                     std::wstring(path, n)) ||
            kf::pluginhost::SetValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32",
                                     L"ThreadingModel", L"Apartment"))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
    HRESULT hr = S_OK;
    for (const wchar_t* key : {kf::pluginhost::kClassKey, kf::pluginhost::kGenericViewKey,
                               kf::pluginhost::kEmbeddingKey}) {
        // A class key that is already absent is not an error. Every key is attempted even after a
        // failure, which still makes the result SELFREG_E_CLASS.
        LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            hr = SELFREG_E_CLASS;
    }
    return hr;
}
