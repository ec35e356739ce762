// The settings dialogs' models driven as a user drives the dialogs (select a row, choose,
// type, leave the edit, OK or Cancel), the file-name functions and the save-file request.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/model/filenames.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/propertydialog.h"
#include "kf/model/ui/savefile.h"

namespace kf::model::ui {
namespace {

using test::FakeHost;
using test::Narrow;

// Widens each byte to one UTF-16 unit, so it only gives the right text for ASCII input; every
// string these tests pass through it is ASCII, for example "C:\\m" becoming u"C:\\m".
std::u16string Utf16(std::string_view s) {
    return {s.begin(), s.end()};
}

// Keeps every message id passed to ShowMessage, in order, so a test can compare the whole list; an
// empty list means the dialog showed nothing.
class Messages final : public MessageSink {
public:
    void ShowMessage(std::int32_t textId) override { shown.push_back(textId); }
    std::vector<std::int32_t> shown;
};

// A chooser that records its request and answers with a name, or cancels.
class FakeChooser final : public SaveFileChooser {
public:
    // An empty answer makes every Choose a cancel; a name makes every Choose succeed with that
    // name.
    explicit FakeChooser(std::optional<std::u16string> answer) : answer_(std::move(answer)) {}
    // The request is recorded before the answer is decided, so a cancelled browse still leaves its
    // request to inspect, and chosen is left untouched on cancel.
    bool Choose(const SaveFileRequest& request, std::u16string& chosen) override {
        requests.push_back(request);
        if (!answer_)
            return false;
        chosen = *answer_;
        return true;
    }
    std::vector<SaveFileRequest> requests;

private:
    std::optional<std::u16string> answer_;
};

// One user action: select row n, choose entry n, type text, leave the edit, OK, Cancel.
struct Step {
    // Select and Choose read number, Type reads text; Leave, Ok and Cancel read neither.
    enum Kind { Select, Choose, Type, Leave, Ok, Cancel } kind;
    int number = 0;
    const char* text = "";
    Step(Kind k, int n = 0) : kind(k), number(n) {}
    // A string literal cannot convert to int, so {Step::Type, "..."} always picks this constructor
    // and {Step::Ok} picks the other with number 0.
    Step(Kind k, const char* t) : kind(k), text(t) {}
};

// Plays the steps; answers whether the last OK closed the dialog.
bool Play(PropertyDialog& dialog, const std::vector<Step>& steps) {
    // Starts false so a list without OK or Cancel reports the dialog as still open.
    bool closed = false;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Select:
            dialog.List().Select(step.number);
            break;
        case Step::Choose:
            dialog.List().Choose(step.number);
            break;
        case Step::Type:
            dialog.List().Type(Utf16(step.text));
            break;
        case Step::Leave:
            dialog.List().LeaveEdit();
            break;
        case Step::Ok:
            // Each OK overwrites the result, so only the last OK or Cancel in the list decides
            // what Play returns.
            closed = dialog.Ok();
            break;
        case Step::Cancel:
            dialog.Cancel();
            // Cancel is counted as always closing; the dialog's Cancel returns nothing to check.
            closed = true;
            break;
        }
    }
    return closed;
}

// A failed open is recorded as a test failure, but the key, possibly null, is still returned so
// the test can go on.
std::unique_ptr<automation::HostSettingsKey> OpenKey(FakeHost& host) {
    std::unique_ptr<automation::HostSettingsKey> key;
    EXPECT_EQ(host.OpenSettingsKey(u"KFPlugins\\Draftora 10", key), automation::kOk);
    return key;
}

std::unique_ptr<automation::HostTarget> OpenTarget(FakeHost& host, std::u16string_view path) {
    std::unique_ptr<automation::HostWorkspace> workspace;
    EXPECT_EQ(host.GetWorkspace(workspace), automation::kOk);
    std::unique_ptr<automation::HostTarget> target;
    EXPECT_EQ(workspace->OpenTarget(path, target), automation::kOk);
    return target;
}

