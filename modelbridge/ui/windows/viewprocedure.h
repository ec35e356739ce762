// The replacement procedure of a dockable pane's tool window: the pane's routing table
// applied to one message.
#pragma once

#include <windows.h>

#include "kf/model/dockableview.h"

namespace kf::model::ui {

// `control` is the window of the control hosting `window`; `previous` the tool's procedure.
LRESULT RouteDockableMessage(DockableKind kind, HWND control, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam, WNDPROC previous);

} // namespace kf::model::ui
