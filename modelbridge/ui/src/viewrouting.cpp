#include "kf/model/ui/viewrouting.h"

#include "kf/model/ui/trims.h"

namespace kf::model::ui {

Route RouteViewMessage(DockableKind kind, std::uint32_t message, std::uint64_t wParam) {
    // The tool's own procedure never sees a pop-up opening: it would put back what the trim
    // took out.
    if (message == kWmInitMenuPopup)
        return {Delivery::Swallow, true};
    if (message != kWmCommand || kind != DockableKind::Browser)
        return {};
    switch (static_cast<std::int32_t>(wParam & 0xFFFF)) {
    case kNewModelCommand:
        return {Delivery::ToControl, false};
    case kCheckModelCommand:
        return {Delivery::ToBoth, false};
    default:
        return {};
    }
}

void TrimViewPopup(DockableKind kind, Menu& popup, std::int64_t lParam) {
    switch (kind) {
    case DockableKind::Browser:
        TrimBrowserPopup(popup, static_cast<int>(lParam & 0xFFFF));
        return;
    case DockableKind::Output:
        TrimOutputPopup(popup);
        return;
    case DockableKind::ResultList:
        TrimResultListPopup(popup);
        return;
    }
}

} // namespace kf::model::ui