// Keeps only calls beginning with "Write" or "SetAttribute", in the order the host logged them, so
// tests check the order of writes as well as their text.
std::vector<std::string> Writes(const FakeHost& host) {
    std::vector<std::string> writes;
    for (const std::string& call : host.calls)
        if (call.starts_with("Write") || call.starts_with("SetAttribute"))
            writes.push_back(call);
    return writes;
}

TEST(OptionsDialogTest, ShowsTheVersionAndBothSettingsInOrder) {
    FakeHost host;
    // A stored 7 still shows as "True": any nonzero value is shown as True.
    host.dwords[u"AutoSync"] = 7;
    Messages messages;
    const auto dialog = MakeOptionsDialog(OpenKey(host), 10, 1049, messages);
    EXPECT_EQ(dialog->Resource(), kOptionsDialog);
    EXPECT_EQ(dialog->Title(u"Plug-in Options"), u"Plug-in Options");
    // The version line is built from the major version 10 and build 1049 passed to the factory.
    EXPECT_EQ(dialog->VersionLine(), u"Draftora Version 10 Build 1049");
    const auto& rows = dialog->List().Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, u"AutoSync");
    EXPECT_EQ(rows[0].label, u"Synchronize the changes to class diagram");
    EXPECT_EQ(rows[0].value, u"True");
    EXPECT_EQ(rows[1].key, u"AutoOpenFiles"); // absent: its default, 1
    EXPECT_EQ(rows[1].label, u"Reload last linked Object Oriented Model Files on startup");
    EXPECT_EQ(rows[1].value, u"True");
    for (const auto& row : rows)
        EXPECT_EQ(row.kind, RowKind::TrueFalse);
}

