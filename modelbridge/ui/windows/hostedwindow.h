// The plug-in's window procedure over the tool's windows a control hosts. Each hooked window
// keeps its own previous procedure (a window property beside PROP_KFPWND), so windows of one
// kind need not share one, and unhooking gives every window back what it had.
#pragma once

#include <windows.h>

namespace kf::model::ui {

// The property every hooked window carries: the control that hosts it.
inline constexpr wchar_t kHostProperty[] = L"PROP_KFPWND";

// What the procedure asks of the control that hosts a window.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Handles one message of a hooked window; `previous` is that window's own procedure.
    virtual LRESULT HostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  WNDPROC previous) = 0;
};

// Hooks the window for `host`; false when there is no such window or it is hooked already.
bool HookWindow(HWND window, WindowHost& host);
// Unhooks the window if `host` hooked it: its previous procedure is put back and the
// properties go. When another procedure was installed over ours since, putting ours back
// would cut that one out, so ours stays and only passes messages on from then on.
void UnhookWindow(HWND window, const WindowHost& host);
// The control hosting the window, or null.
WindowHost* HostOf(HWND window);
// Whether the window still runs through our procedure (hooked, or left passing on).
bool IsSubclassed(HWND window);

} // namespace kf::model::ui
