// The tool as the plug-in drives it: by member name through the automation layer.
#include <gtest/gtest.h>

#include <filesystem>

#include "kf/automation/automation.h"
#include "kf/draftora/tool.h"

namespace kf::draftora {
namespace {

using kf::automation::AutomationError;
using kf::automation::Call;
using kf::automation::Get;
using kf::automation::Put;

class DraftoraTest : public ::testing::Test {
protected:
    // Each test gets its own directory, named from the random seed and the test name, so
    // concurrent or repeated runs do not share files.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kf-draftora-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        app = Get(tool.Plugout(), u"Application").AsObject();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Widens each UTF-8 byte to a char16_t, which is right only for ASCII paths.
    std::u16string File(const char* name) {
        auto s = (dir / name).u8string();
        return {s.begin(), s.end()};
    }
    // Items are indexed from zero.
    ObjectRef Item(const ObjectRef& collection, int i) {
        return Call(collection, u"Item", {i}).AsObject();
    }
    int Count(const ObjectRef& collection) { return Get(collection, u"Count").AsInt(); }

    std::filesystem::path dir;
    Tool tool;
    ObjectRef app;
};

// The steps of a new model with its application class.
TEST_F(DraftoraTest, NewModelWithPackageClassAndSymbols) {
    // Only the Language option is read from the option string; Diagram is ignored, and the default
    // diagram is named ClassDiagram_1 regardless.
    auto model = Call(app, u"CreateModel",
                      {Value(kModelClass), u"|Language=Kestrelforge|Diagram=ClassDiagram", 1})
                     .AsObject();
    ASSERT_TRUE(model);
    EXPECT_EQ(Get(Get(model, u"ObjectLanguage").AsObject(), u"Name").AsString(), u"Kestrelforge");
    EXPECT_EQ(Get(app, u"ActiveModel").AsObject(), model);
    auto diagram = Get(model, u"DefaultDiagram").AsObject();
    EXPECT_TRUE(Call(diagram, u"IsKindOf", {kDiagramClass}).AsBool());
    EXPECT_FALSE(Call(diagram, u"IsKindOf", {kModelClass}).AsBool());
    auto package = Call(diagram, u"ConvertToPackage").AsObject();
    Put(package, u"Name", u"Orders");
    Put(package, u"Code", u"orders");
    auto cls = Call(package, u"CreateObject", {kClassClass, u"", -1, 1}).AsObject();
    EXPECT_EQ(Get(cls, u"ClassKind").AsInt(), kClassClass);
    Put(cls, u"Code", u"app");
    Put(cls, u"StereoType", u"application"); // the other spelling of Stereotype
    EXPECT_EQ(Get(cls, u"Stereotype").AsString(), u"application");
    auto attr = Call(cls, u"CreateObject", {kAttributeClass, u"", -1, 1}).AsObject();
    Put(attr, u"DataType", u"string");
    auto op = Call(cls, u"CreateObject", {kOperationClass, u"", -1, 1}).AsObject();
    Put(op, u"ReturnType", u"integer");
    // A package does not accept attributes, so creating one there throws.
    EXPECT_THROW(Call(package, u"CreateObject", {kAttributeClass, u"", -1, 1}), AutomationError);

    auto packageSymbol = Call(diagram, u"AttachObject", {package}).AsObject();
    auto pdiagram = Get(package, u"DefaultDiagram").AsObject();
    auto classSymbol = Call(pdiagram, u"AttachObject", {cls}).AsObject();
    EXPECT_EQ(Call(pdiagram, u"AttachObject", {cls}).AsObject(), classSymbol); // once only
    EXPECT_EQ(Get(packageSymbol, u"Object").AsObject(), package);
    EXPECT_EQ(Get(classSymbol, u"Code").AsString(), u"app");
    // Centering fails on a diagram that does not hold the symbol. On its own diagram it makes that
    // diagram active and selects the class, as the next checks confirm.
    EXPECT_THROW(Call(diagram, u"CenterAndScaleView", {classSymbol, 100}), AutomationError);
    Call(pdiagram, u"CenterAndScaleView", {classSymbol, 100});
    EXPECT_EQ(Get(app, u"ActiveDiagram").AsObject(), pdiagram);
    auto selection = Get(app, u"ActiveSelection").AsObject();
    ASSERT_EQ(Count(selection), 1);
    EXPECT_EQ(Item(selection, 0), cls);

    // Saved and opened again in a fresh tool: the same structure.
    EXPECT_TRUE(Call(model, u"Save", {File("new.oom"), 0}).AsBool());
    EXPECT_EQ(Get(model, u"FileName").AsString(), File("new.oom"));
    Tool other;
    auto reopened =
        Call(Get(other.Plugout(), u"Application").AsObject(), u"OpenModel", {File("new.oom"), 1})
            .AsObject();
    auto p2 = Item(Get(reopened, u"Packages").AsObject(), 0);
    auto c2 = Item(Get(p2, u"Classes").AsObject(), 0);
    EXPECT_EQ(Get(c2, u"Stereotype").AsString(), u"application");
    EXPECT_EQ(Get(Item(Get(c2, u"Operations").AsObject(), 0), u"ReturnType").AsString(),
              u"integer");
    auto s2 = Item(Get(Get(p2, u"DefaultDiagram").AsObject(), u"Symbols").AsObject(), 0);
    EXPECT_EQ(Get(s2, u"Object").AsObject(), c2);
}

TEST_F(DraftoraTest, CollectionsCountItemFromZeroAndRemove) {
    auto model = Call(app, u"CreateModel", {Value(kModelClass), u"", 1}).AsObject();
    auto diagram = Get(model, u"DefaultDiagram").AsObject();
    auto package = Call(diagram, u"ConvertToPackage").AsObject();
    auto pdiagram = Get(package, u"DefaultDiagram").AsObject();
    ObjectRef classes[3];
    for (auto& c : classes) {
        c = Call(package, u"CreateObject", {kClassClass, u"", -1, 1}).AsObject();
        Call(pdiagram, u"AttachObject", {c});
    }
    auto list = Call(package, u"GetCollection", {u"Classes"}).AsObject();
    ASSERT_EQ(Count(list), 3);
    EXPECT_EQ(Item(list, 0), classes[0]);
    EXPECT_EQ(Item(list, 2), classes[2]);
    // Both ends are checked: index 3 of three items and -1 both throw.
    EXPECT_THROW(Item(list, 3), AutomationError);
    EXPECT_THROW(Item(list, -1), AutomationError);
    EXPECT_TRUE(Call(list, u"Remove", {classes[1], true}).AsBool());
    // A second Remove of the same class reports false because it is no longer in the list.
    EXPECT_FALSE(Call(list, u"Remove", {classes[1], true}).AsBool());
    EXPECT_EQ(Count(list), 2);
    EXPECT_EQ(Item(list, 1), classes[2]);
    // The removed class's symbol goes with it.
    auto symbols = Get(pdiagram, u"Symbols").AsObject();
    // Three symbols were attached, one per class, and only the removed class's symbol is gone.
    ASSERT_EQ(Count(symbols), 2);
    EXPECT_EQ(Get(Item(symbols, 1), u"Object").AsObject(), classes[2]);

    // Workspace children: "filename" and Close; Remove after Close finds nothing.
    EXPECT_TRUE(Call(model, u"Save", {File("a.oom"), 0}).AsBool());
    auto children = Get(Get(app, u"ActiveWorkspace").AsObject(), u"Children").AsObject();
    ASSERT_EQ(Count(children), 1);
    auto child = Item(children, 0);
    EXPECT_EQ(Get(child, u"filename").AsString(), File("a.oom"));
    // Closing the document closes its model: no models remain, so ActiveModel has nothing to fall
    // back on.
    Call(child, u"Close");
    EXPECT_FALSE(Call(children, u"Remove", {child, true}).AsBool());
    EXPECT_EQ(Count(children), 0);
    EXPECT_EQ(Count(Get(app, u"Models").AsObject()), 0);
    EXPECT_EQ(Get(app, u"ActiveModel").AsObject(), nullptr);
}

TEST_F(DraftoraTest, WorkspaceAddsDocumentsAtPositionsAndOpensEachModelOnce) {
    for (const char* name : {"a.oom", "b.oom"}) {
        auto m = Call(app, u"CreateModel", {Value(kModelClass), u"", 1}).AsObject();
        Call(m, u"Save", {File(name), 0});
    }
    auto workspace = Get(app, u"ActiveWorkspace").AsObject();
    // Closing the workspace closes both models, so the AddDocument calls below read them again
    // from disk.
    Call(workspace, u"Close");
    EXPECT_EQ(Count(Get(app, u"Models").AsObject()), 0);
    Call(workspace, u"AddDocument", {File("b.oom"), 0});
    // Inserted at position 0 after b.oom, a.oom becomes the first child.
    Call(workspace, u"AddDocument", {File("a.oom"), 0});
    auto children = Get(workspace, u"Children").AsObject();
    ASSERT_EQ(Count(children), 2);
    EXPECT_EQ(Get(Item(children, 0), u"filename").AsString(), File("a.oom"));
    // Same file in another letter case: the open model.
    Call(app, u"OpenModel", {File("A.OOM"), 1});
    EXPECT_EQ(Count(Get(app, u"Models").AsObject()), 2);
    // A missing file throws instead of adding an empty document.
    EXPECT_THROW(Call(workspace, u"AddDocument", {File("missing.oom"), 2}), AutomationError);
}

// A recording stand-in for the plug-in's workspace event sink.
class Sink : public AutoObject {
public:
    // Answers yes to any member name so that every callback reaches Invoke.
    bool HasMember(std::u16string_view) override { return true; }
    // Records each member and the first argument; OnOpenModel fails with E_NOTIMPL to show a
    // failing callback is journaled but swallowed.
    InvokeResult Invoke(std::u16string_view m, InvokeKind, std::span<const Value> a) override {
        calls.push_back(std::u16string(m));
        if (!a.empty())
            last = a[0];
        return m == u"OnOpenModel" ? InvokeResult::Fail(u"E_NOTIMPL") : InvokeResult::Ok();
    }
    std::vector<std::u16string> calls;
    Value last;
};

TEST_F(DraftoraTest, StartUpMembersAndSinkCallbacks) {
    EXPECT_EQ(Get(tool.Plugout(), u"Version").AsString(), kDefaultVersion);
    EXPECT_FALSE(Get(app, u"RegistryHome").AsString().empty());
    auto client = Get(app, u"ExternalClientAdapter").AsObject();
    auto events = Get(client, u"ExternalEventSinkAdapter").AsObject();
    auto layout = Get(client, u"ExternalLayoutManagerAdapter").AsObject();
    ASSERT_TRUE(events && layout);
    auto sink = std::make_shared<Sink>();
    Put(events, u"WorkspaceEventSink", sink);
    Put(layout, u"LayoutManager", sink);
    EXPECT_EQ(Get(layout, u"LayoutManager").AsObject(), sink);
    // Both the first and fourth slots get the sink; the journal below shows 0x1234 as 4660u.
    Call(tool.Plugout(), u"Connect",
         {sink, std::uint32_t(0x1234), 139, sink, ObjectRef(), ObjectRef()});

    auto model = Call(app, u"CreateModel", {Value(kModelClass), u"", 1}).AsObject();
    Call(model, u"Save", {File("m.oom"), 0});
    Call(Item(Get(Get(app, u"ActiveWorkspace").AsObject(), u"Children").AsObject(), 0), u"Close");
    // Exactly one call: CreateModel sends no open callback and Save sends none.
    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0], u"OnCloseModel");
    EXPECT_EQ(sink->last.AsObject(), model);
    Call(app, u"OpenModel", {File("m.oom"), 1});
    // OpenModel reads m.oom again because closing removed it, so the open callback fires even
    // though the sink fails it.
    EXPECT_EQ(sink->calls.back(), u"OnOpenModel"); // its failure does not stop the tool