TEST(OptionsDialogTest, OkWritesChoicesCancelAndNoKeyWriteNothing) {
    struct Case {
        const char* name;
        bool key;
        std::vector<Step> steps;
        std::vector<std::string> writes;
    };
    // Choice entry 0 is False and 1 is True. OK writes every row, changed or not: in the first
    // case AutoOpenFiles is written back as its stored 1, and in the second AutoSync, absent from
    // the key, is written as 0 after its row was left alone.
    const Case cases[] = {
        {"choose True, OK",
         true,
         {{Step::Select, 0}, {Step::Choose, 1}, {Step::Ok}},
         {"WriteDword \"AutoSync\" 1", "WriteDword \"AutoOpenFiles\" 1"}},
        {"choose False on the second row, OK",
         true,
         {{Step::Select, 1}, {Step::Choose, 0}, {Step::Select, 0}, {Step::Ok}},
         {"WriteDword \"AutoSync\" 0", "WriteDword \"AutoOpenFiles\" 0"}},
        {"choose True, Cancel", true, {{Step::Select, 0}, {Step::Choose, 1}, {Step::Cancel}}, {}},
        {"no settings key, OK", false, {{Step::Select, 0}, {Step::Choose, 1}, {Step::Ok}}, {}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        // Preset so the first case's unchanged second row has a known value to write back.
        host.dwords[u"AutoOpenFiles"] = 1;
        Messages messages;
        const auto dialog = MakeOptionsDialog(c.key ? OpenKey(host) : nullptr, 10, 1, messages);
        // Without a key no rows are built, so the steps select and choose on an empty list.
        if (!c.key) {
            EXPECT_TRUE(dialog->List().Rows().empty()) << c.name;
        }
        // Calls made while building the dialog are cleared, so only writes caused by the steps are
        // counted.
        host.calls.clear();
        // Every case closes, including the one with no key, where OK has nothing to write.
        EXPECT_TRUE(Play(*dialog, c.steps)) << c.name;
        EXPECT_EQ(Writes(host), c.writes) << c.name;
        EXPECT_TRUE(messages.shown.empty()) << c.name;
    }
}

TEST(PropertyListTest, EditorsFollowTheSelectedRowsKind) {
    // Row fields in order: kind, key, label, value, filter, default extension.
    PropertyList list({{RowKind::Text, u"t", u"t", u"a", {}, {}},
                       {RowKind::Number, u"n", u"n", u"1", {}, {}},
                       {RowKind::TrueFalse, u"b", u"b", u"tRUE", {}, {}},
                       {RowKind::FileName, u"f", u"f", u"x.oom", u"F|*.oom||", u".oom"}});
    // Text and Number rows get a plain edit, TrueFalse a choice, FileName an edit with a browse
    // button.
    const Editor editors[] = {Editor::Edit, Editor::Edit, Editor::Choice, Editor::EditAndBrowse};
    for (int row = 0; row < 4; ++row) {
        list.Select(row);
        EXPECT_EQ(list.Selected(), row);
        EXPECT_EQ(list.ActiveEditor(), editors[row]) << row;
    }
    list.Select(2);
    EXPECT_EQ(list.Choice(), 1); // the cell's value is chosen, whatever its letter case
    // Typed text moves with the focus: selecting another row leaves the edit.
    list.Select(0);
    list.Type(u"typed");
    list.Select(3);
    EXPECT_EQ(list.Rows()[0].value, u"typed");
    // Selecting a row loads its cell into the edit, so the edit now shows row 3's file name.
    EXPECT_EQ(list.EditText(), u"x.oom");
    // Nothing selected: no editor, and typing changes no cell.
    list.Select(9);
    EXPECT_EQ(list.ActiveEditor(), Editor::None);
    list.Type(u"lost");
    list.LeaveEdit();
    EXPECT_EQ(list.Rows()[3].value, u"x.oom");
}

TEST(PropertyDialogTest, OkWritesEveryRowByKind) {
    struct Case {
        RowKind kind;
        const char* value;
        std::string write;
    };
    // A TrueFalse cell writes 1 only for "true" in any letter case; "yes" and "" write 0. A Number
    // cell skips leading blanks and reads digits up to the first non-digit ("  42abc" gives 42,
    // "x" gives 0); "4294967295" shows as -1, the same 32-bit pattern. An empty file name passes
    // the extension check, and "A.OOM" matches ".oom" regardless of case.
    const Case cases[] = {
        {RowKind::TrueFalse, "TRUE", "WriteDword \"k\" 1"},
        {RowKind::TrueFalse, "true", "WriteDword \"k\" 1"},
        {RowKind::TrueFalse, "yes", "WriteDword \"k\" 0"},
        {RowKind::TrueFalse, "", "WriteDword \"k\" 0"},
        {RowKind::Number, "  42abc", "WriteDword \"k\" 42"},
        {RowKind::Number, "-1", "WriteDword \"k\" -1"},
        {RowKind::Number, "4294967295", "WriteDword \"k\" -1"},
        {RowKind::Number, "x", "WriteDword \"k\" 0"},
        {RowKind::Text, "any text", "WriteString \"k\" \"any text\""},
        {RowKind::FileName, "", "WriteString \"k\" \"\""},
        {RowKind::FileName, "C:\\m\\A.OOM", "WriteString \"k\" \"C:\\m\\A.OOM\""},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Messages messages;
        // Built directly, with empty title parts and one row, over a settings store on the fake
        // key.
        PropertyDialog dialog(kOptionsDialog, {}, {},
                              PropertyList({{c.kind, u"k", u"k", Utf16(c.value), u"", u".oom"}}),
                              MakeSettingsStore(OpenKey(host)), messages);
        host.calls.clear();
        EXPECT_TRUE(dialog.Ok()) << c.value;
        EXPECT_EQ(Writes(host), std::vector<std::string>{c.write}) << c.value;
        EXPECT_TRUE(messages.shown.empty()) << c.value;
    }
}

// A file row whose extension is not the default one stops OK at that row: message 40600, the
// list focused with the row selected, the rows before it written and the ones after it not.
TEST(PropertyDialogTest, AWrongExtensionKeepsTheDialogAtItsRow) {
    FakeHost host;
    Messages messages;
    const std::u16string filter = u"OOM Files (*.oom)|*.oom||";
    PropertyDialog dialog(kAttributesDialog, {}, {},
                          PropertyList({{RowKind::FileName, u"a", u"a", u"a.oom", filter, u".oom"},
                                        {RowKind::FileName, u"b", u"b", u"b.oom", filter, u".oom"},
                                        {RowKind::Text, u"c", u"c", u"c", {}, {}}}),
                          MakeSettingsStore(OpenKey(host)), messages);
    host.calls.clear();
    // The extension is taken from the file name only, so the ".oom" in the directory "C:\\m.oom"
    // does not satisfy the check and "model.pdm" is refused.
    EXPECT_FALSE(
        Play(dialog, {{Step::Select, 1}, {Step::Type, "C:\\m.oom\\model.pdm"}, {Step::Ok}}));
    EXPECT_EQ(messages.shown, std::vector<std::int32_t>{kWrongExtensionText});
    // The requests tell the window to focus the list and select the failing row.
    const DialogRequests requests = dialog.TakeRequests();
    EXPECT_EQ(requests.focus, kPropertyList);
    EXPECT_EQ(requests.selectRow, 1);
    EXPECT_EQ(dialog.TakeRequests().focus, 0); // handed out once
    EXPECT_EQ(Writes(host), std::vector<std::string>{"WriteString \"a\" \"a.oom\""});
    EXPECT_EQ(dialog.List().Rows()[1].value, u"C:\\m.oom\\model.pdm"); // kept for correcting

    // Corrected, OK writes and closes.
    host.calls.clear();
    // No Select is needed: row 1 stays selected after the refused OK, so the typed text goes to
    // it. The second OK writes all rows again, row a included.
    EXPECT_TRUE(Play(dialog, {{Step::Type, "C:\\m.oom\\model.OOM"}, {Step::Ok}}));
    EXPECT_EQ(Writes(host), (std::vector<std::string>{"WriteString \"a\" \"a.oom\"",
                                                      "WriteString \"b\" \"C:\\m.oom\\model.OOM\"",
                                                      "WriteString \"c\" \"c\""}));
}

TEST(AttributesDialogTest, TitleRowAndWritesThroughTheTarget) {
    struct Case {
        const char* path;
        const char* suffix;
    };
    // The suffix uses the file name up to its first dot, whichever separator precedes it; a path
    // ending in a separator gives an empty name, and dots in directory names are ignored.
    const Case titles[] = {
        {"C:\\work\\sales.v2.kft", " of Target sales"},
        {"C:\\my.dir\\target", " of Target target"},
        {"C:\\work\\", " of Target "},
        {"/srv/t.kft", " of Target t"},
    };
    for (const Case& c : titles)
        EXPECT_EQ(AttributesTitleSuffix(Utf16(c.path)), Utf16(c.suffix)) << c.path;

    FakeHost host;
    const std::u16string path = u"C:\\work\\sales.v2.kft";
    host.targets[path][u"oompath"] = u"old.oom";
    Messages messages;
    const auto dialog = MakeAttributesDialog(OpenTarget(host, path), path, u"old.oom", messages);
    EXPECT_EQ(dialog->Resource(), kAttributesDialog);
    // The suffix is appended to whatever base title is passed.
    EXPECT_EQ(dialog->Title(u"Plug-in Attributes"), u"Plug-in Attributes of Target sales");
    EXPECT_TRUE(dialog->VersionLine().empty());
    ASSERT_EQ(dialog->List().Rows().size(), 1u);
    const PropertyRow& row = dialog->List().Rows()[0];
    EXPECT_EQ(row.kind, RowKind::FileName);
    EXPECT_EQ(row.key, u"oompath");
    EXPECT_EQ(row.value, u"old.oom");
    EXPECT_EQ(row.filter, u"OOM Files (*.oom)|*.oom||");
    EXPECT_EQ(row.defaultExtension, u".oom");

    // A name typed and the focus moved on goes into the cell; OK writes it.
    Play(*dialog, {{Step::Select, 0}, {Step::Type, "D:\\m\\sales.OOM"}, {Step::Leave}});
    EXPECT_EQ(dialog->List().Rows()[0].value, u"D:\\m\\sales.OOM");
    EXPECT_TRUE(dialog->Ok());
    EXPECT_EQ(host.targets[path][u"oompath"], u"D:\\m\\sales.OOM");
    EXPECT_TRUE(host.Called("SetAttribute \"oompath\" \"C:\\work\\sales.v2.kft\""));
}

// A refused write (a read-only target file, a settings key that refuses) is told with 40602;
// the dialog stays with the typed value, and nothing is written for the other rows.
TEST(AttributesDialogTest, ARefusedWriteKeepsTheDialogAndTheValue) {
    FakeHost host;
    const std::u16string path = u"t.kft";
    // Creates an empty attribute map for the path, so an empty map later means nothing was stored.
    host.targets[path];
    // The fake now refuses every write.
    host.refuseWrites = true;
    Messages messages;
    const auto dialog = MakeAttributesDialog(OpenTarget(host, path), path, u"", messages);
    EXPECT_FALSE(Play(*dialog, {{Step::Select, 0}, {Step::Type, "new.oom"}, {Step::Ok}}));
    EXPECT_EQ(messages.shown, std::vector<std::int32_t>{kUnexpectedErrorText});
    EXPECT_EQ(dialog->TakeRequests().selectRow, 0);
    EXPECT_EQ(dialog->List().Rows()[0].value, u"new.oom");
    // The refused write left nothing stored on the target.
    EXPECT_TRUE(host.targets[path].empty());

    // 2000 characters plus ".oom" give 2004 units; the value is stored whole, so the cell and the
    // write are not cut to kFileNameBuffer, which only bounds the chooser's initial name.
    const std::string longName(2000, 'n');
    host.refuseWrites = false;
    EXPECT_TRUE(Play(*dialog, {{Step::Type, (longName + ".oom").c_str()}, {Step::Ok}}));
    EXPECT_EQ(host.targets[path][u"oompath"].size(), 2004u);
}

TEST(SaveFileTest, TheButtonAsksTheChooserAndOnlyAChoiceChangesTheCell) {
    PropertyList list({{RowKind::FileName, u"oompath", u"oompath", u"m.oom",
                        u"OOM Files (*.oom)|*.oom||", u".oom"}});
    list.Select(0);
    // Typed text stays in the edit only; no Leave commits it to the cell.
    list.Type(u"typed.oom");
    FakeChooser cancels(std::nullopt);
    // The owner value is passed through unchanged into the request.
    list.Browse(cancels, 0x10010);
    ASSERT_EQ(cancels.requests.size(), 1u);
    EXPECT_EQ(cancels.requests[0].owner, 0x10010u);
    EXPECT_EQ(cancels.requests[0].filter, u"OOM Files (*.oom)|*.oom||");
    EXPECT_EQ(cancels.requests[0].defaultExtension, u".oom");
    // The chooser starts from the edit text, not the cell's stored value.
    EXPECT_EQ(cancels.requests[0].initialName, u"typed.oom");
    // A cancel changes neither the cell nor the typed text.
    EXPECT_EQ(list.Rows()[0].value, u"m.oom");
    EXPECT_EQ(list.EditText(), u"typed.oom");

    FakeChooser chooses(u"C:\\chosen.oom");
    // A chosen name replaces both the cell and the edit text at once.
    list.Browse(chooses, 0);
    EXPECT_EQ(list.Rows()[0].value, u"C:\\chosen.oom");
    EXPECT_EQ(list.EditText(), u"C:\\chosen.oom");

    // Only a file row has the button.
    PropertyList text({{RowKind::Text, u"k", u"k", u"v", {}, {}}});
    text.Select(0);
    FakeChooser unused(u"x");
    // A Text row has no browse button, so the chooser is never asked.
    text.Browse(unused, 0);
    EXPECT_TRUE(unused.requests.empty());
}

TEST(SaveFileTest, TheRequestBecomesThePlatformsBuffers) {
    using namespace std::string_literals;
    // Each '|' becomes a NUL and the result always ends in two NULs: "||" already supplies them,
    // "A|*.a" gets two added, and an empty filter becomes just two NULs.
    EXPECT_EQ(DialogFilter(u"OOM Files (*.oom)|*.oom||"), u"OOM Files (*.oom)\0*.oom\0\0"s);
    EXPECT_EQ(DialogFilter(u"A|*.a"), u"A\0*.a\0\0"s);
    EXPECT_EQ(DialogFilter(u""), u"\0\0"s);
    // A leading dot is dropped; a name without one is kept as given.
    EXPECT_EQ(DialogDefaultExtension(u".oom"), u"oom");
    EXPECT_EQ(DialogDefaultExtension(u"oom"), u"oom");
    EXPECT_EQ(DialogInitialName(u"short.oom"), u"short.oom");
    const std::u16string longName(2000, u'n');
    // A longer name is cut to one less than kFileNameBuffer units.
    EXPECT_EQ(DialogInitialName(longName).size(), kFileNameBuffer - 1);
}

} // namespace
} // namespace kf::model::ui

