// The model check over models of the in-memory tool and the recording host: which rule
// fires where, the scope the tree gives, the result list's calls, and failing or odd models.
// The order of findings is the check's own, so they compare as sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/draftora/fixture.h"
#include "kf/draftora/modelfile.h"
#include "kf/draftora/tool.h"
#include "kf/model/check/check.h"
#include "kf/model/location.h"
#include "kf/model/resources.h"
#include "kf/model/selection/kinds.h"

namespace kf::model {
namespace {

using automation::AutomationError;
using automation::Call;
using automation::Get;
using automation::ObjectRef;
using automation::Value;
using selection::SelectionTree;
using test::FakeHost;
using test::Narrow;

// Set as the FileName of each loaded model, so it appears in ResultList.Begin and as oompath in
// the links.
constexpr std::u16string_view kModelFile = u"C:\\models\\m.oom";

// A resource text narrowed to std::string so it can be compared with the recorded calls.
std::string Message(std::int32_t id) {
    return Narrow(Text(id));
}

// A text as the model file quotes it.
std::string Q(const std::string& text) {
    // Wraps the text in double quotes and puts a backslash before each '"' or '\\'. For example,
    // a"b becomes "a\"b".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A class of a package as the model file writes it; its Name is its code unless given.
struct Class {
    std::string code;
    std::string stereotype;                 // none when empty
    std::vector<std::string> children = {}; // attribute, operation and ext lines
    // Replacing this drops Generated=true, as the "3bad" case does with an empty string.
    std::string fields = "Generated=true";  // further fields of the class line
    std::string name = {};
};

// A model file: each package's diagram shows its classes in order.
class ModelText {
public:
    // The model's top-level diagram shows these (ids of packages or classes).
    std::vector<int> topLevel;

    // Adds a package; answers the id its first class gets.
    int Package(const std::string& name, const std::vector<Class>& classes,
                std::vector<int> extraSymbols = {}) {
        // next_ is shared across packages, so ids are unique in the file. The package takes one id
        // and its classes take the following ones. For example, a first package with two classes
        // gets ids 1, 2 and 3 and returns 2, and the next package starts at 4.
        const int packageId = ++next_;
        std::string text = "  package id=" + std::to_string(packageId) + " Name=" + Q(name) +
                           " Code=" + Q(name) + "\n    diagram\n";
        std::string body;
        for (const auto& c : classes) {
            const int id = ++next_;
            text += "      symbol ref=" + std::to_string(id) + "\n";
            body += "    class id=" + std::to_string(id) +
                    " Name=" + Q(c.name.empty() ? c.code : c.name) + " Code=" + Q(c.code);
            if (!c.stereotype.empty())
                body += " Stereotype=" + Q(c.stereotype);
            body += " " + c.fields + "\n";
            for (const auto& child : c.children)
                body += "      " + child + "\n";
        }
        // Extra symbols go after the package's own, so they can show a class a second time.
        for (int ref : extraSymbols)
            text += "      symbol ref=" + std::to_string(ref) + "\n";
        packages_ += text + body;
        // When the package has no classes, this id belongs to nothing of the package.
        return packageId + 1;
    }

    std::string Text() const {
        // The file is the header, the model line, its top-level diagram, then the packages in the
        // order they were added.
        std::string text = "draftora-model 1\nmodel Name=\"M\" Code=\"M\"\n  diagram\n";
        for (int ref : topLevel)
            text += "    symbol ref=" + std::to_string(ref) + "\n";
        return text + packages_;
    }

private:
    int next_ = 0;
    std::string packages_;
};

ObjectRef Item(const ObjectRef& collection, std::int32_t i) {
    return Call(collection, u"Item", {Value(i)}).AsObject();
}
std::int32_t CountOf(const ObjectRef& collection) {
    return Get(collection, u"Count").AsInt();
}

// The generation tree of a model, nothing checked: packages, then each one's symbols.
SelectionTree TreeOf(const ObjectRef& model) {
    // The root holds the model, one item per package, and under each package one item per symbol
    // of its default diagram, labelled with the symbol's Code. No item starts checked.
    SelectionTree tree;
    tree.AddRoot(u"m.oom", selection::kModelImage, model);
    const auto packages = Get(model, u"Packages").AsObject();
    for (std::int32_t p = 0; p < CountOf(packages); ++p) {
        const auto package = Item(packages, p);
        const auto item = tree.Add(SelectionTree::kRoot, Get(package, u"Name").AsString(),
                                   selection::kPackageImage, package);
        const auto symbols = Get(Get(package, u"DefaultDiagram").AsObject(), u"Symbols").AsObject();
        for (std::int32_t s = 0; s < CountOf(symbols); ++s) {
            const auto symbol = Item(symbols, s);
            tree.Add(item, Get(symbol, u"Code").AsString(), 2, symbol);
        }
    }
    return tree;
}

struct CheckTest : ::testing::Test {
    draftora::Tool tool;
    FakeHost host;

    ObjectRef Load(const std::string& text) {
        // The FileName is set after reading, so Begin and the links carry kModelFile.
        auto model = draftora::ReadModel(tool, text, "m.oom");
        automation::Put(model, u"FileName", Value(std::u16string(kModelFile)));
        return model;
    }
    void Fixture(const std::string& text) {
        tool.ApplyFixture(draftora::ParseFixture(text, "fixture"));
    }

    // Runs the check with the root checked; the display texts of the findings.
    std::set<std::string> CheckAll(const ObjectRef& model, bool* passed = nullptr) {
        auto tree = TreeOf(model);
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        const bool ok = check::CheckModel(host, model, tree, true);
        if (passed)
            *passed = ok;
        return Findings();
    }

    std::set<std::string> Findings() const {
        std::set<std::string> found;
        const std::string item = "ResultList.AddItem \"";
        for (const auto& line : host.calls)
            if (line.rfind(item, 0) == 0)
                found.insert(line.substr(item.size(), line.rfind("\" \"kfp://") - item.size()));
        return found;
    }

    std::size_t CallsStartingWith(const std::string& start) const {
        // rfind(start, 0) == 0 is a prefix test.
        return static_cast<std::size_t>(
            std::count_if(host.calls.begin(), host.calls.end(),
                          [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }
};

std::string Finding(const std::string& package, const std::string& symbol, std::int32_t id) {
    // The display text of a finding: the model place, package and symbol, then the message text.
    return "<Model>::" + package + "." + symbol + ": " + Message(id);
}

TEST_F(CheckTest, EachRuleFiresOnlyWhereItApplies) {
    auto appname = [](const std::string& value) {
        // The value goes through Q, so appname("\"app1\"") writes an initial value that itself
        // contains quotes.
        return "attribute Name=\"appname\" Code=\"appname\" InitialValue=" + Q(value);
    };
    auto op = [](const std::string& name) { return "operation Name=" + Q(name); };
    const struct Case {
        const char* what;
        std::vector<Class> classes;
        std::set<std::pair<std::string, std::int32_t>> findings; // symbol, message
    } cases[] = {
        {"only the second application class, and nothing else on it",
         {{"app1", "application", {appname("\"app1\"")}},
          {"app 2", "application", {appname("app2")}},
          {"app3", "application"}},
         {{"app 2", 40501}, {"app3", 40501}}},
        {"appname without quotes",
         {{"sales", "application", {"attribute Name=\"other\"", appname("sales")}}},
         {{"sales", 40502}}},
        {"appname compares exactly, other attributes do not matter",
         {{"sales",
           "application",
           {"attribute Name=\"AppName\" InitialValue=\"x\"", appname("\"sales\"")}}},
         {}},
        {"function shapes",
         {{"f_one_attr", "function", {op("other"), "attribute Name=\"a\""}},
          {"f_none", "function"},
          {"f_two", "function", {op("f_two"), op("f_two")}},
          {"f_renamed", "function", {op("f_other")}},
          {"f_ok", "function", {op("f_ok")}}},
         {{"f_one_attr", 40503}, {"f_none", 40503}, {"f_two", 40503}, {"f_renamed", 40504}}},
        {"structures with operations",
         {{"s_op", "structure", {op("x")}}, {"s_attr", "structure", {"attribute Name=\"a\""}}},
         {{"s_op", 40505}}},
        {"script kinds without a script",
         {{"m_menu", "menu"},
          {"d_grid", "gridSheet"},
          {"q_query", "query"},
          {"p_pipe", "pipeline"},
          {"j_project", "project"},
          {"m_full", "menu", {}, "Generated=true Header=\"x\""},
          {"w_win", "window"}},
         {{"m_menu", 40508},
          {"d_grid", 40508},
          {"q_query", 40508},
          {"p_pipe", 40508},
          {"j_project", 40508}}},
        {"classes that cannot be generated",
         {{"c1", "control"}, {"b1", "binary"}, {"b2", "Binary"}, {"f1", "Function"}},
         {{"c1", 40506}, {"b1", 40506}}},
        {"the name rule stops a class's other rules",
         {{"1f", "function"},
          {"_w", "window"},
          {"a@b", "userObject"},
          {"a b", "proxyObject"},
          {std::string(40, 'n'), "window"},
          {std::string(41, 'n'), "window"},
          {"a#b", "window"},
          {"bad@one", "binary"}},
         {{"1f", 40500},
          {"_w", 40500},
          {"a@b", 40500},
          {"a b", 40500},
          {std::string(41, 'n'), 40500},
          {"bad@one", 40500}}},
        {"no stereotype, or not generated: never reported",
         {{"1 bad@", ""},
          {"2bad", "binary", {}, "Generated=false"},
          {"3bad", "function", {}, ""},
          {"f_x", "function", {}, "Generated=\"yes\""}},
         {}},
    };
    // Each case has its own tool and one package "P", so ids and tool state do not leak between
    // cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        draftora::Tool fresh;
        FakeHost freshHost;
        ModelText text;
        text.Package("P", c.classes);
        auto model = draftora::ReadModel(fresh, text.Text(), "m.oom");
        auto tree = TreeOf(model);
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        // The fixture's host is reset so that Findings sees only this case's calls.
        host = FakeHost();
        const bool passed = check::CheckModel(host, model, tree, true);
        std::set<std::string> expected;
        for (const auto& [symbol, id] : c.findings)
            expected.insert(Finding("P", symbol, id));
        EXPECT_EQ(Findings(), expected);
        // The check passes exactly when it reports nothing.
        EXPECT_EQ(passed, expected.empty());
    }
}

TEST_F(CheckTest, AGridSheetSourceTheIdeRefusesIsAFindingWithItsText) {
    ModelText text;
    text.Package("P", {{"d_ok",
                        "gridSheet",
                        {"ext name=\"definition\" value=\"release 1;\""},
                        "Generated=true Header=\"h\""}});
    // A source the IDE accepts gives no finding. The recorded calls show that the check passes the
    // class's definition text.
    auto model = Load(text.Text());
    EXPECT_TRUE(CheckAll(model).empty());
    // The source comes from the class's own template.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"GetResultList \"Default\" \"\"",
                                        "ResultList.Begin \"Check Model\" \"C:\\models\\m.oom\"",
                                        "CheckGridSheetSource \"release 1;\"", "ResultList.End"}));

    host = FakeHost();
    // The IDE's error text becomes the text of the finding.
    host.gridSheetError = u"Line 1: unknown column";
    EXPECT_EQ(CheckAll(model), (std::set<std::string>{"<Model>::P.d_ok: Line 1: unknown column"}));
    host = FakeHost();
    // A refusal without a text still gives a finding, with nothing after ": ".
    host.refuseGridSheet = true;
    EXPECT_EQ(CheckAll(model), (std::set<std::string>{"<Model>::P.d_ok: "}));
}

TEST_F(CheckTest, TheResultListGetsOneEntryPerDisplayTextWithItsLink) {
    ModelText text;
    // The class shown twice on its package's diagram: one finding.
    const int bin = text.Package("P&Q", {{"b_1", "binary"}, {"w_ok", "window"}}, {2});
    ASSERT_EQ(bin, 2);
    text.topLevel = {1, 3, 2}; // the package, then two classes: only the first class counts
    auto model = Load(text.Text());
    bool passed = true;
    const auto found = CheckAll(model, &passed);
    EXPECT_FALSE(passed);
    EXPECT_EQ(found,
              (std::set<std::string>{Finding("P&Q", "b_1", 40506), Finding("P&Q", "w_ok", 40507)}));
    const std::vector<std::string> calls = host.calls;
    // The calls are GetResultList, Begin, SetSummary, two AddItem, Show and End. The two items
    // come in the check's own order, so they are found by search.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1], "ResultList.Begin \"Check Model\" \"C:\\models\\m.oom\"");
    EXPECT_EQ(calls[2], "ResultList.SetSummary \"Check Model\" \"2 Error(s)\"");
    EXPECT_EQ(calls[5], "ResultList.Show");
    EXPECT_EQ(calls[6], "ResultList.End");
    // %d becomes the command id and %s the symbol. The "&" of the package name is escaped as %26
    // in the link.
    const std::string link = "kfp://?action=plugin&srvcid={45ACFB1E-174F-4FB7-8BF4-C585BEBA5B33}"
                             "&cmdid=%d&oompath=C:\\models\\m.oom&package=P%26Q&symbol=%s";
    auto linkFor = [&](const char* command, const char* symbol) {
        std::string l = link;
        l.replace(l.find("%d"), 2, command);
        l.replace(l.find("%s"), 2, symbol);
        return l;
    };
    EXPECT_EQ(CallsStartingWith("ResultList.AddItem"), 2u);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "ResultList.AddItem \"" + Finding("P&Q", "w_ok", 40507) + "\" \"" +
                            linkFor("30004", "w_ok") + "\""),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "ResultList.AddItem \"" + Finding("P&Q", "b_1", 40506) + "\" \"" +
                            linkFor("30007", "b_1") + "\""),
              calls.end());
    // In generation mode the user is also told to fix them, after the list is ended.
    host = FakeHost();
    auto tree = TreeOf(model);
    tree.CheckWithDescendants(SelectionTree::kRoot, true);
    // In generation mode a failing check also returns false.
    EXPECT_FALSE(check::CheckModel(host, model, tree, false));
    ASSERT_GE(host.calls.size(), 2u);
    // End is second to last, so the list is closed before the message is shown.
    EXPECT_EQ(host.calls[host.calls.size() - 2], "ResultList.End");
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(Text(40105))});
}

