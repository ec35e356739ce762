#include "kf/model/ui/editorcommands.h"

#include "kf/automation/names.h"

namespace kf::model::ui {
namespace {

constexpr std::int32_t kToolNewModel = 50;
constexpr std::int32_t kToolCheckModel = 2601;
constexpr std::int32_t kEditorGenerate = 3007;
constexpr std::int32_t kPluginCheckModel = 30013;
constexpr std::int32_t kPluginCommand = 30012;
// Palette tools that only make sense at the model's top level, or only below it.
constexpr std::uint32_t kTopLevelTool = 3052;
constexpr std::uint32_t kPackageTool = 2723;
constexpr std::uint32_t kAlwaysTool = 3053;

constexpr std::uint32_t kSupported = 1;
constexpr std::uint32_t kSupportedEnabled = 3;
constexpr std::uint32_t kCurrent = 7;

enum class Role { None, Palette, KindTools, Toolbar, Menu };

// The IDE's places an editor's set uses (EditorMenuId).
constexpr int kPalette = 9;
constexpr int kKindTools = 10;
constexpr int kLanguageMenu = 6;
constexpr int kDatabaseMenu = 11;
constexpr int kDiagramToolbar = 12;
constexpr int kStandardToolbar = 13;
constexpr int kReportMenu = 14;
constexpr int kReportToolbar = 15;

// The role of a place of the IDE's for an editor kind: the physical model has a database menu
// where the object-oriented model has a language menu and the report's menu and toolbar.
Role RoleOf(EditorKind kind, int place) {
    const bool physical = kind == EditorKind::PhysicalModel;
    if (place == kPalette)
        return Role::Palette;
    if (place == kKindTools)
        return Role::KindTools;
    if (place == kDiagramToolbar || place == kStandardToolbar ||
        (!physical && place == kReportToolbar))
        return Role::Toolbar;
    if (place >= 1 && place <= 8 && !(physical && place == kLanguageMenu))
        return Role::Menu;
    if (place == (physical ? kDatabaseMenu : kReportMenu))
        return Role::Menu;
    return Role::None;
}

Role GroupRole(EditorKind kind, std::u16string_view group) {
    for (int place = 1; place <= 15; ++place)
        if (automation::EqualsNoCase(group, EditorMenuId(place)))
            return RoleOf(kind, place);
    return Role::None;
}

} // namespace

Status RunEditorAction(Service& service, EditorAction action) {
    switch (action) {
    case EditorAction::KFCheckModel:
        return service.KFCheckModel();
    case EditorAction::CheckModel:
        return service.CheckModel();
    case EditorAction::Generate:
        return service.GenerateFromModellingView();
    // From the selected class to its script object: its painter (problems reported) or its
    // place in the workspace; and the selected object's rename.
    case EditorAction::OpenPainter:
        return service.OpenSelectedPainter(true);
    case EditorAction::FindInWorkspace:
        return service.FindSelectedInWorkspace();
    case EditorAction::Rename:
        return service.RenameSelected();
    case EditorAction::None:
        break;
    }
    return automation::kFalse;
}

Status EditorCommandTarget::QueryStatus(std::u16string_view group,
                                        std::span<QueriedCommand> commands) const {
    const Role role = hosted_ ? GroupRole(kind_, group) : Role::None;
    if (role == Role::None)
        return kUnknownCommandGroup;
    const bool physical = kind_ == EditorKind::PhysicalModel;
    for (QueriedCommand& c : commands) {
        if ((role == Role::Palette || role == Role::KindTools) &&
            c.command == static_cast<std::uint32_t>(currentTool_)) {
            c.flags = kCurrent;
            continue;
        }
        switch (role) {
        case Role::Palette:
            if (physical)
                c.flags = kSupportedEnabled;
            else if (c.command == (topLevel_ ? kTopLevelTool : kPackageTool) ||
                     c.command == kAlwaysTool)
                c.flags = kSupported;
            else
                c.flags = kSupportedEnabled;
            break;
        case Role::KindTools:
            // The physical model accepts the group and leaves its commands alone.
            if (!physical)
                c.flags = topLevel_ ? kSupported : kSupportedEnabled;
            break;
        case Role::Toolbar:
        case Role::Menu:
            if (c.command <= 0xFFFF) {
                const auto entry = commands_.find(static_cast<std::uint16_t>(c.command));
                if (entry != commands_.end()) {
                    c.flags = entry->second.flags;
                    break;
                }
            }
            // The plug-in's own items on the tool's menus are always there to run.
            if (role == Role::Menu && !physical &&
                (c.command == kPluginCommand || c.command == kPluginCheckModel))
                c.flags = kSupportedEnabled;
            break;
        case Role::None:
            break;
        }
    }
    return automation::kOk;
}

Status EditorCommandTarget::Exec(std::u16string_view group, std::int32_t command,
                                 EditorActions& actions) {
    const Role role = hosted_ ? GroupRole(kind_, group) : Role::None;
    const bool physical = kind_ == EditorKind::PhysicalModel;
    switch (role) {
    case Role::None:
        return kUnknownCommandGroup;
    case Role::KindTools:
        if (physical)
            return automation::kOk;
        [[fallthrough]];
    case Role::Palette:
        if (physical)
            actions.RunToolCommand(command);
        else
            actions.SendToFrame(command);
        currentTool_ = command;
        return kUnknownCommandGroup;
    case Role::Toolbar:
    case Role::Menu:
        break;
    }
    if (physical)
        return actions.RunToolCommand(command);
    if (command == kToolCheckModel) {
        // The plug-in's check first, then the tool's own.
        const Status checked = actions.CheckModel();
        const Status ran = actions.RunToolCommand(command);
        return automation::Failed(checked) ? checked : ran;
    }
    if (role == Role::Toolbar && command == kToolNewModel)
        return actions.NewModel(kObjectModelClass);
    if (role == Role::Menu && command == kEditorGenerate)
        return actions.EditorCommand(command);
    if (role == Role::Menu && (command == kPluginCommand || command == kPluginCheckModel))
        return actions.InvokeCommand(command);
    return actions.RunToolCommand(command);
}

} // namespace kf::model::ui