namespace kf::model {
namespace {

TEST(FileNamesTest, ExtensionsAreSoughtInTheFileNameOnly) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* extension;
        const char16_t* withKft;
        bool isKft;
    };
    // The name part follows the last '\\' or '/'. Its extension runs from its last dot, dot
    // included, keeping letter case; a name that only begins with a dot has none, and a trailing
    // dot is an extension of ".". ReplaceExtension drops any extension and appends the new one,
    // even to an empty name; HasExtension ignores letter case.
    const Case cases[] = {
        {u"C:\\a\\model.kft", u"model.kft", u".kft", u"C:\\a\\model.kft", true},
        {u"C:\\a\\MODEL.KFT", u"MODEL.KFT", u".KFT", u"C:\\a\\MODEL.kft", true},
        {u"C:\\a\\sales.v2.oom", u"sales.v2.oom", u".oom", u"C:\\a\\sales.v2.kft", false},
        {u"model", u"model", u"", u"model.kft", false},
        {u".kft", u".kft", u"", u".kft.kft", false},
        {u"C:\\my.oom\\model", u"model", u"", u"C:\\my.oom\\model.kft", false},
        {u"C:\\my.dir\\target", u"target", u"", u"C:\\my.dir\\target.kft", false},
        {u"/home/u/my.dir/t.oom", u"t.oom", u".oom", u"/home/u/my.dir/t.kft", false},
        {u"C:\\a\\", u"", u"", u"C:\\a\\.kft", false},
        {u"C:\\a\\name.", u"name.", u".", u"C:\\a\\name.kft", false},
        {u"", u"", u"", u".kft", false},
    };
    for (const Case& c : cases) {
        // Narrowed only to label a failing case in the test output.
        const std::string path = test::Narrow(c.path);
        EXPECT_EQ(FileNamePart(c.path), c.name) << path;
        EXPECT_EQ(FileExtension(c.path), c.extension) << path;
        EXPECT_EQ(ReplaceExtension(c.path, u".kft"), c.withKft) << path;
        EXPECT_EQ(HasExtension(c.path, u".kft"), c.isKft) << path;
    }
    // Stops at the first dot of the file name, so "sales.v2.kft" gives "sales" and the dot in
    // "my.dir" is never reached.
    EXPECT_EQ(FileNameUpToFirstDot(u"C:\\work\\sales.v2.kft"), u"sales");
    EXPECT_EQ(FileNameUpToFirstDot(u"C:\\my.dir\\target"), u"target");
}

} // namespace
} // namespace kf::model
