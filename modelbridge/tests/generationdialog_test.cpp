// The generation dialog's model over small in-memory tool objects and the recording host:
// what it shows in each mode, the tree's listing rules, its OK paths; and the service's
// commands that run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fakehost.h"
#include "faketool.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/service.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/dialogs.h"
#include "kf/model/ui/generationdialog.h"

namespace kf::model::ui {
namespace {

using automation::InvokeKind;
using automation::InvokeResult;
using automation::ObjectRef;
using automation::Value;
using selection::OkOutcome;
using selection::SelectionTree;
using test::FakeHost;
using test::Narrow;
using test::Object;
using test::Ref;
using test::Tool;

// The tree as lines "path [checked|unchecked|no box]", depth first.
std::vector<std::string> TreeLines(const SelectionTree& tree) {
    // An empty tree yields no lines at all, so the walk starts from kRoot only when the tree has
    // items.
    std::vector<std::string> lines;
    if (tree.Empty())
        return lines;
    // The walk uses an explicit stack. Each entry carries its parent's path plus a slash, so a
    // child's line reads "parent/child".
    std::vector<std::pair<SelectionTree::ItemId, std::string>> stack{{SelectionTree::kRoot, ""}};
    while (!stack.empty()) {
        auto [id, prefix] = stack.back();
        stack.pop_back();
        const auto& item = tree.At(id);
        const std::string path = prefix + Narrow(item.text);
        // Each line is the path, then the item's image number, then "none", "checked" or
        // "unchecked". For example, the Orders package gives "c:\\models\\sales.oom/Orders 14
        // checked".
        lines.push_back(path + " " + std::to_string(item.image) + " " +
                        (!item.hasCheckBox    ? "none"
                         : tree.IsChecked(id) ? "checked"
                                              : "unchecked"));
        const auto& children = tree.Children(id);
        // Children are pushed in reverse so that the first child is popped first. This keeps the
        // lines in the tree's own order, depth first.
        for (auto k = children.rbegin(); k != children.rend(); ++k)
            stack.push_back({*k, path + "/"});
    }
    return lines;
}

// A target file that exists for the test's duration.
struct TargetFile {
    // The random number in the name keeps repeated or parallel runs from sharing one file; the
    // path is fixed once, when the object is built.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("gendialog_" + std::to_string(std::random_device{}()) + ".kft");
    // The file really exists on disk. The dialog's TargetExists then reports true even for a host
    // that does not know the target (see the unopened dialog below).
    TargetFile() { std::ofstream(path) << "target"; }
    ~TargetFile() { std::filesystem::remove(path); }
    // This is the UTF-16 form, used both as the model's TargetPath value and as the key in the
    // host's maps.
    std::u16string Name() const { return path.u16string(); }
};

TEST(GenerationDialogTest, NewTargetInGenerationMode) {
    Tool tool;
    const Ref orders = tool.Package(u"Orders", u"c:\\lib\\orders.kfl");
    tool.Package(u"Stock");
    tool.Symbol(orders, u"w_order", u"window");
    FakeHost host;
    // The third argument chooses check-only mode; false gives the generation dialog.
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();

    EXPECT_EQ(dialog.Title(), u"Kestrelforge Generation");
    // No TargetPath: the model's file with ".kft", and nothing to back up into.
    EXPECT_EQ(dialog.TargetPath(), u"c:\\models\\sales.kft");
    EXPECT_FALSE(dialog.TargetExists());
    EXPECT_FALSE(dialog.BackupEnabled());
    EXPECT_TRUE(dialog.OkEnabled());
    ASSERT_EQ(dialog.Modes().size(), 1u);
    EXPECT_EQ(dialog.Modes()[0].number, 0);
    EXPECT_EQ(dialog.SelectedMode(), 0);
    // The single mode of a new target is numbered 0, yet it yields value 4, the same value the
    // last mode of an existing target gives.
    EXPECT_EQ(dialog.ModeValue(), 4);
    ASSERT_EQ(dialog.Packages().size(), 2u);
    EXPECT_EQ(dialog.Packages()[1].name, u"Stock");
    EXPECT_EQ(dialog.SelectedPackage(), 0);
    EXPECT_TRUE(dialog.MainPackageEnabled());
    // In generation mode only the browse button is hidden; compare the longer check-only list
    // below.
    EXPECT_EQ(dialog.HiddenControls(), std::vector<std::int32_t>{kBrowseButton});
    // Without a target the workspace is not asked.
    EXPECT_FALSE(host.Called("GetWorkspace"));
    // The library list is not read either, since there is no application library to match a
    // package against.
    EXPECT_FALSE(host.Called("GetLibraryListEntry"));
}

TEST(GenerationDialogTest, ExistingTargetGivesItsApplicationLibraryAndPreselectsItsPackage) {
    TargetFile target;
    Tool tool;
    // TargetPath names the real temporary file, so the dialog treats the target as existing.
    tool.model->ext[u"TargetPath"] = target.Name();
    tool.Package(u"Orders", u"c:\\lib\\orders.kfl");
    tool.Package(u"App", u"c:\\lib\\app.kfl");
    tool.Package(u"App2", u"c:\\lib\\app.kfl");
    FakeHost host;
    // The host knows the target, so it opens, and its "applib" property supplies the application
    // library.
    host.targets[target.Name()] = {};
    host.properties[target.Name()][u"applib"] = u"c:\\lib\\app.kfl";
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();

    EXPECT_TRUE(dialog.TargetExists());
    EXPECT_TRUE(dialog.BackupEnabled());
    EXPECT_EQ(dialog.ApplicationLibrary(), u"c:\\lib\\app.kfl");
    std::vector<std::int32_t> numbers;
    for (const auto& mode : dialog.Modes())
        numbers.push_back(mode.number);
    // An existing target offers modes 2, 3 and 4, and the first of them is selected at the start.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(dialog.SelectedMode(), 2);
    // The first package whose list entry equals the application library; the list is fixed.
    EXPECT_EQ(dialog.SelectedPackage(), 1);
    // Once a package matches the application library, the main package choice is locked:
    // SelectPackage(0) below leaves the selection on 1.
    EXPECT_FALSE(dialog.MainPackageEnabled());
    dialog.SelectPackage(0);
    EXPECT_EQ(dialog.SelectedPackage(), 1);

    // The user's mode gives the value the generation reads.
    for (const auto& [index, value] : std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}}) {
        dialog.SelectMode(index);
        // Streaming the index names the failing mode when a value is wrong.
        EXPECT_EQ(dialog.ModeValue(), value) << index;
    }
}

