// What an editor does around the tool's own handling of the mouse in a diagram: a class drawn
// with a kind tool gets the defaults of its kind once the tool has made it, and a double click
// opens the painter of the class under it. The editor's window receives copies of the diagram
// window's mouse messages before the tool does (RouteEditorMessage), so it sees the button
// go down before the tool draws, and posts itself a follow-up on release that arrives after
// the tool has made the symbol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/model/service.h"
#include "kf/model/ui/editorsets.h"

namespace kf::model::ui {

// What the sequence asks of the editor; the model-editing operations stand behind it.
class KindToolActions {
public:
    virtual ~KindToolActions() = default;
    // Warns when the model already has an application; true when it warned, and the new
    // symbol then keeps what the tool gave it.
    virtual bool CheckSecondApplication() = 0;
    // Posts the editor's window a message that arrives after the tool's own handling.
    virtual void PostFollowUp() = 0;
    // Gives the object of the active diagram's last symbol the defaults of `kind`.
    virtual Status ApplyKindDefaults(std::u16string_view kind) = 0;
    // Opens the painter of the selected class, without reporting problems.
    virtual Status OpenPainter() = 0;
};

// The kind whose tool makes applications: only its drawing is checked first.
inline constexpr std::u16string_view kApplicationKind = u"application";

class KindToolSequence {
public:
    // The kind tools of the editor's set (which number stands for which kind).
    void SetKindTools(std::vector<KindTool> tools) { tools_ = std::move(tools); }

    // A mouse message copied to the editor, `currentTool` the palette's current tool.
    void Mouse(std::uint32_t message, std::int32_t currentTool, KindToolActions& actions);
    // The posted follow-up: the drawn symbol's object gets its kind's defaults unless the
    // check warned; a follow-up without a drawing does nothing (kFalse).
    Status FollowUp(KindToolActions& actions);

private:
    std::optional<std::u16string> KindOf(std::int32_t tool) const;

    std::vector<KindTool> tools_;
    std::optional<std::u16string> drawing_; // the kind being drawn since the button went down
    bool warned_ = false;
    bool posted_ = false;
};

} // namespace kf::model::ui
