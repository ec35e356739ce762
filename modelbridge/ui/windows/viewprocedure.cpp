#include "viewprocedure.h"

#include <functional>

#include "handlemenu.h"
#include "kf/model/ui/trims.h"

namespace kf::model::ui {
namespace {

// Applies a route: the pop-up trimmed by `trim` first, the timer stopped, then the message
// sent to the control (under the route's command, when it names one) and or passed on.
LRESULT Deliver(const Route& route, const std::function<void(Menu&)>& trim, HWND control,
                HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    if (route.trimPopup) {
        if (const auto popup = reinterpret_cast<HMENU>(wParam); popup && IsMenu(popup)) {
            HandleMenu menu(popup, nullptr);
            trim(menu);
        }
    }
    if (route.killTimer)
        KillTimer(window, static_cast<UINT_PTR>(wParam));
    // A command the control gets under another number keeps the high word (its source).
    const WPARAM sent =
        route.command != 0 ? (wParam & ~WPARAM(0xFFFF)) | WPARAM(route.command & 0xFFFF) : wParam;
    switch (route.delivery) {
    case Delivery::ToControl:
        if (control && IsWindow(control))
            SendMessageW(control, message, sent, lParam);
        return 0;
    case Delivery::ToBoth:
        if (control && IsWindow(control))
            SendMessageW(control, message, sent, lParam);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    case Delivery::Swallow:
        return 0;
    case Delivery::PassOn:
        break;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

} // namespace

LRESULT RouteDockableMessage(DockableKind kind, HWND control, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    return Deliver(
        RouteViewMessage(kind, message, wParam),
        [&](Menu& popup) { TrimViewPopup(kind, popup, lParam); }, control, window, message, wParam,
        lParam, previous);
}

LRESULT RouteEditorWindowMessage(EditorKind kind, EditorWindow which, HWND control, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    return Deliver(
        RouteEditorMessage(kind, which, message, wParam),
        [](Menu& popup) { TrimDiagramPopup(popup); }, control, window, message, wParam, lParam,
        previous);
}

} // namespace kf::model::ui
