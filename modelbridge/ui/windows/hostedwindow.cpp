/*
 * Subclasses a window so that a WindowHost sees its messages. The previous window procedure is
 * kept in one window property and the host pointer in another. HostedWindowProc hands each message
 * to the host together with that previous procedure. Unhooking under a later subclass removes only
 * the host property, so the window keeps passing messages on until it is hooked again or
 * destroyed. WM_NCDESTROY removes both properties.
 */
#include "hostedwindow.h"

namespace kf::model::ui {
namespace {

constexpr wchar_t kPreviousProperty[] = L"KFP_PREVIOUS_WNDPROC";

WNDPROC Previous(HWND window) {
    return reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProperty));
}

LRESULT CALLBACK HostedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = Previous(window);
    if (!previous) // cannot happen while the property stands; never leave a message unanswered
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window goes: its own procedure back, no property left behind.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == HostedWindowProc)
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kHostProperty);
        RemovePropW(window, kPreviousProperty);
        // The previous procedure still receives WM_NCDESTROY, so its own cleanup runs.
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    // Without a host, as UnhookWindow leaves a window that another subclass has wrapped, messages
    // go straight to the previous procedure.
    if (WindowHost* host = HostOf(window))
        return host->HostedMessage(window, message, wParam, lParam, previous);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

} // namespace

// Refuses a window that already has a host. Example: hook, another subclass wraps the window,
// unhook: our procedure stays and only the host goes; a later hook finds the previous-procedure
// property and just sets the host.
bool HookWindow(HWND window, WindowHost& host) {
    if (!window || !IsWindow(window) || GetPropW(window, kHostProperty))
        return false;
    // A window left passing on by an earlier control is taken up again as it stands.
    if (!Previous(window)) {
        const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        if (!previous || !SetPropW(window, kPreviousProperty, reinterpret_cast<HANDLE>(previous)))
            return false;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostedWindowProc));
    }
    // If the host cannot be recorded, the hook is undone so the window is left as before.
    if (!SetPropW(window, kHostProperty, reinterpret_cast<HANDLE>(&host))) {
        UnhookWindow(window, host);
        return false;
    }
    return true;
}

void UnhookWindow(HWND window, const WindowHost& host) {
    if (!window || !IsWindow(window))
        return;
    const HANDLE owner = GetPropW(window, kHostProperty);
    // A missing host property does not stop the restore, so a window hooked without one is still
    // returned to its procedure.
    if (owner && owner != reinterpret_cast<HANDLE>(const_cast<WindowHost*>(&host)))
        return; // another control's window now
    RemovePropW(window, kHostProperty);
    const WNDPROC previous = Previous(window);
    // The procedure is restored only while ours is the outermost; otherwise a later subclass would
    // be cut out, so the previous-procedure property stays for HostedWindowProc.
    if (previous &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == HostedWindowProc) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kPreviousProperty);
    }
}

WindowHost* HostOf(HWND window) {
    return reinterpret_cast<WindowHost*>(GetPropW(window, kHostProperty));
}

bool IsSubclassed(HWND window) {
    return Previous(window) != nullptr;
}

} // namespace kf::model::ui
