// The replacement procedures of the tool windows the controls host: the routing table of a
// dockable pane or of an editor applied to one message.
#pragma once

#include <windows.h>

#include "kf/model/dockableview.h"
#include "kf/model/ui/viewrouting.h"

namespace kf::model::ui {

// `control` is the window of the control hosting `window`; `previous` the tool's procedure.
LRESULT RouteDockableMessage(DockableKind kind, HWND control, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam, WNDPROC previous);

// The same for an editor's view frame or diagram window; `control` is the editor's window.
LRESULT RouteEditorWindowMessage(EditorKind kind, EditorWindow which, HWND control, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous);

} // namespace kf::model::ui
