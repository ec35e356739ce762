// Where the replacement window procedure of a hosted tool window sends each message: to the
// control's window only, to both (the control first), nowhere, or on to the tool's own
// procedure. The table is plain data so its rules are tested without windows; the Windows
// edge applies it.
#pragma once

#include <cstdint>

#include "kf/model/dockableview.h"
#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// The window messages the tables name, by their numbers.
inline constexpr std::uint32_t kWmCommand = 0x0111;
inline constexpr std::uint32_t kWmInitMenuPopup = 0x0117;

enum class Delivery { PassOn, ToControl, ToBoth, Swallow };

struct Route {
    Delivery delivery = Delivery::PassOn;
    // The message carries a pop-up about to open, which is trimmed first (TrimViewPopup).
    bool trimPopup = false;

    friend bool operator==(const Route&, const Route&) = default;
};

// The route of a message to a dockable pane's tool window; a command is the low word of
// WM_COMMAND's wParam.
Route RouteViewMessage(DockableKind kind, std::uint32_t message, std::uint64_t wParam);

// Trims the pop-up of a WM_INITMENUPOPUP with that pane's rules; `lParam` as the message
// gives it (its low word is the pop-up's position in its parent).
void TrimViewPopup(DockableKind kind, Menu& popup, std::int64_t lParam);

} // namespace kf::model::ui
