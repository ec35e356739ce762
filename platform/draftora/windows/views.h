// The Windows edge of the tool's dockable views: view objects with real windows.
#pragma once

#include <windows.h>

#include "kf/draftora/tool.h"

namespace kf::draftora {

// draftora.dll's module handle.
HMODULE Module();

// From now on the tool's views are objects with windows (views.cpp).
void GiveViewsWindows(Tool& tool);
// From now on the diagrams and reports the tool shows are objects with windows
// (diagramviews.cpp).
void GiveDiagramsWindows(Tool& tool);

} // namespace kf::draftora
