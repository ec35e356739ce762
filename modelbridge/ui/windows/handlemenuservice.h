// The host's menu service over menu handles: each registered menu loaded from the plug-in's
// module (or built from its entries), described over its handle and given to the host's
// menu registration; the set handed over with Detach. The plug-in's host edge makes one per
// CreateMenuService; the menus benchmark makes one over the host's service the same way.
#pragma once

#include <windows.h>

#include "KFGenericPlugin.h"
#include "kf/automation/hostcontract.h"

namespace kf::model::ui {

class HandleMenuService final : public automation::HostMenuService {
public:
    // Holds a reference on `registration`; menu resources, strips and tables come from
    // `resources`.
    HandleMenuService(IKFPMenuRegistration* registration, HINSTANCE resources);
    ~HandleMenuService() override;
    HandleMenuService(const HandleMenuService&) = delete;
    HandleMenuService& operator=(const HandleMenuService&) = delete;

    // The host owns a registered menu from then on; one that it refused is freed.
    automation::Status RegisterMenu(const automation::PluginMenu& menu,
                                    std::u16string_view menuId) override;
    // The menu set's third operation.
    automation::Status Detach() override;
    // The registration's menu set interface, with a reference for the caller; null without.
    IUnknown* MenuSet() const;

private:
    IKFPMenuRegistration* registration_;
    HINSTANCE resources_;
};

} // namespace kf::model::ui