TEST(GenerationDialogTest, ApplicationLibraryNoPackageListsStaysOnTheFirst) {
    TargetFile target;
    Tool tool;
    tool.model->ext[u"TargetPath"] = target.Name();
    tool.Package(u"Orders", u"c:\\lib\\orders.kfl");
    FakeHost host;
    host.targets[target.Name()] = {};
    // This library matches no package's list entry. The first package stays selected, and the user
    // may still change it.
    host.properties[target.Name()][u"applib"] = u"c:\\lib\\other.kfl";
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();
    EXPECT_EQ(dialog.SelectedPackage(), 0);
    EXPECT_TRUE(dialog.MainPackageEnabled());

    // A target that does not open leaves the application library unknown.
    FakeHost closed;
    // The host "closed" has no entry for the target, so OpenTarget is tried and fails. The file is
    // still on disk, so TargetExists stays true.
    GenerationDialog unopened(closed, tool.application, false);
    unopened.Initialize();
    EXPECT_TRUE(unopened.TargetExists());
    EXPECT_EQ(unopened.ApplicationLibrary(), u"");
    EXPECT_TRUE(closed.Called("OpenTarget"));
}

TEST(GenerationDialogTest, CheckOnlyModeHidesTheGenerationControls) {
    Tool tool;
    tool.Package(u"Orders");
    FakeHost host;
    GenerationDialog dialog(host, tool.application, true);
    dialog.Initialize();
    EXPECT_EQ(dialog.Title(), u"Check Model for Kestrelforge");
    // Check-only mode hides all six generation controls, and the dialog offers no modes.
    EXPECT_EQ(dialog.HiddenControls(),
              (std::vector<std::int32_t>{kTargetPathEdit, kBrowseButton, kCheckModelBox, kBackupBox,
                                         kModeList, kMainPackageList}));
    EXPECT_TRUE(dialog.Modes().empty());
}

TEST(GenerationDialogTest, WithoutPackagesOkIsDisabledAndWithoutModelTheTreeIsEmpty) {
    Tool tool;
    FakeHost host;
    GenerationDialog empty(host, tool.application, false);
    empty.Initialize();
    EXPECT_FALSE(empty.OkEnabled());
    // Without packages OK is disabled. The tree still holds the model's root item (image 13,
    // checked) with no children.
    EXPECT_EQ(TreeLines(empty.Tree()),
              std::vector<std::string>{"c:\\models\\sales.oom 13 checked"});

    // Removing ActiveModel leaves the dialog without a model, so the tree gets no root at all.
    tool.application->fields.erase(u"ActiveModel");
    GenerationDialog none(host, tool.application, false);
    none.Initialize();
    EXPECT_TRUE(none.Tree().Empty());
    EXPECT_FALSE(none.OkEnabled());
}

