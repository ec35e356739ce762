/*
 * Registers plug-in menus with the host: the menu id is parsed as a GUID, the menu is loaded from
 * the resource module or built from entries, extra entries go into its first pop-up, its items are
 * optionally described with records and images, and the handle goes to the host registration.
 * Until the host accepts it, an OwnedMenu frees the records and destroys the menu on every early
 * return. The service holds one COM reference on the registration for its lifetime.
 */
#include "handlemenuservice.h"

#include <string>
#include <utility>

#include "handlemenu.h"
#include "kf/model/ui/describe.h"

namespace kf::model::ui {

using automation::MenuEntry;
using automation::Status;

namespace {

// A menu handle destroyed unless handed to the host.
class OwnedMenu {
public:
    // A null handle is allowed and skipped; Release gives up ownership, so the destructor then
    // does nothing.
    explicit OwnedMenu(HMENU menu) : menu_(menu) {}
    ~OwnedMenu() {
        if (menu_) {
            FreeRecords(menu_);
            DestroyMenu(menu_);
        }
    }
    OwnedMenu(const OwnedMenu&) = delete;
    OwnedMenu& operator=(const OwnedMenu&) = delete;
    HMENU Get() const { return menu_; }
    HMENU Release() { return std::exchange(menu_, nullptr); }

private:
    HMENU menu_;
};

// E_FAIL stands in when a failing call left no error code, so a failure never reads as success.
HRESULT LastError() {
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Appends one entry, recursing into pop-ups; a pop-up's new menu is destroyed by its OwnedMenu if
// any item or the final append fails. An entry with command 0 and no caption becomes a separator.
HRESULT Append(HMENU menu, const MenuEntry& entry) {
    std::wstring caption(entry.caption.begin(), entry.caption.end());
    BOOL done = FALSE;
    if (entry.IsPopup()) {
        OwnedMenu popup(CreatePopupMenu());
        if (!popup.Get())
            return LastError();
        for (const MenuEntry& item : entry.items)
            if (HRESULT hr = Append(popup.Get(), item); FAILED(hr))
                return hr;
        done = AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.Get()),
                           caption.c_str());
        if (done)
            popup.Release(); // the menu owns it now
    } else if (entry.command == 0 && entry.caption.empty()) {
        done = AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        done = AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.command), caption.c_str());
    }
    return done ? S_OK : LastError();
}

} // namespace

HandleMenuService::HandleMenuService(IKFPMenuRegistration* registration, HINSTANCE resources)
    : registration_(registration), resources_(resources) {
    registration_->AddRef();
}

HandleMenuService::~HandleMenuService() {
    registration_->Release();
}

Status HandleMenuService::RegisterMenu(const automation::PluginMenu& menu,
                                       std::u16string_view menuId) {
    GUID id{};
    std::wstring idText(menuId.begin(), menuId.end());
    if (FAILED(IIDFromString(idText.c_str(), &id)))
        return E_INVALIDARG;
    // A nonzero resource number takes precedence over the entry list.
    OwnedMenu loaded(menu.resource ? LoadMenuW(resources_, MAKEINTRESOURCEW(menu.resource))
                                   : BuildMenu(menu.bar));
    if (!loaded.Get())
        return LastError();
    // Extra entries go to the first pop-up; a menu without one fails with E_FAIL and is destroyed.
    if (!menu.appended.empty()) {
        HMENU first = GetSubMenu(loaded.Get(), 0);
        if (!first)
            return E_FAIL;
        for (const MenuEntry& item : menu.appended)
            if (HRESULT hr = Append(first, item); FAILED(hr))
                return hr;
    }
    // `tables` is local, so its image lists are destroyed when this block ends, while each
    // rendered bitmap stays with its record.
    if (menu.description != automation::PluginMenu::Description::None) {
        // The strips' image lists live as long as `tables`, the rendered bitmaps go with
        // the records.
        ModuleResources tables(resources_);
        HandleMenu handle(loaded.Get(), &tables);
        DescribeRegistered(handle, menu.description, menu.table, menu.secondTable, tables,
                           ScreenMeasure());
    }
    // The host owns the menu only on success; on failure OwnedMenu frees the records and the menu.
    HRESULT hr = registration_->RegisterMenu(resources_, loaded.Get(), id, 0);
    if (SUCCEEDED(hr))
        loaded.Release();
    return hr;
}

// The reference from QueryInterface is released right after the call, whatever Detach returns.
Status HandleMenuService::Detach() {
    IKFPMenuSet* set = nullptr;
    HRESULT hr = registration_->QueryInterface(IID_IKFPMenuSet, reinterpret_cast<void**>(&set));
    if (FAILED(hr))
        return hr;
    hr = set->Detach();
    set->Release();
    return hr;
}

IUnknown* HandleMenuService::MenuSet() const {
    IKFPMenuSet* set = nullptr;
    return SUCCEEDED(registration_->QueryInterface(IID_IKFPMenuSet, reinterpret_cast<void**>(&set)))
               ? set
               : nullptr;
}

} // namespace kf::model::ui
