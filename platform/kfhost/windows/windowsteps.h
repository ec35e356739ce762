// The window steps of a scenario on the host's frame (windowsteps.cpp).
#pragma once

#include <windows.h>

#include "kf/kfhost/runner.h"

namespace kf::kfhost {

// Plays a `windows`, `send`, `post`, `popup`, `screenshot` or `loop` step; always true (this host
// has windows), a failure in `result`.
bool PlayWindowStep(const Step& step, HostSide::WindowResult& result);

} // namespace kf::kfhost
