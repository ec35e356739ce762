#include "viewprocedure.h"

#include "handlemenu.h"
#include "kf/model/ui/trims.h"

namespace kf::model::ui {

LRESULT RouteDockableMessage(DockableKind kind, HWND control, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    const Route route = RouteViewMessage(kind, message, wParam);
    if (route.trimPopup) {
        if (const auto popup = reinterpret_cast<HMENU>(wParam); popup && IsMenu(popup)) {
            HandleMenu menu(popup, nullptr);
            TrimViewPopup(kind, menu, lParam);
        }
    }
    switch (route.delivery) {
    case Delivery::ToControl:
        if (control)
            SendMessageW(control, message, wParam, lParam);
        return 0;
    case Delivery::ToBoth:
        if (control)
            SendMessageW(control, message, wParam, lParam);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    case Delivery::Swallow:
        return 0;
    case Delivery::PassOn:
        break;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

LRESULT RouteEditorWindowMessage(EditorKind kind, EditorWindow which, HWND control, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    const Route route = RouteEditorMessage(kind, which, message, wParam);
    if (route.trimPopup) {
        if (const auto popup = reinterpret_cast<HMENU>(wParam); popup && IsMenu(popup)) {
            HandleMenu menu(popup, nullptr);
            TrimDiagramPopup(menu);
        }
    }
    if (route.killTimer)
        KillTimer(window, static_cast<UINT_PTR>(wParam));
    // A command the editor gets under another number keeps the high word (its source).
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

} // namespace kf::model::ui
