#include "kf/model/ui/kindtools.h"

#include "kf/automation/names.h"
#include "kf/model/ui/viewrouting.h"

namespace kf::model::ui {

std::optional<std::u16string> KindToolSequence::KindOf(std::int32_t tool) const {
    for (const KindTool& t : tools_)
        if (t.command != 0 && t.command == tool)
            return t.kind;
    return std::nullopt;
}

void KindToolSequence::Mouse(std::uint32_t message, std::int32_t currentTool,
                             KindToolActions& actions) {
    switch (message) {
    case kWmLButtonDown:
        drawing_ = KindOf(currentTool);
        posted_ = false;
        warned_ = drawing_ && automation::EqualsNoCase(*drawing_, kApplicationKind) &&
                  actions.CheckSecondApplication();
        return;
    case kWmLButtonUp:
        // Once per drawing: the tool makes the symbol on this release.
        if (drawing_ && !posted_) {
            posted_ = true;
            actions.PostFollowUp();
        }
        return;
    case kWmLButtonDblClk:
        // With a kind tool the double click draws; with the others it opens the class.
        if (!KindOf(currentTool))
            actions.OpenPainter();
        return;
    default:
        return;
    }
}

Status KindToolSequence::FollowUp(KindToolActions& actions) {
    const std::optional<std::u16string> kind = std::move(drawing_);
    const bool due = posted_ && !warned_;
    drawing_.reset();
    posted_ = false;
    warned_ = false;
    if (!kind || !due)
        return automation::kFalse;
    return actions.ApplyKindDefaults(*kind);
}

} // namespace kf::model::ui