TEST_F(CheckTest, WithoutProblemsOnlyBeginAndEnd) {
    ModelText text;
    text.Package("P", {{"w_ok", "window"}, {"plain", ""}});
    auto model = Load(text.Text());
    // In both modes, a model with nothing to report gives no summary, no Show and no message.
    for (const bool checkOnly : {true, false}) {
        host = FakeHost();
        auto tree = TreeOf(model);
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        EXPECT_TRUE(check::CheckModel(host, model, tree, checkOnly));
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{
                      "GetResultList \"Default\" \"\"",
                      "ResultList.Begin \"Check Model\" \"C:\\models\\m.oom\"", "ResultList.End"}));
    }
}

TEST_F(CheckTest, TheTreeChoosesWhatIsChecked) {
    ModelText text;
    text.Package("P1", {{"b_a", "binary"}, {"b_b", "binary"}});
    text.Package("P2", {{"app1", "application"}, {"app2", "application"}, {"c_c", "control"}});
    // With ids P1=1, b_a=2, b_b=3, P2=4, 5 is app1.
    text.topLevel = {5}; // app1 on the top-level diagram
    auto model = Load(text.Text());
    const std::string topLevel = Finding("P2", "app1", 40507);
    const struct Case {
        const char* what;
        // The first index picks a package among the root's children, and the second a class among
        // that package's children.
        std::vector<std::pair<std::size_t, int>> checked; // package, class (-1: the package)
        bool root;
        std::set<std::string> findings;
    } cases[] = {
        {"the root: the whole model",
         {},
         true,
         {topLevel, Finding("P1", "b_a", 40506), Finding("P1", "b_b", 40506),
          Finding("P2", "app2", 40501), Finding("P2", "c_c", 40506)}},
        {"a checked package: its diagram, without the top level",
         {{1, -1}},
         false,
         {Finding("P2", "app2", 40501), Finding("P2", "c_c", 40506)}},
        {"classes of an unchecked package: each as a class",
         {{0, 1}, {1, 1}},
         false,
         {Finding("P1", "b_b", 40506)}},
        {"nothing checked", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = TreeOf(model);
        // The root is checked only where the case asks, so the other cases start with nothing
        // checked.
        if (c.root)
            tree.CheckWithDescendants(SelectionTree::kRoot, true);
        for (const auto& [p, k] : c.checked) {
            const auto package = tree.Children(SelectionTree::kRoot)[p];
            tree.UserSetChecked(
                k < 0 ? package : tree.Children(package)[static_cast<std::size_t>(k)], true);
        }
        host = FakeHost();
        EXPECT_EQ(check::CheckModel(host, model, tree, true), c.findings.empty());
        EXPECT_EQ(Findings(), c.findings);
    }
}

TEST_F(CheckTest, WithoutTheResultListNothingIsChecked) {
    ModelText text;
    text.Package("P", {{"b_1", "binary"}});
    auto model = Load(text.Text());
    auto tree = TreeOf(model);
    tree.CheckWithDescendants(SelectionTree::kRoot, true);
    // These members would fail if they were reached.
    Fixture("fail Model.Packages broken\nfail Model.Filename broken\n");
    host.resultList = false;
    // Without a result list the check returns true. The only recorded call shows that no failing
    // member was read.
    EXPECT_TRUE(check::CheckModel(host, model, tree, false));
    EXPECT_EQ(host.calls, std::vector<std::string>{"GetResultList \"Default\" \"\""});
}

TEST_F(CheckTest, AFailingCallEndsTheListAndReachesTheCaller) {
    ModelText text;
    text.Package("P", {{"b_1", "binary"}, {"f_1", "function", {"operation Name=\"f_1\""}}});
    text.topLevel = {2};
    // Each member fails in turn. Its error must reach the caller unchanged, and the list must
    // still be begun and ended once, with End last and no message shown.
    for (const char* member :
         {"Model.Packages", "Diagram.Symbols", "Collection.Item", "Symbol.Object",
          "Class.Generated", "Class.Operations", "Symbol.ObjectLocation", "Package.Model"}) {
        SCOPED_TRACE(member);
        draftora::Tool fresh;
        auto model = draftora::ReadModel(fresh, text.Text(), "m.oom");
        auto tree = TreeOf(model);
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        // The fixture is applied after TreeOf, so building the tree still reads these members
        // normally.
        fresh.ApplyFixture(
            draftora::ParseFixture(std::string("fail ") + member + " broken\n", "fixture"));
        host = FakeHost();
        try {
            check::CheckModel(host, model, tree, false);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Description(), u"broken");
        }
        EXPECT_EQ(CallsStartingWith("ResultList.Begin"), 1u);
        EXPECT_EQ(CallsStartingWith("ResultList.End"), 1u);
        EXPECT_EQ(host.calls.back(), "ResultList.End");
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_F(CheckTest, OddModelsGiveTheirFindingsAndNothingElse) {
    // Used as the Name of b_named, to check that the link gives it back unchanged.
    const std::string specialName = "a<b>&amp;'\"c%20?=+";
    ModelText text;
    text.Package("P",
                 {{std::string(10000, 'x'), "window"},
                  {std::string(10000, 'y'), ""},
                  {"b_named", "binary", {}, "Generated=true", specialName},
                  {"w_gone", "binary"}},
                 {});
    auto model = Load(text.Text());
    // The last class leaves the model while the tree still shows its symbol, which then has
    // no object. Each class is checked by itself.
    auto tree = TreeOf(model);
    const auto package = Item(Get(model, u"Packages").AsObject(), 0);
    const auto classes = Get(package, u"Classes").AsObject();
    // Removes the fourth class, w_gone.
    ASSERT_TRUE(Call(classes, u"Remove", {Value(Item(classes, 3)), Value(true)}).AsBool());
    const auto packageItem = tree.Children(SelectionTree::kRoot)[0];
    for (const auto item : tree.Children(packageItem))
        tree.UserSetChecked(item, true);
    // Every symbol item is checked but the package item is not, so each class is checked as a
    // class.
    ASSERT_FALSE(tree.IsChecked(packageItem));
    EXPECT_FALSE(check::CheckModel(host, model, tree, true));
    const auto found = Findings();
    // Only the long window class and the binary class are reported. The long class without a
    // stereotype is not.
    EXPECT_EQ(found, (std::set<std::string>{Finding("P", std::string(10000, 'x'), 40500),
                                            Finding("P", specialName, 40506)}));
    // The link gives the names back as they are.
    for (const auto& line : host.calls) {
        if (line.find("b_named") == std::string::npos &&
            line.find(specialName) == std::string::npos)
            continue;
        // Starts after the opening quote and drops the closing one.
        const auto start = line.rfind("\"kfp://") + 1;
        const auto link = line.substr(start, line.size() - start - 1);
        const auto parts = ParseLocation(std::u16string(link.begin(), link.end()));
        // The symbol field carries the class's Name, not its code.
        EXPECT_EQ(Narrow(LocationValue(parts, u"symbol")), specialName);
        EXPECT_EQ(LocationValue(parts, u"package"), u"P");
    }

    // Members the objects do not know read empty: the rules do not apply.
    host = FakeHost();
    // Stereotype and Code read as empty, so no rule applies and nothing is reported.
    Fixture("unknown Class.Stereotype\nunknown Class.Code\n");
    EXPECT_TRUE(CheckAll(model).empty());

    // Tree items without objects, and an empty tree.
    host = FakeHost();
    // Package and symbol items with no objects behind them.
    SelectionTree bare;
    bare.AddRoot(u"m.oom", selection::kModelImage, model);
    const auto empty = bare.Add(SelectionTree::kRoot, u"P", selection::kPackageImage, nullptr);
    bare.Add(empty, u"x", 2, nullptr);
    bare.UserSetChecked(bare.Children(empty)[0], true);
    // A checked item with no object is skipped and gives no finding.
    EXPECT_TRUE(check::CheckModel(host, model, bare, true));
    bare.UserSetChecked(empty, true);
    EXPECT_TRUE(check::CheckModel(host, model, bare, true));
    // An empty tree passes too.
    EXPECT_TRUE(check::CheckModel(host, model, SelectionTree(), true));
    // Each of the three runs still ends the list.
    EXPECT_EQ(CallsStartingWith("ResultList.End"), 3u);
}

} // namespace
} // namespace kf::model
