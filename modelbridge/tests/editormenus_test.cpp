// The editors' menus end to end: the started service asks the in-memory tool's layout adapter
// for its menus and toolbars and hands each editor kind's set to a new host menu service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/draftora/node.h"
#include "kf/draftora/tool.h"
#include "kf/model/memorycallbacks.h"
#include "kf/model/service.h"
#include "kf/model/ui/editorcommands.h"
#include "kf/model/ui/editorlife.h"
#include "kf/model/ui/editorsets.h"

namespace kf::model::ui {
namespace {

using automation::kFail;
using automation::kOk;
using automation::kUnexpected;
using automation::MenuEntry;

// Members are built in declaration order, so host and callbacks exist before service takes them.
// The constructor body runs after all four, and the destructor detaches the callbacks before
// service, then the rest, is destroyed.
struct Harness {
    explicit Harness(std::u16string_view version) {
        draftora::Fixture fixture;
        fixture.version = std::u16string(version);
        tool.ApplyFixture(std::move(fixture));
        // The fake host hands out the tool's plug-out.
        host.plugout = tool.Plugout();
        callbacks.Attach(&service);
    }
    ~Harness() { callbacks.Attach(nullptr); }

    // The places registered, in menu id order, as their last four hex digits.
    std::vector<std::string> Places() const {
        std::vector<std::string> out;
        for (const auto& [id, menus] : host.menus)
            out.push_back(test::Narrow(id.substr(5, 4)));
        return out;
    }
    // The menu registered last for the place's id; at throws std::out_of_range if the place was
    // never registered.
    const automation::PluginMenu& At(int place) const {
        return host.menus.at(EditorMenuId(place)).back();
    }