TEST(GenerationDialogTest, TreeListsGeneratedClassesInKindOrderWithTheSuffixRule) {
    Tool tool;
    const Ref orders = tool.Package(u"Orders");
    tool.Symbol(orders, u"w_order", u"window");
    tool.Symbol(orders, u"n_app : 1", u"application");
    tool.Symbol(orders, u"n_app : 2", u"application"); // a further symbol of a listed class
    tool.Symbol(orders, u"f_total", u"function");
    tool.Symbol(orders, u"s_hidden", u"structure", Value(false)); // not generated
    tool.Symbol(orders, u"s_unknown", u"structure", Value());     // no Generated at all
    tool.Symbol(orders, u"c_ctl", u"control");                    // no kind of ours
    tool.Symbol(orders, u"Window", u"Window");                    // stereotypes are exact
    // A suffix that is not exactly a number. This symbol does not appear in the tree below.
    tool.Symbol(orders, u"a_query : 1x", u"query");
    tool.Package(u"Stock")->fields[u"Generated"] = Value(false);
    // Without a default diagram the package is still listed, and it is checked.
    tool.Package(u"Empty")->fields.erase(u"DefaultDiagram");
    FakeHost host;
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();
    // Orders lists n_app once, from "n_app : 1", and drops "n_app : 2". Its items follow kind
    // order (application, function, window), not insertion order. The ungenerated, unmarked,
    // foreign-kind and capitalised symbols are absent. Stock, with Generated false, gets no box.
    EXPECT_EQ(TreeLines(dialog.Tree()),
              (std::vector<std::string>{"c:\\models\\sales.oom 13 checked",
                                        "c:\\models\\sales.oom/Orders 14 checked",
                                        "c:\\models\\sales.oom/Orders/n_app 2 checked",
                                        "c:\\models\\sales.oom/Orders/f_total 5 checked",
                                        "c:\\models\\sales.oom/Orders/w_order 3 checked",
                                        "c:\\models\\sales.oom/Stock 14 none",
                                        "c:\\models\\sales.oom/Empty 14 checked"}));
    // Items hold the objects they stand for.
    EXPECT_EQ(dialog.Tree().At(SelectionTree::kRoot).object, tool.model);
    // Item ids follow listing order: the root is 0 and Orders is 1.
    EXPECT_EQ(dialog.Tree().At(1).object, orders);
}

TEST(GenerationDialogTest, SuffixRule) {
    // Only an exact " : 1" ending is stripped, and a bare " : 1" gives an empty code. Any other
    // number after " : " excludes the symbol. Without the spaces the code is kept whole. A doubled
    // suffix excludes the symbol too.
    const std::vector<std::pair<std::u16string, std::optional<std::u16string>>> cases = {
        {u"w_main", u"w_main"},         {u"w_main : 1", u"w_main"}, {u"w_main : 2", std::nullopt},
        {u"w_main : 10", std::nullopt}, {u"w_main:1", u"w_main:1"}, {u" : 1", u""},
        {u"a : 1 : 1", std::nullopt},
    };
    for (const auto& [code, listed] : cases)
        EXPECT_EQ(ListedSymbolCode(code), listed) << Narrow(code);
}

TEST(GenerationDialogTest, UncheckingAClassUnchecksItsPackageAndTheRoot) {
    Tool tool;
    const Ref orders = tool.Package(u"Orders");
    tool.Symbol(orders, u"w_order", u"window");
    tool.Symbol(orders, u"w_line", u"window");
    tool.Package(u"Stock")->fields[u"Generated"] = Value(false);
    FakeHost host;
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();
    // Ids are 0 for the root, 1 for Orders, 2 and 3 for the two windows, and 4 for Stock.
    // Unchecking one window unchecks Orders and the root. Orders becomes partially selected while
    // the other window stays checked.
    dialog.UserSetChecked(2, false);
    const SelectionTree& tree = dialog.Tree();
    EXPECT_FALSE(tree.IsChecked(0));
    EXPECT_FALSE(tree.IsChecked(1));
    EXPECT_TRUE(tree.IsPartiallySelected(1));
    EXPECT_TRUE(tree.IsChecked(3));
    // An item without a box ignores the user; an id beyond the tree too.
    dialog.UserSetChecked(4, true);
    dialog.UserSetChecked(99, true);
    EXPECT_FALSE(tree.IsChecked(4));
    // Checking the root checks everything below it again, including the window unchecked earlier.
    dialog.UserSetChecked(0, true);
    EXPECT_TRUE(tree.IsChecked(2));
}