    const auto& lines = tool.journal().Lines();
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // Journal lines take the form "Kind.Member kind(args) -> result", with objects shown as
    // "object".
    EXPECT_TRUE(has("Plugout.Connect call(object, 4660u, 139, object, null, null) -> empty"));
    EXPECT_TRUE(has("EventSinkAdapter.WorkspaceEventSink put(object) -> empty"));
    EXPECT_TRUE(has("callback WorkspaceEventSink.OnCloseModel call(Model(m.oom)) -> empty"));
    EXPECT_TRUE(
        has("callback WorkspaceEventSink.OnOpenModel call(Model(m.oom)) -> error \"E_NOTIMPL\""));
}

TEST_F(DraftoraTest, DockableViewsAndTheStatusBarTheToolWritesTo) {
    auto browser = Get(app, u"BrowserView").AsObject();
    ASSERT_TRUE(browser);
    // Views are cached per kind, so a second read returns the same object.
    EXPECT_EQ(Get(app, u"BrowserView").AsObject(), browser); // one per application
    EXPECT_NE(Get(app, u"OutputView").AsObject(), browser);
    EXPECT_EQ(Get(Get(app, u"ResultListView").AsObject(), u"Name").AsString(), u"ResultList");

    Fixture status;
    status.steps.push_back({"status", {u"Ready"}, 1});
    auto bar = std::make_shared<Sink>();
    Call(tool.Plugout(), u"Connect", {bar, std::uint32_t(1), 139, bar, ObjectRef(), ObjectRef()});
    tool.ApplyFixture(status);
    ASSERT_EQ(bar->calls, std::vector<std::u16string>{u"SetPaneText"});
    EXPECT_EQ(tool.journal().Lines().back(),
              "callback ShellStatusBar.SetPaneText call(0, \"Ready\", true) -> empty");
    // Disconnected (a Connect without objects): the status goes nowhere.
    Call(tool.Plugout(), u"Connect", {ObjectRef(), 0, 0, ObjectRef(), ObjectRef(), ObjectRef()});
    tool.ApplyFixture(status);
    // Still one call: the second status went nowhere.
    EXPECT_EQ(bar->calls.size(), 1u);
}

