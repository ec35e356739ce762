// Where the replacement window procedure of a hosted tool window sends each message: to the
// control's window only, to both (the control first), nowhere, or on to the tool's own
// procedure. The table is plain data so its rules are tested without windows; the Windows
// edge applies it.
#pragma once

#include <cstdint>

#include "kf/model/dockableview.h"
#include "kf/model/ui/editorsets.h"
#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// The window messages the tables name, by their numbers.
inline constexpr std::uint32_t kWmCommand = 0x0111;
inline constexpr std::uint32_t kWmInitMenuPopup = 0x0117;
inline constexpr std::uint32_t kWmTimer = 0x0113;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;

enum class Delivery { PassOn, ToControl, ToBoth, Swallow };

struct Route {
    Delivery delivery = Delivery::PassOn;
    // The message carries a pop-up about to open, which is trimmed first (TrimViewPopup for a
    // pane, TrimDiagramPopup for an editor's diagram).
    bool trimPopup = false;
    // The command the control gets in place of the message's own (0: the message as it is);
    // the high word of wParam is kept.
    std::int32_t command = 0;
    // The message is a timer the window must not keep running: the edge kills it.
    bool killTimer = false;

    friend bool operator==(const Route&, const Route&) = default;
};

// The route of a message to a dockable pane's tool window; a command is the low word of
// WM_COMMAND's wParam.
Route RouteViewMessage(DockableKind kind, std::uint32_t message, std::uint64_t wParam);

// Trims the pop-up of a WM_INITMENUPOPUP with that pane's rules; `lParam` as the message
// gives it (its low word is the pop-up's position in its parent).
void TrimViewPopup(DockableKind kind, Menu& popup, std::int64_t lParam);

// The two tool windows an editor hooks: the view frame it is handed and the diagram window,
// the frame's first child.
enum class EditorWindow { Frame, Diagram };

// The timer the tool's diagram window starts for itself; inside the IDE it only repaints what
// the IDE's frame already paints, so the editor stops it.
inline constexpr std::uint64_t kDiagramTimer = 0xE000;

// The route of a message to an editor's tool window. The frame sees accelerators (WM_COMMAND
// with high word 1) before the tool does; the diagram window sees the tool's context menus and
// the mouse, which the editor copies for its kind tools and the double click.
Route RouteEditorMessage(EditorKind kind, EditorWindow window, std::uint32_t message,
                         std::uint64_t wParam);

// What an editor's control does with a command that reaches its window.
enum class EditorAction {
    None,            // not the editor's: nothing done
    OpenPainter,     // the selected class's painter, problems reported
    FindInWorkspace, // the selected class's object in the workspace
    Rename,          // the selected object renamed
    KFCheckModel,
    CheckModel,
    Generate, // generation from the modelling view (painters checked first)
};
EditorAction EditorCommandAction(EditorKind kind, std::int32_t command);

} // namespace kf::model::ui