TEST(GenerationDialogTest, OkPaths) {
    struct Case {
        const char* what;
        bool application;
        bool activeModel;
        std::u16string language;
        OkOutcome outcome;
        bool message;
    };
    // No application cancels. No active model closes with Ok without generating. Another language
    // keeps the dialog open with one message. Only the last case calls the generate callback.
    const std::vector<Case> cases = {
        {"no application", false, true, u"Kestrelforge", OkOutcome::Cancel, false},
        {"no active model", true, false, u"Kestrelforge", OkOutcome::Ok, false},
        {"another language", true, true, u"Analysis", OkOutcome::StayOpen, true},
        {"generated", true, true, u"Kestrelforge", OkOutcome::Ok, false},
    };
    for (const Case& c : cases) {
        Tool tool;
        tool.Package(u"Orders");
        FakeHost host;
        // In the first case the dialog gets a null application.
        GenerationDialog dialog(host, c.application ? ObjectRef(tool.application) : nullptr, false);
        dialog.Initialize();
        int generated = 0;
        // The callback checks every choice passed to it: the model, the dialog's own tree, the
        // first package as main package, the default target path, mode value 4 and the check-model
        // flag set just below.
        dialog.SetGenerate([&](const selection::GenerationChoices& choices) {
            ++generated;
            EXPECT_EQ(choices.model, tool.model);
            EXPECT_EQ(choices.tree, &dialog.Tree());
            EXPECT_EQ(choices.mainPackage, tool.packages->items[0]);
            EXPECT_EQ(choices.targetPath, u"c:\\models\\sales.kft");
            EXPECT_EQ(choices.mode, 4);
            EXPECT_TRUE(choices.checkModel);
            return OkOutcome::Ok;
        });
        dialog.SetCheckModel(true);
        // ActiveModel is removed after Initialize, so only Ok sees the missing model.
        if (!c.activeModel)
            tool.application->fields.erase(u"ActiveModel");
        // The language name is set after Initialize, so Ok reads it at the time it runs.
        tool.language->fields[u"Name"] = Value(c.language);
        EXPECT_EQ(dialog.Ok(), c.outcome) << c.what;
        EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_EQ(host.messages[0], u"Current object language is not Kestrelforge.");
        }
        // The generate callback runs exactly once in the "generated" case and never in the others.
        EXPECT_EQ(generated, std::string(c.what) == "generated" ? 1 : 0) << c.what;
    }
}

TEST(GenerationDialogTest, CheckOnlyOkChecksAndClosesWhateverTheOutcome) {
    Tool tool;
    const Ref orders = tool.Package(u"Orders");
    tool.Symbol(orders, u"1bad", u"window");
    FakeHost host;
    GenerationDialog dialog(host, tool.application, true);
    dialog.Initialize();
    dialog.SetGenerate([](const selection::GenerationChoices&) {
        ADD_FAILURE() << "check-only never generates";
        return OkOutcome::Cancel;
    });
    // Check-only Ok asks the host for the "Default" result list, ends the run and closes with Ok,
    // without calling the generate callback.
    EXPECT_EQ(dialog.Ok(), OkOutcome::Ok);
    EXPECT_TRUE(host.Called("GetResultList \"Default\""));
    EXPECT_TRUE(host.Called("End"));

    // A failing call ends the run with its text; the dialog closes.
    tool.language->failing[u"Name"] = u"the language is gone";
    EXPECT_EQ(dialog.Ok(), OkOutcome::Cancel);
    EXPECT_EQ(host.messages.back(), u"the language is gone");
}

TEST(GenerationDialogTest, HelpShowsItsTopic) {
    Tool tool;
    FakeHost host;
    GenerationDialog dialog(host, tool.application, false);
    dialog.Help();
    // Help works without Initialize and asks the host for topic 674.
    EXPECT_TRUE(host.Called("ShowHelp 674"));
}

// --- the service's commands

class NoCallbacks final : public CallbackFactory {
public:
    // Create fails every time, so no callback object can be made in these tests.
    automation::Status Create(Callback, ObjectRef&) override { return automation::kFail; }
};