// OpenView hands the diagram's view object to the connected shell callback, one object per
// diagram while its model is open; the number it travels as finds it, and nothing else does.
TEST_F(DraftoraTest, OpenViewCallsTheShellCallbackWhileConnected) {
    auto model = Call(app, u"CreateModel", {Value(kModelClass), u"", 1}).AsObject();
    Call(model, u"Save", {File("v.oom"), 0});
    auto diagram = Get(model, u"DefaultDiagram").AsObject();
    auto shell = std::make_shared<Sink>();
    // Nothing is connected, so no view object is made or numbered yet.
    Call(diagram, u"OpenView");
    EXPECT_TRUE(shell->calls.empty()); // not connected: nobody to tell

    Call(tool.Plugout(), u"Connect", {shell, 1, 139, ObjectRef(), ObjectRef(), ObjectRef()});
    Call(diagram, u"OpenView");
    ASSERT_EQ(shell->calls, std::vector<std::u16string>{u"OnViewOpen"});
    const ObjectRef view = shell->last.AsObject();
    // Without a view-object maker the diagram itself is handed out, and its number is its address.
    EXPECT_EQ(view, diagram);
    const auto number = reinterpret_cast<std::uintptr_t>(view.get());
    // The callback's line comes first: the OpenView call's is written when it returns.
    const auto& lines = tool.journal().Lines();
    // Second to last: the callback line is written inside OpenView, before OpenView's own line.
    EXPECT_EQ(
        lines[lines.size() - 2],
        "callback ShellCallBack.OnViewOpen call(Diagram(ClassDiagram_1)) -> empty (dispatch " +
            std::to_string(number) + ")");
    EXPECT_EQ(tool.FindViewObject(number), view);
    // An adjacent number belongs to no handed-out object.
    EXPECT_EQ(tool.FindViewObject(number + 1), nullptr);
    Call(diagram, u"OpenView");
    EXPECT_EQ(shell->last.AsObject(), view); // the same object again

    // A report answers its model but not the base object's members.
    Fixture report;
    // The report step finds v.oom already open, so it only creates and shows the report.
    report.steps.push_back({"report", {File("v.oom")}, 1});
    tool.ApplyFixture(report);
    const ObjectRef shown = shell->last.AsObject();
    EXPECT_EQ(Get(shown, u"Model").AsObject(), model);
    EXPECT_FALSE(shown->HasMember(u"IsKindOf"));
    tool.ApplyFixture(report); // once per report
    // Three calls in all: two OpenView calls and the first report step.
    EXPECT_EQ(shell->calls.size(), 3u);

    // A closed model's views are found no more; Disconnect drops the callback.
    Call(Item(Get(Get(app, u"ActiveWorkspace").AsObject(), u"Children").AsObject(), 0), u"Close");
    // Closing the model drops its view entries on the next lookup.
    EXPECT_EQ(tool.FindViewObject(number), nullptr);
    auto other = Call(app, u"CreateModel", {Value(kModelClass), u"", 1}).AsObject();
    Call(tool.Plugout(), u"Disconnect");
    Call(Get(other, u"DefaultDiagram").AsObject(), u"OpenView");
    // After Disconnect the other model's OpenView reaches nobody, so the count stays at 3.
    EXPECT_EQ(shell->calls.size(), 3u);
}

TEST_F(DraftoraTest, MemberNamesIgnoreCaseAndUnknownNamesAreJournaled) {
    EXPECT_TRUE(app->HasMember(u"activemodel"));
    // Disconnect is a plug-out member, not an application member.
    EXPECT_FALSE(app->HasMember(u"Disconnect"));
    EXPECT_TRUE(Get(app, u"NoSuchMember").IsEmpty());
    // An unknown get returns empty rather than throwing, and the journal marks it "unknown".
    EXPECT_EQ(tool.journal().Lines().back(), "Application.NoSuchMember get() -> unknown");
    auto model = Call(app, u"createmodel", {Value(kModelClass), u"", 1}).AsObject();
    Put(model, u"FILENAME", u"x.oom");
    EXPECT_EQ(Get(model, u"Filename").AsString(), u"x.oom");
    // Collections are read-only properties, so a put throws.
    EXPECT_THROW(Put(model, u"Packages", 1), AutomationError); // read-only
}

} // namespace
} // namespace kf::draftora
