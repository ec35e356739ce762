// The plug-in's menus in the IDE: the main and repository menus in the menu bar, and the
// context menus of the IDE's workspace items, each registered with a new host menu service
// and handed over to the host.
#include "kf/model/resources.h"
#include "kf/model/service.h"

namespace kf::model {

using automation::kFail;
using automation::kOk;
using automation::PluginMenu;

namespace {

// The library menu's extra command while TestCodeGen is set.
constexpr std::int32_t kTestCodeGenerationCommand = 30014;
constexpr std::u16string_view kTestCodeGenerationCaption = u"Test Code Generation";

struct Registration {
    PluginMenu menu;
    std::u16string_view menuId;
};

// Registers each menu with a new menu service and hands them over; a failure releases the
// service, which frees what it holds.
Status HandOver(PluginHost& host, std::span<const Registration> menus,
                std::unique_ptr<automation::HostMenuService>& set) {
    std::unique_ptr<automation::HostMenuService> service;
    if (const Status status = host.CreateMenuService(service); automation::Failed(status))
        return status;
    if (!service)
        return kFail;
    for (const auto& r : menus)
        if (const Status status = service->RegisterMenu(r.menu, r.menuId);
            automation::Failed(status))
            return status;
    if (const Status status = service->Detach(); automation::Failed(status))
        return status;
    set = std::move(service);
    return kOk;
}

} // namespace

Status Service::GetMainMenu(std::unique_ptr<automation::HostMenuService>& set) {
    if (const Status status = CheckActive(); automation::Failed(status))
        return status;
    Registration menus[] = {{MenuResource(kMainMenuResource), kMainMenuId},
                            {MenuResource(kRepositoryMenuResource), kRepositoryMenuId}};
    // Both sit in the IDE's menu bar: described with images.
    for (Registration& r : menus) {
        r.menu.description = PluginMenu::Description::TopLevel;
        r.menu.table = r.menu.resource;
    }
    return HandOver(host_, menus, set);
}

Status Service::GetContextMenu(std::u16string_view menuName,
                               std::unique_ptr<automation::HostMenuService>& set) {
    if (const Status status = CheckActive(); automation::Failed(status))
        return status;
    Registration menu;
    if (menuName == u"Target") {
        menu = {MenuResource(kTargetMenuResource), kTargetMenuId};
    } else if (menuName == u"Library") {
        menu = {MenuResource(kLibraryMenuResource), kLibraryMenuId};
        if (ReadDwordSetting(u"TestCodeGen") != 0 && !menu.menu.bar.empty()) {
            const automation::MenuEntry item{
                kTestCodeGenerationCommand, std::u16string(kTestCodeGenerationCaption), {}};
            menu.menu.appended.push_back(item);
            menu.menu.bar.front().items.push_back(item);
        }
    } else if (menuName == u"KFObject") {
        menu = {MenuResource(kObjectMenuResource), kObjectMenuId};
    } else {
        return kFail;
    }
    // A context menu: described with its shortcuts.
    menu.menu.description = PluginMenu::Description::Nested;
    menu.menu.table = menu.menu.resource;
    return HandOver(host_, std::span(&menu, 1), set);
}

} // namespace kf::model
