// What the IDE asks before it shows a menu: each command's state, and the tool's commands
// read afresh from its menu and toolbar descriptions.
#include "edge.h"
#include "kf/automation/names.h"
#include "kf/model/commandmap.h"
#include "kf/model/resources.h"
#include "kf/model/service.h"

namespace kf::model {

using automation::AutomationError;
using automation::Call;
using automation::Get;
using automation::kFail;
using automation::kOk;
using automation::kUnexpected;
using automation::Value;
using automation::ViewWindowState;

namespace {

// Identifiers compare as identifiers: letter case does not matter, nor braces around them.
std::u16string_view Unbraced(std::u16string_view id) {
    if (id.size() >= 2 && id.front() == u'{' && id.back() == u'}')
        return id.substr(1, id.size() - 2);
    return id;
}

bool SameId(std::u16string_view a, std::u16string_view b) {
    return automation::EqualsNoCase(Unbraced(a), Unbraced(b));
}

// The dockable view a view command toggles; 0 for other commands.
std::int32_t ViewOf(std::int32_t commandId) {
    switch (commandId) {
    case 30008:
        return 2100;
    case 30009:
        return 2102;
    case 30010:
        return 2101;
    default:
        return 0;
    }
}

} // namespace

Status Service::QueryCommandState(std::u16string_view menuId, std::int32_t commandId,
                                  std::uint8_t& state) {
    state = kStateDisabled;
    if (const Status active = CheckActive(); automation::Failed(active))
        return active;

    // A view command is checked while its view is shown.
    if (const std::int32_t view = ViewOf(commandId)) {
        ViewWindowState window = ViewWindowState::None;
        const Status status = host_.ViewWindow(view, window);
        state = window == ViewWindowState::Visible ? kStateChecked : kStateEnabled;
        return status;
    }
    // Opening the tool's workspace and the plug-in's options are always there.
    if (commandId == 30011 || commandId == 30012) {
        state = kStateEnabled;
        return kOk;
    }
    // A tool command: known and enabled; outside the main menu the tool must also show a
    // diagram for it to act on.
    if (commandId < 0 || commandId > 0xFFFF)
        return kOk;
    const auto entry = commands_.find(static_cast<std::uint16_t>(commandId));
    if (entry == commands_.end() || !(entry->second.flags & kCommandEnabled))
        return kOk;
    // The main menu's commands act on the tool as a whole; others need a diagram.
    if (SameId(menuId, kMainMenuId)) {
        state = kStateEnabled;
        return kOk;
    }
    return AtEdge(*this, [&] {
        if (!Get(application_, u"ActiveDiagram").IsEmpty())
            state = kStateEnabled;
        return kOk;
    });
}

Status Service::RebuildCommands() {
    if (const Status active = CheckActive(); automation::Failed(active))
        return active;
    Connect();
    if (!layoutAdapter_)
        return kFail;
    // All three descriptions first, so a failing read changes nothing.
    std::u16string descriptions[3];
    const Status read = AtEdge(*this, [&] {
        descriptions[0] = Call(layoutAdapter_, u"EnumerateToolbars", {Value(u"View")}).AsString();
        descriptions[1] =
            Call(layoutAdapter_, u"EnumerateMenus", {Value(u"&Repository")}).AsString();
        descriptions[2] = Call(layoutAdapter_, u"EnumerateMenus", {Value(u"&File")}).AsString();
        return kOk;
    });
    if (automation::Failed(read))
        return read;
    // A description that does not parse leaves the map as the others made it.
    for (const std::u16string& description : descriptions)
        RefreshCommandMap(commands_, description);
    return kOk;
}

} // namespace kf::model
