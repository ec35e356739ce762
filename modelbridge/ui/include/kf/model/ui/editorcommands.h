// The IDE asks an editor for the states of the commands on its menus and toolbars, and runs
// them, naming the group as the menu id the menu or toolbar was registered under. The rules
// are here, over the editor's own command map; what running a command does with windows, the
// tool and the service is the control's (EditorActions), so the rules are tested without them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kf/model/service.h"
#include "kf/model/ui/editorsets.h"
#include "kf/model/ui/viewrouting.h"

namespace kf::model::ui {

// The standard answer for a group the target does not know.
inline constexpr Status kUnknownCommandGroup = static_cast<Status>(0x80040104u);

// The tool's object-oriented model class, which New Model creates from the editor's toolbar.
inline constexpr std::int32_t kObjectModelClass = 0x18112060;

// The tool the palette starts with (the pointer).
inline constexpr std::int32_t kInitialTool = 2700;

// One command of a QueryStatus: its number and the state flags the IDE gets (1 supported,
// 2 enabled, 4 latched); flags the rules do not set stay as the IDE gave them.
struct QueriedCommand {
    std::uint32_t command = 0;
    std::uint32_t flags = 0;
};

// What running a command does outside the rules.
class EditorActions {
public:
    virtual ~EditorActions() = default;
    // The command sent to the hosted view frame as WM_COMMAND (a palette or kind tool).
    virtual Status SendToFrame(std::int32_t command) = 0;
    // The tool's command, by its dynamic id in the editor's command map.
    virtual Status RunToolCommand(std::int32_t command) = 0;
    virtual Status NewModel(std::int32_t modelClass) = 0;
    virtual Status CheckModel() = 0;
    // A command the editor's window handles itself (generation, 3007).
    virtual Status EditorCommand(std::int32_t command) = 0;
    // The plug-in service's command, with no location.
    virtual Status InvokeCommand(std::int32_t command) = 0;
};

// Runs what a command that reached an editor's window stands for (EditorCommandAction); a
// command that is not the editor's answers kFalse.
Status RunEditorAction(Service& service, EditorAction action);

class EditorCommandTarget {
public:
    explicit EditorCommandTarget(EditorKind kind) : kind_(kind) {}

    // Whether a view is hosted, and whether it is a diagram at the model's top level.
    void SetHosted(bool hosted, bool topLevel) {
        hosted_ = hosted;
        topLevel_ = topLevel;
    }
    void SetKind(EditorKind kind) { kind_ = kind; }
    std::int32_t CurrentTool() const { return currentTool_; }
    // The editor's command map, which the editor refreshes from the tool's descriptions.
    CommandMap& Commands() { return commands_; }

    // kUnknownCommandGroup for a group that is not the editor's or while nothing is hosted.
    Status QueryStatus(std::u16string_view group, std::span<QueriedCommand> commands) const;
    // A palette or kind-tool command becomes the current tool; the IDE is then told the group
    // is unknown, so it does not run the command a second time by itself.
    Status Exec(std::u16string_view group, std::int32_t command, EditorActions& actions);

private:
    EditorKind kind_;
    bool hosted_ = false;
    bool topLevel_ = false;
    std::int32_t currentTool_ = kInitialTool;
    CommandMap commands_;
};

} // namespace kf::model::ui
