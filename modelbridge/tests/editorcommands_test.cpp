// The editors' command target: which groups are theirs, the states they answer and what
// running a command does, over a recording stand-in of the control's actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kf/model/ui/editorcommands.h"

namespace kf::model::ui {
namespace {

using automation::kFail;
using automation::kOk;

class RecordingActions final : public EditorActions {
public:
    std::vector<std::string> done;
    Status toolResult = kOk;

    Status SendToFrame(std::int32_t c) override { return Add("frame " + std::to_string(c)); }
    Status RunToolCommand(std::int32_t c) override {
        Add("tool " + std::to_string(c));
        return toolResult;
    }
    Status NewModel(std::int32_t c) override { return Add("new model " + std::to_string(c)); }
    Status CheckModel() override { return Add("check model"); }
    Status EditorCommand(std::int32_t c) override { return Add("editor " + std::to_string(c)); }
    Status InvokeCommand(std::int32_t c) override { return Add("invoke " + std::to_string(c)); }

private:
    Status Add(std::string line) {
        done.push_back(std::move(line));
        return kOk;
    }
};

// A hosted target of the given kind whose command map holds 2601 with flags 3, 110 with 1 and
// 30013 with 1; these are "the map's flags" the cases refer to.
EditorCommandTarget Hosted(EditorKind kind, bool topLevel) {
    EditorCommandTarget target(kind);
    target.SetHosted(true, topLevel);
    target.Commands()[2601] = {u"check", 3};
    target.Commands()[110] = {u"copy", 1};
    target.Commands()[30013] = {u"ours", 1};
    return target;
}

// Queries one command in the place's group, starting its flags at given (0x80 by default), and
// expects kOk. It returns the flags the target left, so getting 0x80 back means the target did not
// touch them.
std::uint32_t StateOf(const EditorCommandTarget& target, int place, std::uint32_t command,
                      std::uint32_t given = 0x80) {
    QueriedCommand c{command, given};
    EXPECT_EQ(target.QueryStatus(EditorMenuId(place), {&c, 1}), kOk) << place << " " << command;
    return c.flags;
}

// In the palette (place 9), a fresh target answers 7 for 2700. Which of 3052 and 2723 answers 3
// and which 1 depends on the top-level flag. The kind tool 31002 answers 1 at top level and 3
// otherwise. In place 8, unmapped 30012 answers 3, while 30013 takes 1 from the map.
TEST(EditorCommandTarget, ObjectModelStates) {
    const struct {
        bool topLevel;
        int place;
        std::uint32_t command;
        std::uint32_t flags;
    } cases[] = {
        // Palette: the pointer is current at first; the top-level and package-only tools.
        {true, 9, 2700, 7},
        {true, 9, 3052, 1},
        {true, 9, 2723, 3},
        {false, 9, 3052, 3},
        {false, 9, 2723, 1},
        {false, 9, 3053, 1},
        {true, 9, 3001, 3},
        // Kind tools by the same test.
        {true, 10, 31002, 1},
        {false, 10, 31002, 3},
        {true, 10, 2700, 7},
        // Toolbars and menus take the map's flags; what it lacks stays as the IDE gave it.
        {true, 13, 2601, 3},
        {true, 12, 110, 1},
        {true, 15, 999, 0x80},
        {true, 2, 110, 1},
        {true, 14, 999, 0x80},
        // The plug-in's own menu items: the map's entry when there is one, else there to run.
        {true, 8, 30012, 3},
        {true, 8, 30013, 1},
        {true, 13, 30012, 0x80},
    };
    for (const auto& c : cases) {
        // A fresh target for each case, so the current tool is always the initial one.
        const EditorCommandTarget target = Hosted(EditorKind::ObjectDiagram, c.topLevel);
        EXPECT_EQ(StateOf(target, c.place, c.command), c.flags)
            << c.topLevel << " " << c.place << " " << c.command;
    }
}

// Palette and kind tools go to the frame but answer kUnknownCommandGroup. 2601 runs the plug-in's
// model check before the tool's command. 3007 goes to the editor from place 4 but to the tool from
// place 13. Place 8 invokes the plug-in's items, and 50 in place 13 becomes a new model.
TEST(EditorCommandTarget, ObjectModelExec) {
    const struct {
        int place;
        std::int32_t command;
        Status status;
        std::vector<std::string> done;
    } cases[] = {
        {9, 3001, kUnknownCommandGroup, {"frame 3001"}},
        {10, 31002, kUnknownCommandGroup, {"frame 31002"}},
        {13, 50, kOk, {"new model " + std::to_string(0x18112060)}},
        {2, 50, kOk, {"tool 50"}},
        {13, 2601, kOk, {"check model", "tool 2601"}},
        {5, 2601, kOk, {"check model", "tool 2601"}},
        {4, 3007, kOk, {"editor 3007"}},
        {13, 3007, kOk, {"tool 3007"}},
        {8, 30012, kOk, {"invoke 30012"}},
        {8, 30013, kOk, {"invoke 30013"}},
        {12, 30013, kOk, {"tool 30013"}},
        {15, 110, kOk, {"tool 110"}},
    };
    for (const auto& c : cases) {
        EditorCommandTarget target = Hosted(EditorKind::ObjectDiagram, true);
        RecordingActions actions;
        EXPECT_EQ(target.Exec(EditorMenuId(c.place), c.command, actions), c.status)
            << c.place << " " << c.command;
        EXPECT_EQ(actions.done, c.done) << c.place << " " << c.command;
    }

    // A palette or kind tool run becomes the current one.
    EditorCommandTarget target = Hosted(EditorKind::ObjectReport, false);
    RecordingActions actions;
    // A report editor that is not top-level: running kind tool 31004 makes it current, so it
    // answers 7 and the pointer 2700 drops to 3.
    target.Exec(EditorMenuId(10), 31004, actions);
    EXPECT_EQ(target.CurrentTool(), 31004);
    EXPECT_EQ(StateOf(target, 10, 31004), 7u);
    EXPECT_EQ(StateOf(target, 9, 2700), 3u);

    // The tool's check failing is what the IDE hears, after the plug-in's check ran.
    actions.toolResult = kFail;
    // Exec returns the tool's kFail even though CheckModel, run first, returned kOk.
    EXPECT_EQ(target.Exec(EditorMenuId(13), 2601, actions), kFail);
}

// In a physical model, every command Exec runs goes to RunToolCommand, including 50 and 2601, with
// no new model and no check.
TEST(EditorCommandTarget, PhysicalModelRoutesEverythingToTheTool) {
    EditorCommandTarget target = Hosted(EditorKind::PhysicalModel, true);
    EXPECT_EQ(StateOf(target, 9, 2700), 7u);
    EXPECT_EQ(StateOf(target, 9, 3052), 3u);
    EXPECT_EQ(StateOf(target, 10, 31002), 0x80u);
    EXPECT_EQ(StateOf(target, 11, 110), 1u);
    EXPECT_EQ(StateOf(target, 2, 30012), 0x80u);

    // The palette tool 3001 answers kUnknownCommandGroup and becomes current. The kind tool 31002
    // returns kOk but runs nothing and leaves 3001 current, as the recorded list shows.
    RecordingActions actions;
    EXPECT_EQ(target.Exec(EditorMenuId(9), 3001, actions), kUnknownCommandGroup);
    EXPECT_EQ(target.CurrentTool(), 3001);
    EXPECT_EQ(target.Exec(EditorMenuId(10), 31002, actions), kOk);
    EXPECT_EQ(target.CurrentTool(), 3001);
    EXPECT_EQ(target.Exec(EditorMenuId(13), 50, actions), kOk);
    EXPECT_EQ(target.Exec(EditorMenuId(4), 2601, actions), kOk);
    EXPECT_EQ(target.Exec(EditorMenuId(11), 3007, actions), kOk);
    EXPECT_EQ(actions.done,
              (std::vector<std::string>{"tool 3001", "tool 50", "tool 2601", "tool 3007"}));
}

// In every case, both QueryStatus and Exec answer kUnknownCommandGroup, the flags stay 0x80, no
// action runs, and the current tool stays kInitialTool. The cases are a foreign GUID, an empty
// group, places 11 and 16 for object diagrams, places 6 and 15 for physical models, and any group
// while not hosted.
TEST(EditorCommandTarget, ForeignGroupsAndAnEmptyEditorAreRefused) {
    const struct {
        EditorKind kind;
        bool hosted;
        std::u16string group;
    } cases[] = {
        {EditorKind::ObjectDiagram, true, u"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}"},
        {EditorKind::ObjectDiagram, true, u""},
        {EditorKind::ObjectDiagram, true, EditorMenuId(11)},
        {EditorKind::ObjectDiagram, true, EditorMenuId(16)},
        {EditorKind::PhysicalModel, true, EditorMenuId(6)},
        {EditorKind::PhysicalModel, true, EditorMenuId(15)},
        {EditorKind::ObjectDiagram, false, EditorMenuId(13)},
        {EditorKind::PhysicalModel, false, EditorMenuId(9)},
    };
    for (const auto& c : cases) {
        EditorCommandTarget target(c.kind);
        target.SetHosted(c.hosted, true);
        QueriedCommand command{2601, 0x80};
        EXPECT_EQ(target.QueryStatus(c.group, {&command, 1}), kUnknownCommandGroup);
        EXPECT_EQ(command.flags, 0x80u);
        RecordingActions actions;
        EXPECT_EQ(target.Exec(c.group, 9999, actions), kUnknownCommandGroup);
        EXPECT_TRUE(actions.done.empty());
        EXPECT_EQ(target.CurrentTool(), kInitialTool);
    }
    // The IDE may write a group's letters in either case.
    std::u16string lower = EditorMenuId(13);
    // Lower-cases only the hex letters A to F; digits, braces and dashes stay as they are.
    for (auto& ch : lower)
        if (ch >= u'A' && ch <= u'F')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    EditorCommandTarget target = Hosted(EditorKind::ObjectDiagram, true);
    QueriedCommand command{2601, 0};
    EXPECT_EQ(target.QueryStatus(lower, {&command, 1}), kOk);
    // The lower-case group still matches, and 2601 reads 3 from the map.
    EXPECT_EQ(command.flags, 3u);
}

} // namespace
} // namespace kf::model::ui
