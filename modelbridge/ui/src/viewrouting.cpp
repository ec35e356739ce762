/*
 * Decides for each window message from the tool's dockable views and editor windows whether it is
 * swallowed, sent to the control, sent to both, or left to the default Route. Editor frames only
 * reroute keyboard accelerators, while diagrams of object-oriented editors also hand over clicks,
 * a timer and the plug-in's commands. EditorCommandAction turns commands that reach the control
 * into actions, and TrimViewPopup passes opening pop-ups to the trims module.
 */
#include "kf/model/ui/viewrouting.h"

#include "kf/model/ui/trims.h"

namespace kf::model::ui {

// Commands are matched on the low 16 bits of wParam, where a command message carries its id. Only
// the browser reroutes commands, and only these two.
Route RouteViewMessage(DockableKind kind, std::uint32_t message, std::uint64_t wParam) {
    // The tool's own procedure never sees a pop-up opening: it would put back what the trim
    // took out.
    if (message == kWmInitMenuPopup)
        return {Delivery::Swallow, true};
    if (message != kWmCommand || kind != DockableKind::Browser)
        return {};
    switch (static_cast<std::int32_t>(wParam & 0xFFFF)) {
    case kNewModelCommand:
        return {Delivery::ToControl, false};
    case kCheckModelCommand:
        return {Delivery::ToBoth, false};
    default:
        return {};
    }
}

namespace {

// The tool's commands an editor's windows treat specially.
constexpr std::int32_t kToolNewModel = 50;
constexpr std::int32_t kToolOpenModel = 51;
constexpr std::int32_t kToolCloseAll = 2604;
constexpr std::int32_t kToolGenerate = 3002;
constexpr std::int32_t kToolGenerateOptions = 3003;
constexpr std::int32_t kEditorGenerate = 3007;
constexpr std::int32_t kToolCheckModel = 2601;
constexpr std::int32_t kFindInWorkspace = 30000;
constexpr std::int32_t kOpenPainter = 30001;
constexpr std::int32_t kKFCheckModel = 30013;
constexpr std::int32_t kRename = 60999;

// Only these two kinds get the full diagram routing and the plug-in's editor actions.
bool IsObjectOriented(EditorKind kind) {
    return kind == EditorKind::ObjectDiagram || kind == EditorKind::ObjectReport;
}

// A command message's high word is 1 when it comes from an accelerator and 0 when it comes from a
// menu.
Route RouteFrameMessage(EditorKind kind, std::uint32_t message, std::uint64_t wParam) {
    // Only accelerators: the same numbers from the tool's own menus are the tool's to run.
    if (message != kWmCommand || ((wParam >> 16) & 0xFFFF) != 1)
        return {};
    switch (static_cast<std::int32_t>(wParam & 0xFFFF)) {
    // Files are the IDE's: its own New, Open and Close All stand for these.
    case kToolNewModel:
    case kToolOpenModel:
    case kToolCloseAll:
        return {Delivery::Swallow};
    case kToolGenerateOptions:
        // Generation options are swallowed only in object-oriented editors; elsewhere the tool
        // keeps them.
        return IsObjectOriented(kind) ? Route{Delivery::Swallow} : Route{};
    case kToolGenerate:
        // The route carries kEditorGenerate, which EditorCommandAction maps to Generate.
        return IsObjectOriented(kind) ? Route{Delivery::ToControl, false, kEditorGenerate}
                                      : Route{};
    default:
        return {};
    }
}

Route RouteDiagramMessage(EditorKind kind, std::uint32_t message, std::uint64_t wParam) {
    const auto command = static_cast<std::int32_t>(wParam & 0xFFFF);
    // Other editor kinds hand over only the rename command and right-button presses.
    if (!IsObjectOriented(kind)) {
        if (message == kWmCommand && command == kRename)
            return {Delivery::ToControl};
        if (message == kWmRButtonDown)
            return {Delivery::ToBoth};
        return {};
    }
    switch (message) {
    case kWmCommand:
        switch (command) {
        case kFindInWorkspace:
        case kOpenPainter:
        case kKFCheckModel:
        case kRename:
            return {Delivery::ToControl};
        case kToolCheckModel:
            return {Delivery::ToBoth};
        default:
            return {};
        }
    case kWmTimer:
        // The whole wParam is the timer id here. Only kDiagramTimer is swallowed, with the route's
        // last field set.
        return wParam == kDiagramTimer ? Route{Delivery::Swallow, false, 0, true} : Route{};
    case kWmInitMenuPopup:
        return {Delivery::Swallow, true};
    // Clicks go to both handlers, so the tool still sees them.
    case kWmLButtonDown:
    case kWmLButtonUp:
    case kWmLButtonDblClk:
    case kWmRButtonDown:
        return {Delivery::ToBoth};
    default:
        return {};
    }
}

} // namespace

Route RouteEditorMessage(EditorKind kind, EditorWindow window, std::uint32_t message,
                         std::uint64_t wParam) {
    return window == EditorWindow::Frame ? RouteFrameMessage(kind, message, wParam)
                                         : RouteDiagramMessage(kind, message, wParam);
}

// Rename is answered for every editor kind, the other actions only for object-oriented ones. The
// tool's check and the plug-in's check stay separate actions.
EditorAction EditorCommandAction(EditorKind kind, std::int32_t command) {
    if (command == kRename)
        return EditorAction::Rename;
    if (!IsObjectOriented(kind))
        return EditorAction::None;
    switch (command) {
    case kOpenPainter:
        return EditorAction::OpenPainter;
    case kFindInWorkspace:
        return EditorAction::FindInWorkspace;
    case kKFCheckModel:
        return EditorAction::KFCheckModel;
    case kToolCheckModel:
        return EditorAction::CheckModel;
    case kEditorGenerate:
        return EditorAction::Generate;
    default:
        return EditorAction::None;
    }
}

// The low word of lParam is the pop-up's position in its parent menu, as a pop-up opening message
// carries it.
void TrimViewPopup(DockableKind kind, Menu& popup, std::int64_t lParam) {
    switch (kind) {
    case DockableKind::Browser:
        TrimBrowserPopup(popup, static_cast<int>(lParam & 0xFFFF));
        return;
    case DockableKind::Output:
        TrimOutputPopup(popup);
        return;
    case DockableKind::ResultList:
        TrimResultListPopup(popup);
        return;
    }
}

} // namespace kf::model::ui