// Ends each generation dialog as told, after noting its mode.
class ScriptedRunner final : public DialogRunner {
public:
    // Property dialogs are always cancelled; only generation dialogs are scripted.
    DialogEnd RunPropertyDialog(PropertyDialog&, std::uint64_t) override {
        return DialogEnd::Cancel;
    }
    // The title tells which mode the dialog ran in; the dialog then ends with the scripted value.
    DialogEnd RunGenerationDialog(GenerationDialog& dialog, std::uint64_t) override {
        titles.push_back(std::u16string(dialog.Title()));
        return end;
    }
    DialogEnd end = DialogEnd::Ok;
    std::vector<std::u16string> titles;
};

struct ServiceFixture {
    FakeHost host;
    NoCallbacks callbacks;
    ScriptedRunner runner;
    // Members are built in declaration order, so host and callbacks exist before the service that
    // is given them.
    Service service{host, callbacks};
    // The runner is set at construction, so every command's dialog goes through it.
    ServiceFixture() { service.SetDialogRunner(runner); }
};

TEST(GenerationCommandsTest, CheckModelRunsTheDialogInCheckOnlyMode) {
    ServiceFixture f;
    EXPECT_EQ(f.service.KFCheckModel(), automation::kOk);
    // The check-model command shows exactly one dialog, in check-only mode.
    EXPECT_EQ(f.runner.titles, std::vector<std::u16string>{u"Check Model for Kestrelforge"});
}

TEST(GenerationCommandsTest, CodeGenerationAroundTheDialog) {
    {
        // Without a workspace: its failure, no dialog.
        ServiceFixture f;
        f.host.workspace = false;
        // Without a workspace the command fails before any dialog is shown.
        EXPECT_TRUE(automation::Failed(f.service.CodeGeneration()));
        EXPECT_TRUE(f.runner.titles.empty());
    }
    {
        // Cancelled: nothing after the dialog.
        ServiceFixture f;
        f.runner.end = DialogEnd::Cancel;
        // A cancelled dialog still returns kOk, and no command is executed afterwards.
        EXPECT_EQ(f.service.CodeGeneration(), automation::kOk);
        EXPECT_EQ(f.runner.titles, std::vector<std::u16string>{u"Kestrelforge Generation"});
        EXPECT_FALSE(f.host.Called("ExecuteCommand"));
    }
    {
        // OK: refresh, open the target, rebuild (a new target's mode value is 4); Rebuild's
        // result is returned.
        ServiceFixture f;
        // The host knows the target the service opens. failTargetCall makes the target's calls
        // return kFalse, and the command passes that value on.
        f.host.targets[u""] = {};
        f.host.failTargetCall = automation::kFalse;
        EXPECT_EQ(f.service.CodeGeneration(), automation::kFalse);
        std::vector<std::string> after;
        // rfind(prefix, 0) == 0 tests for a prefix, keeping only these three kinds of call in
        // their recorded order.
        for (const std::string& call : f.host.calls)
            if (call.rfind("ExecuteCommand", 0) == 0 || call.rfind("OpenTarget", 0) == 0 ||
                call.rfind("Rebuild", 0) == 0)
                after.push_back(call);
        EXPECT_EQ(after, (std::vector<std::string>{"ExecuteCommand 1033 2 \"\"", "OpenTarget \"\"",
                                                   "Rebuild 1"}));
    }
    {
        // A target that does not open ends the command with that failure.
        ServiceFixture f;
        // The host knows no target, so opening it fails with kFail and Rebuild is never reached.
        EXPECT_EQ(f.service.CodeGeneration(), automation::kFail);
        EXPECT_FALSE(f.host.Called("Rebuild"));
    }
}

TEST(GenerationCommandsTest, ModellingViewNeedsAWorkspace) {
    ServiceFixture f;
    f.host.workspace = false;
    EXPECT_EQ(f.service.GenerateFromModellingView(), automation::kFail);
    // A missing workspace gives this one message and kFail, and no dialog is shown.
    EXPECT_EQ(f.host.messages,
              std::vector<std::u16string>{
                  u"A Kestrelforge workspace is required to complete this operation."});
    EXPECT_TRUE(f.runner.titles.empty());

    ServiceFixture open;
    open.runner.end = DialogEnd::Cancel;
    EXPECT_EQ(open.service.GenerateFromModellingView(), automation::kOk);
    // With a workspace, this command is executed and the dialog runs. Cancelling it still returns
    // kOk.
    EXPECT_TRUE(open.host.Called("ExecuteCommand 1084 0"));
    EXPECT_EQ(open.runner.titles.size(), 1u);
}

} // namespace
} // namespace kf::model::ui