    draftora::Tool tool;
    test::FakeHost host;
    MemoryCallbacks callbacks;
    Service service{host, callbacks};
};

std::vector<std::int32_t> Commands(const std::vector<MenuEntry>& items) {
    std::vector<std::int32_t> out;
    for (const MenuEntry& e : items)
        out.push_back(e.command);
    return out;
}

// Before Initialize, ShowEditorMenus answers kUnexpected. Afterwards each editor kind registers
// its own set of places.
TEST(EditorMenus, EachKindHandsItsSetOver) {
    Harness h(u"10.1.0.1056");
    std::unique_ptr<automation::HostMenuService> set;
    std::vector<KindTool> kinds;
    EXPECT_EQ(ShowEditorMenus(h.service, {EditorKind::ObjectDiagram, {}, 0, {}}, set, kinds),
              kUnexpected);
    ASSERT_EQ(h.service.Initialize(), kOk);

    // The object diagram registers places 1 to A, C and D, but not B, E or F.
    const EditorSetInput diagram{EditorKind::ObjectDiagram, h.service.Version(), 0, {}};
    ASSERT_EQ(ShowEditorMenus(h.service, diagram, set, kinds), kOk);
    EXPECT_EQ(h.Places(),
              (std::vector<std::string>{"0001", "0002", "0003", "0004", "0005", "0006", "0007",
                                        "0008", "0009", "000A", "000C", "000D"}));
    // "&View" without its second-to-last item and 2541 to 2543; "L&anguage" keeps 3007.
    EXPECT_EQ(Commands(h.At(3).bar[0].items),
              (std::vector<std::int32_t>{2517, 2518, 2531, 0, 118}));
    EXPECT_EQ(Commands(h.At(6).bar[0].items), (std::vector<std::int32_t>{3007}));
    // Captions keep their "&" accelerator markers.
    EXPECT_EQ(h.At(2).bar[0].items[0].caption, u"&Undo");
    // A tool of build 1056 gets the plug-in's own kind-tool toolbar.
    EXPECT_EQ(h.At(10).bar[0], (MenuEntry{31002, u"application", {}}));
    // Six kind tools are handed back for the diagram.
    EXPECT_EQ(kinds.size(), 6u);

    h.host.menus.clear();
    // The report set uses places 1, 2, 7, 8 and C to F, and hands back no kind tools.
    ASSERT_EQ(ShowEditorMenus(h.service, {EditorKind::ObjectReport, h.service.Version(), 0, {}},
                              set, kinds),
              kOk);
    EXPECT_EQ(h.Places(), (std::vector<std::string>{"0001", "0002", "0007", "0008", "000C", "000D",
                                                    "000E", "000F"}));
    EXPECT_TRUE(kinds.empty());

    h.host.menus.clear();
    // The physical model is shown with kPhysicalDiagramClass and registers places 1 to 5, 7 to 9,
    // B, C and D.
    ASSERT_EQ(
        ShowEditorMenus(h.service,
                        {EditorKind::PhysicalModel, h.service.Version(), kPhysicalDiagramClass, {}},
                        set, kinds),
        kOk);
    EXPECT_EQ(h.Places(), (std::vector<std::string>{"0001", "0002", "0003", "0004", "0005", "0007",
                                                    "0008", "0009", "000B", "000C", "000D"}));
    EXPECT_EQ(h.At(9).secondTable, 10116);
}

// With a build-1121 tool, place 10 holds a toolbar of six entries, the first of them captioned
// "application".
TEST(EditorMenus, ANewerToolGivesItsOwnKindToolbar) {
    Harness h(u"10.1.0.1121");
    ASSERT_EQ(h.service.Initialize(), kOk);
    std::unique_ptr<automation::HostMenuService> set;
    std::vector<KindTool> kinds;
    ASSERT_EQ(ShowEditorMenus(h.service, {EditorKind::ObjectDiagram, h.service.Version(), 0, {}},
                              set, kinds),
              kOk);
    EXPECT_EQ(h.At(10).bar.size(), 6u);
    EXPECT_EQ(h.At(10).bar[0].caption, u"application");
    EXPECT_EQ(h.At(10).description, automation::PluginMenu::Description::Toolbar);
}

// Away from Windows the custom tools come from the registry reader's file, under the tool's
// RegistryHome.
TEST(EditorMenus, KindNumbersComeFromTheCustomTools) {
    // The registry file names "Window", a key that differs in case from the kind "window", and
    // still sets that kind's number. "structure" takes 40002 from a string value, while "function"
    // set to "none" keeps its own 31005.
    const auto file = std::filesystem::path(::testing::TempDir()) / "customtools.reg";
    std::ofstream(file) << "REGEDIT4\n"
                           "[HKEY_CURRENT_USER\\SOFTWARE\\Draftora\\10\\General\\CustomTools]\n"
                           "\"Window\"=dword:00009c41\n\"structure\"=\"40002\"\n"
                           "\"function\"=\"none\"\n";
    // Set before the harness is built and removed as soon as ShowEditorMenus returns, before any
    // assertion, so a failing assertion cannot leave the variable set for later tests. setenv and
    // unsetenv are POSIX calls.
    setenv("KF_REGISTRY_FILE", file.c_str(), 1);
    Harness h(u"10.1.0.1056");
    ASSERT_EQ(h.service.Initialize(), kOk);
    std::unique_ptr<automation::HostMenuService> set;
    std::vector<KindTool> kinds;
    // What the input carries is not what the editor reads.
    const EditorSetInput input{
        EditorKind::ObjectDiagram, h.service.Version(), 0, {{u"window", 1u, std::nullopt}}};
    const auto status = ShowEditorMenus(h.service, input, set, kinds);
    unsetenv("KF_REGISTRY_FILE");
    ASSERT_EQ(status, kOk);
    // The kinds keep their fixed order, and the kind toolbar lists the same numbers in the same
    // order.
    EXPECT_EQ(kinds, (std::vector<KindTool>{{u"application", 31002},
                                            {u"window", 40001},
                                            {u"userObject", 31004},
                                            {u"function", 31005},
                                            {u"structure", 40002},
                                            {u"proxyObject", 31001}}));
    EXPECT_EQ(Commands(h.At(10).bar),
              (std::vector<std::int32_t>{31002, 40001, 31004, 31005, 40002, 31001}));
}

TEST(EditorMenus, TheEditorsCommandsReachTheService) {
    Harness h(u"10.1.0.1056");
    ASSERT_EQ(h.service.Initialize(), kOk);
    // With view 2102 listed by the host, command 2601 from an object diagram makes the host toggle
    // that view.
    h.host.views = {{2102, 1}};
    h.host.calls.clear();
    EXPECT_EQ(RunEditorAction(h.service, EditorCommandAction(EditorKind::ObjectDiagram, 2601)),
              kOk);
    EXPECT_TRUE(h.host.Called("ToggleView 2102"));

    // Generation from the editor asks for the workspace first.
    h.host.workspace = false;
    // With no workspace, 3007 fails and exactly one message is shown.
    h.host.messages.clear();
    EXPECT_EQ(RunEditorAction(h.service, EditorCommandAction(EditorKind::ObjectDiagram, 3007)),
              kFail);
    EXPECT_EQ(h.host.messages.size(), 1u);

    // The ways to the selected class's script object and the rename run (with nothing
    // selected they do nothing, quietly).
    for (const std::int32_t command : {30000, 30001, 60999})
        EXPECT_EQ(
            RunEditorAction(h.service, EditorCommandAction(EditorKind::ObjectDiagram, command)),
            kOk)
            << command;
    // The same 2601 from a physical model answers kFalse.
    EXPECT_EQ(RunEditorAction(h.service, EditorCommandAction(EditorKind::PhysicalModel, 2601)),
              automation::kFalse);
}

// A physical editor is always PhysicalModel. A hosted object answering Report gives ObjectReport,
// and anything else, nullptr included, gives ObjectDiagram.
TEST(EditorMenus, TheHostedObjectChoosesTheSet) {
    draftora::Tool tool;
    const draftora::NodeRef model = tool.CreateModel(u"|Language=Kestrelforge");
    const automation::ObjectRef diagram = model->diagram;
    const automation::ObjectRef asModel = model;
    using enum ViewObjectInterface;
    const struct {
        bool physical;
        automation::ObjectRef hosted;
        ViewObjectInterface answers;
        EditorKind kind;
    } cases[] = {
        {false, diagram, BaseObject, EditorKind::ObjectDiagram},
        {false, nullptr, None, EditorKind::ObjectDiagram},
        {false, asModel, Report, EditorKind::ObjectReport},
        {false, asModel, BaseObject, EditorKind::ObjectDiagram},
        {true, diagram, BaseObject, EditorKind::PhysicalModel},
        {true, nullptr, None, EditorKind::PhysicalModel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostedEditorKind(c.physical, c.hosted, c.answers), c.kind)
            << c.physical << " " << int(c.answers);
    // HostedDiagramClass gives kDiagramClass for a diagram and 0 for nullptr.
    EXPECT_EQ(HostedDiagramClass(diagram), automation::kDiagramClass);
    EXPECT_EQ(HostedDiagramClass(nullptr), 0);

    // A failing member decides nothing: the diagram set, and no class.
    draftora::Fixture fixture;
    // Failures keyed "*" make IsKindOf and ClassKind fail.
    fixture.failures.push_back({"*", u"IsKindOf", u"busy"});
    fixture.failures.push_back({"*", u"ClassKind", u"busy"});
    tool.ApplyFixture(std::move(fixture));
    EXPECT_EQ(HostedEditorKind(false, diagram, BaseObject), EditorKind::ObjectDiagram);
    EXPECT_EQ(HostedDiagramClass(diagram), 0);
}

// --- an editor's life over the service: what it hosts, its map, its commands, its kind tools

class RecordingWindows final : public EditorWindows {
public:
    // Commands passed to SendToFrame, in order.
    std::vector<std::int32_t> sent;
    // How many times PostFollowUp was called.
    int posted = 0;
    Status SendToFrame(std::int32_t command) override {
        sent.push_back(command);
        return kOk;
    }
    void PostFollowUp() override { ++posted; }
};

// Reads the layout adapter as a draftora node and returns its LastCommand field, or an empty
// string when the adapter is not a node.
std::u16string LastToolCommand(Service& service) {
    const draftora::NodeRef adapter = draftora::AsNode(automation::Value(service.LayoutAdapter()));
    return adapter ? adapter->Field(u"LastCommand").AsString() : u"";
}

TEST(EditorLife, AnEditorRoutesByWhatItHosts) {
    Harness h(u"10.1.0.1056");
    ASSERT_EQ(h.service.Initialize(), kOk);
    const draftora::NodeRef model = h.tool.CreateModel(u"|Language=Kestrelforge");
    h.tool.SetActiveDiagram(model->diagram);
    RecordingWindows windows;
    // false asks for a non-physical editor; the service is reached through the getter each time it
    // is needed.
    EditorLife life(
        false, [&] { return &h.service; }, windows);
    const std::u16string palette = EditorMenuId(9), kinds = EditorMenuId(10),
                         standard = EditorMenuId(13);

    // Nothing hosted: every group is foreign and nothing runs.
    EXPECT_EQ(life.Exec(palette, 3052), kUnknownCommandGroup);
    // Nothing hosted, so the palette command was refused and nothing reached the frame.
    EXPECT_TRUE(windows.sent.empty());

    // Hosting the model's diagram as BaseObject makes the editor an ObjectDiagram and top-level.
    ASSERT_EQ(life.Show(model->diagram, ViewObjectInterface::BaseObject), kOk);
    EXPECT_EQ(life.Kind(), EditorKind::ObjectDiagram);
    EXPECT_TRUE(life.Facts().topLevel);

    // The editor's own command map, filled from its toolbars, runs the tool's commands; the
    // service's map is not the editor's.
    EXPECT_EQ(life.RunToolCommand(110), kFail);
    // Until RefreshCommands fills the editor's own map, RunToolCommand(110) fails. Once it is
    // filled, 110 and 2601 read 3, while 999, which is not in the map, keeps the 9 it was given.
    ASSERT_EQ(life.RefreshCommands(u""), kOk);
    QueriedCommand states[] = {{110, 0}, {2601, 0}, {999, 9}};
    EXPECT_EQ(life.QueryStatus(standard, states), kOk);
    EXPECT_EQ(states[0].flags, 3u);
    EXPECT_EQ(states[1].flags, 3u);
    EXPECT_EQ(states[2].flags, 9u);
    // Running 110 makes the tool perform StandardCopy.
    EXPECT_EQ(life.Exec(standard, 110), kOk);
    EXPECT_EQ(LastToolCommand(h.service), u"StandardCopy");
    // Refreshing with "&Report" maps 2400 to ReportPrint.
    EXPECT_EQ(life.RefreshCommands(u"&Report"), kOk);
    EXPECT_EQ(life.RunToolCommand(2400), kOk);
    EXPECT_EQ(LastToolCommand(h.service), u"ReportPrint");

    // The host asks for the menus and the toolbars apart, each with a menu service of its own.
    std::unique_ptr<automation::HostMenuService> made;
    // Toolbars register places 9, A, C and D; menus register places 1 to 8.
    ASSERT_EQ(h.host.CreateMenuService(made), kOk);
    ASSERT_EQ(life.RegisterSet(EditorSetPart::Toolbars, std::move(made)), kOk);
    EXPECT_EQ(h.Places(), (std::vector<std::string>{"0009", "000A", "000C", "000D"}));
    h.host.menus.clear();
    ASSERT_EQ(h.host.CreateMenuService(made), kOk);
    ASSERT_EQ(life.RegisterSet(EditorSetPart::Menus, std::move(made)), kOk);
    EXPECT_EQ(h.Places(), (std::vector<std::string>{"0001", "0002", "0003", "0004", "0005", "0006",
                                                    "0007", "0008"}));

    // A kind tool: sent to the frame and current; the class the tool then draws gets its
    // kind's defaults once the follow-up arrives.
    EXPECT_EQ(life.Exec(kinds, 31005), kUnknownCommandGroup);
    // 31005 is function's tool in the kinds list above.
    EXPECT_EQ(windows.sent, std::vector<std::int32_t>{31005});
    EXPECT_EQ(life.Target().CurrentTool(), 31005);
    // A button-down followed by a button-up posts one follow-up.
    life.Mouse(kWmLButtonDown);
    life.Mouse(kWmLButtonUp);
    EXPECT_EQ(windows.posted, 1);
    // Puts a class coded f_total and a symbol for it on the model's diagram, so LastDrawnClass
    // finds the class when the follow-up runs.
    const draftora::NodeRef drawn = draftora::NewNode(h.tool, draftora::Kind::Class);
    drawn->parent = model;
    drawn->SetField(u"Code", automation::Value(u"f_total"));
    model->classes.push_back(drawn);
    const draftora::NodeRef symbol = draftora::NewNode(h.tool, draftora::Kind::Symbol);
    symbol->parent = model->diagram;
    symbol->target = drawn;
    model->diagram->symbols.push_back(symbol);
    // The follow-up adds the function defaults: one operation named after the class.
    EXPECT_EQ(life.FollowUp(), kOk);
    ASSERT_EQ(drawn->operations.size(), 1u);
    EXPECT_EQ(drawn->operations[0]->Field(u"Name").AsString(), u"f_total");

    // Closed, it hosts nothing and routes nothing.
    life.Close();
    // After Close, even a mapped command is refused, and a button-up posts nothing more.
    EXPECT_EQ(life.Exec(standard, 110), kUnknownCommandGroup);
    life.Mouse(kWmLButtonUp);
    EXPECT_EQ(windows.posted, 1);
}

// true makes the editor PhysicalModel before anything is shown. Without Initialize, every call
// that needs the service answers kUnexpected, and no menus are registered.
TEST(EditorLife, WithoutAStartedServiceAnEditorDoesNothing) {
    Harness h(u"10.1.0.1056");
    RecordingWindows windows;
    EditorLife life(
        true, [&] { return &h.service; }, windows);
    EXPECT_EQ(life.Kind(), EditorKind::PhysicalModel);
    EXPECT_EQ(life.RefreshCommands(u""), kUnexpected);
    EXPECT_EQ(life.Save(u"/nowhere/x.pdm"), kUnexpected);
    EXPECT_EQ(life.Command(60999), kUnexpected);
    std::unique_ptr<automation::HostMenuService> made;
    ASSERT_EQ(h.host.CreateMenuService(made), kOk);
    EXPECT_EQ(life.RegisterSet(EditorSetPart::Menus, std::move(made)), kUnexpected);
    EXPECT_TRUE(h.host.menus.empty());
    // With a getter that returns nullptr, Show(nullptr, None) still answers kOk, while Command
    // answers kUnexpected.
    EditorLife orphan(
        false, [] { return nullptr; }, windows);
    EXPECT_EQ(orphan.Show(nullptr, ViewObjectInterface::None), kOk);
    EXPECT_EQ(orphan.Command(30013), kUnexpected);
}

// A failing member during Show returns kFail, and its text goes to the host as a message. The
// diagram still counts as hosted, but it is not marked top-level, and the palette still answers 7
// for 2700.
TEST(EditorLife, AMemberFailingWhileAViewIsShownIsToldAndTheViewStays) {
    Harness h(u"10.1.0.1056");
    ASSERT_EQ(h.service.Initialize(), kOk);
    const draftora::NodeRef model = h.tool.CreateModel(u"|Language=Kestrelforge");
    draftora::Fixture fixture;
    // Makes Diagram.ObjectLocation fail with the given text.
    fixture.failures.push_back({"Diagram", u"ObjectLocation", u"The diagram is locked"});
    h.tool.ApplyFixture(std::move(fixture));
    RecordingWindows windows;
    EditorLife life(
        false, [&] { return &h.service; }, windows);
    h.host.messages.clear();
    EXPECT_EQ(life.Show(model->diagram, ViewObjectInterface::BaseObject), kFail);
    EXPECT_EQ(h.host.messages, std::vector<std::u16string>{u"The diagram is locked"});
    // The diagram stays hosted after the failed Show.
    EXPECT_EQ(life.Hosted(), automation::ObjectRef(model->diagram));
    EXPECT_FALSE(life.Facts().topLevel);
    QueriedCommand tool{2700, 0};
    EXPECT_EQ(life.QueryStatus(EditorMenuId(9), std::span(&tool, 1)), kOk);
    EXPECT_EQ(tool.flags, 7u);
}

} // namespace
} // namespace kf::model::ui
