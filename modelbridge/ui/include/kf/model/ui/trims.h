// The modelling tool's own pop-up menus inside its embedded windows, trimmed to what the IDE
// offers before they open. A pop-up is recognised by its first item; captions compare exactly.
// The window procedures call these over the pop-up's handle.
#pragma once

#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// The browser's pop-ups; `indexInParent` is the pop-up's position in its parent menu.
void TrimBrowserPopup(Menu& popup, int indexInParent);

// The object-oriented model's diagram window: "&Edit" (object menu), "&New Diagram" (package
// menu) and "Class Diagram" pop-ups; others are left alone.
void TrimDiagramPopup(Menu& popup);

// The output window's pop-up (first item 110).
void TrimOutputPopup(Menu& popup);

// The result list's pop-up (first item 1006).
void TrimResultListPopup(Menu& popup);

} // namespace kf::model::ui
