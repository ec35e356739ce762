// The host menu service: the plug-in's menu resources loaded from its module, the items the
// plug-in adds appended to their first pop-up, registered under the IDE's menu ids and handed
// over through the menu set.
#include <string>
#include <utility>

#include "comedge.h"
#include "comptr.h"
#include "handlemenu.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::MenuEntry;
using automation::Status;

namespace {

// A menu handle destroyed unless handed to the host.
class OwnedMenu {
public:
    explicit OwnedMenu(HMENU menu) : menu_(menu) {}
    ~OwnedMenu() {
        if (menu_) {
            ui::FreeRecords(menu_);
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

HRESULT LastError() {
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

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

class MenuService final : public automation::HostMenuService {
public:
    MenuService(ComPtr<IKFPMenuRegistration> registration, HINSTANCE resources)
        : registration_(std::move(registration)), resources_(resources) {}

    // The menu service owns a registered menu from then on; one that it refused is freed.
    Status RegisterMenu(const automation::PluginMenu& menu, std::u16string_view menuId) override {
        GUID id{};
        std::wstring idText(menuId.begin(), menuId.end());
        if (FAILED(IIDFromString(idText.c_str(), &id)))
            return E_INVALIDARG;
        OwnedMenu loaded(menu.resource ? LoadMenuW(resources_, MAKEINTRESOURCEW(menu.resource))
                                       : ui::BuildMenu(menu.bar));
        if (!loaded.Get())
            return LastError();
        if (!menu.appended.empty()) {
            HMENU first = GetSubMenu(loaded.Get(), 0);
            if (!first)
                return E_FAIL;
            for (const MenuEntry& item : menu.appended)
                if (HRESULT hr = Append(first, item); FAILED(hr))
                    return hr;
        }
        if (menu.description != automation::PluginMenu::Description::None) {
            // The strips' image lists live as long as `tables`, the rendered bitmaps go with
            // the records.
            ui::ModuleResources tables(resources_);
            ui::HandleMenu handle(loaded.Get(), &tables);
            ui::DescribeRegistered(handle, menu.description, menu.table, menu.secondTable, tables,
                                   ui::ScreenMeasure());
        }
        HRESULT hr = registration_->RegisterMenu(resources_, loaded.Get(), id, 0);
        if (SUCCEEDED(hr))
            loaded.Release();
        return hr;
    }

    // The menu set's third operation.
    Status Detach() override {
        ComPtr<IKFPMenuSet> set;
        HRESULT hr = registration_.As(IID_IKFPMenuSet, set);
        return FAILED(hr) ? hr : set->Detach();
    }

    IUnknown* MenuSet() const {
        ComPtr<IKFPMenuSet> set;
        return SUCCEEDED(registration_.As(IID_IKFPMenuSet, set)) ? set.Detach() : nullptr;
    }

private:
    ComPtr<IKFPMenuRegistration> registration_;
    HINSTANCE resources_;
};

} // namespace

Status ComPluginHost::CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) {
    service.reset();
    ComPtr<IKFPMenuRegistration> registration;
    HRESULT hr = CoCreateInstance(CLSID_KFPMenuService, nullptr, CLSCTX_ALL,
                                  IID_IKFPMenuRegistration, registration.PutVoid());
    if (FAILED(hr))
        return hr;
    service = std::make_unique<MenuService>(std::move(registration), resources_);
    return S_OK;
}

IUnknown* MenuSetOf(automation::HostMenuService* service) {
    auto* ours = dynamic_cast<MenuService*>(service);
    return ours ? ours->MenuSet() : nullptr;
}

} // namespace kf::model
