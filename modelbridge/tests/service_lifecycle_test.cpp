// The service's start and stop, menus and settings against the recording host and the
// modelling tool's in-memory stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/draftora/tool.h"
#include "kf/model/dockableview.h"
#include "kf/model/editorview.h"
#include "kf/model/memorycallbacks.h"
#include "kf/model/resources.h"
#include "kf/model/service.h"
#include "kf/support/utf16.h"

namespace kf::model {
namespace {

using automation::kFail;
using automation::kInvalidArg;
using automation::kNoInterface;
using automation::kNotImpl;
using automation::kOk;
using automation::kUnexpected;
using automation::MenuEntry;
using automation::Value;

// The service with the tool as its plug-out; the sinks forward to the service.
struct Harness {
    // Applies the version and unknown members to the tool before taking its plug-out, so
    // Initialize sees them. It then attaches the callbacks so that calls from the tool reach this
    // service.
    explicit Harness(std::u16string_view version = draftora::kDefaultVersion,
                     std::vector<draftora::Fixture::Unknown> unknowns = {}) {
        draftora::Fixture fixture;
        fixture.version = std::u16string(version);
        fixture.unknowns = std::move(unknowns);
        tool.ApplyFixture(std::move(fixture));
        host.plugout = tool.Plugout();
        callbacks.Attach(&service);
    }
    // The service is the last member, so it is destroyed first; detaching beforehand keeps any
    // callback from reaching it while it is being destroyed.
    ~Harness() { callbacks.Attach(nullptr); }

    // The tool's journal lines of the plug-out's connection and of the sinks.
    std::vector<std::string> Attachments() {
        // Keeps only connect, disconnect and sink-assignment lines, in journal order. Each is cut
        // before " -> " so that results are dropped; a line without " -> " makes find return npos,
        // and substr(0, npos) keeps the whole line.
        std::vector<std::string> out;
        for (const auto& line : tool.journal().Lines())
            for (const char* what : {"Plugout.Connect ", "Plugout.Disconnect ",
                                     ".WorkspaceEventSink put", ".LayoutManager put"})
                if (line.find(what) != std::string::npos)
                    out.push_back(line.substr(0, line.find(" -> ")));
        return out;
    }

    // What a menu request registered under `menuId`, the last time.
    const automation::PluginMenu& Menu(std::u16string_view menuId) {
        // at() throws if the id was never registered. back() is the latest registration, because
        // the host appends on each Detach.
        return host.menus.at(std::u16string(menuId)).back();
    }

    // Member order matters: `service` is built from `host` and `callbacks`, so both must be
    // declared before it.
    draftora::Tool tool;
    test::FakeHost host;
    MemoryCallbacks callbacks;
    Service service{host, callbacks};
};

std::u16string U16(const std::string& s) {
    // value() throws if a test string fails to convert, which stops the test at once.
    return kf::support::Utf8ToUtf16(s).value();
}

// Creates a class-diagram model in the tool and saves it under the temp folder. The model stays in
// the tool's workspace, so later remember and close steps count it; reusing a name overwrites the
// earlier file.
std::u16string SavedModel(draftora::Tool& tool, const std::string& name) {
    const auto file = std::filesystem::temp_directory_path() / name;
    auto model = tool.CreateModel(u"|Language=Kestrelforge|Diagram=ClassDiagram");
    tool.SaveModel(model, U16(file.string()));
    return U16(file.string());
}

struct VersionCase {
    const char16_t* text;
    ToolVersion version;
    bool supported;
};

class ToolVersionTest : public ::testing::TestWithParam<VersionCase> {};

// Checks the parsed major and build against the expected values, then checks that a tool reporting
// the same text lets the service start only when that version is supported.
TEST_P(ToolVersionTest, DecidesWhetherTheServiceStarts) {
    const auto& c = GetParam();
    const ToolVersion parsed = ParseToolVersion(c.text);
    EXPECT_EQ(parsed.major, c.version.major);
    EXPECT_EQ(parsed.build, c.version.build);
    EXPECT_EQ(IsSupportedTool(parsed), c.supported);

    Harness h(c.text);
    // An unsupported tool yields kNoInterface and leaves the service inactive.
    EXPECT_EQ(h.service.Initialize(), c.supported ? kOk : kNoInterface);
    EXPECT_EQ(h.service.Active(), c.supported);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ToolVersionTest,
    ::testing::Values(VersionCase{u"10.0.0.1048", {10, 1048}, false},
                      VersionCase{u"10.0.0.1049", {10, 1049}, true},
                      VersionCase{u"10.1049", {10, 1049}, true},
                      VersionCase{u"9.9.9.9999", {9, 9999}, false},
                      VersionCase{u"abc", {0, 0}, false}, VersionCase{u"11.2.3.0", {11, 0}, true},
                      VersionCase{u"10", {10, 0}, false},
                      VersionCase{u"10.0.0.99999999999", {10, 2147483647}, true}));

TEST(ServiceLifecycle, SiteIsKeptOnceAndPlugoutOnlyWhenCreated) {
    Harness h;
    std::shared_ptr<void> site;
    // Before any site is set, GetSite answers kUnexpected. A null site is rejected, and a second
    // site is refused while the first one is kept.
    EXPECT_EQ(h.service.GetSite(site), kUnexpected);
    EXPECT_EQ(h.service.SetSite(nullptr), kInvalidArg);
    auto given = std::make_shared<int>(7);
    EXPECT_EQ(h.service.SetSite(given), kOk);
    EXPECT_EQ(h.service.SetSite(std::make_shared<int>(8)), kUnexpected);
    EXPECT_EQ(h.service.GetSite(site), kOk);
    EXPECT_EQ(site, given);

    // A failed creation keeps nothing: the next call creates again, and then keeps it.
    h.host.plugout = nullptr;
    // With no plug-out from the host, both GetPlugout and Initialize fail, and each asks the host
    // again.
    automation::ObjectRef plugout;
    EXPECT_EQ(h.service.GetPlugout(plugout), kFail);
    EXPECT_EQ(h.service.Initialize(), kFail);
    h.host.plugout = h.tool.Plugout();
    EXPECT_EQ(h.service.GetPlugout(plugout), kOk);
    EXPECT_EQ(plugout, h.tool.Plugout());
    // Once created, the plug-out is kept: clearing the host's plug-out no longer matters.
    // CreatePlugout was called three times in all, two failing and one succeeding.
    h.host.plugout = nullptr;
    EXPECT_EQ(h.service.GetPlugout(plugout), kOk);
    EXPECT_EQ(std::count(h.host.calls.begin(), h.host.calls.end(), "CreatePlugout"), 3);

    std::u16string name;
    EXPECT_EQ(h.service.GetName(name), kOk);
    EXPECT_EQ(name, u"Draftora Plug-in");
}

TEST(ServiceLifecycle, StartConnectsAndAttachesSinksStopLetsGoBeforeDisconnecting) {
    Harness h;
    EXPECT_EQ(h.service.Initialize(), kOk);
    // Start order: connect first, then the workspace event sink, then the layout manager. The
    // second connect argument is the host's main window, as the window test below shows.
    EXPECT_EQ(h.Attachments(), (std::vector<std::string>{
                                   "Plugout.Connect call(object, 4660, 139, object, null, null)",
                                   "EventSinkAdapter.WorkspaceEventSink put(object)",
                                   "LayoutManagerAdapter.LayoutManager put(object)"}));
    EXPECT_TRUE(h.service.Application());
    EXPECT_TRUE(h.service.LayoutAdapter());

    // Cleared so that Attachments shows only what Terminate does.
    h.tool.journal().Clear();
    EXPECT_EQ(h.service.Terminate(), kOk);
    // Stop reverses the start: both sinks are set to null before the plug-out is disconnected.
    EXPECT_EQ(h.Attachments(),
              (std::vector<std::string>{"EventSinkAdapter.WorkspaceEventSink put(null)",
                                        "LayoutManagerAdapter.LayoutManager put(null)",
                                        "Plugout.Disconnect call()"}));
    // Stopped for good.
    std::unique_ptr<automation::HostMenuService> set;
    // Terminate is final: menus are refused and a new Initialize answers kUnexpected.
    EXPECT_EQ(h.service.GetMainMenu(set), kUnexpected);
    EXPECT_EQ(h.service.Initialize(), kUnexpected);
}

TEST(ServiceLifecycle, ATooOldToolLeavesTheServiceInactive) {
    Harness h(u"10.0.0.1048");
    // A build one below the minimum stops the service before anything is attached and before the
    // main window is asked for.
    EXPECT_EQ(h.service.Initialize(), kNoInterface);
    EXPECT_TRUE(h.Attachments().empty());
    EXPECT_FALSE(h.host.Called("GetMainWindowObject"));
    EXPECT_FALSE(h.service.Application());

    std::unique_ptr<automation::HostMenuService> set;
    EXPECT_EQ(h.service.GetMainMenu(set), kUnexpected);
    EXPECT_EQ(h.service.GetContextMenu(u"Target", set), kUnexpected);
    // AutoSync is set, yet Notify on an inactive service is refused without reading it; no menu
    // service is created either.
    h.host.dwords[u"AutoSync"] = 1;
    EXPECT_EQ(h.service.Notify(0, u"kfl://?target=t.kft"), kUnexpected);
    EXPECT_FALSE(h.host.Called("CreateMenuService"));
    EXPECT_FALSE(h.host.Called("ReadDword"));
}

TEST(ServiceLifecycle, AToolWithoutDisconnectIsToldToLetGoByAnEmptyConnect) {
    // This fixture makes the tool report its plug-out's Disconnect member as unknown. Terminate
    // then clears the two sinks and, as a third step, calls Connect with null objects and zero
    // numbers.
    Harness h(draftora::kDefaultVersion, {{"Plugout", u"Disconnect"}});
    ASSERT_EQ(h.service.Initialize(), kOk);
    h.tool.journal().Clear();
    EXPECT_EQ(h.service.Terminate(), kOk);
    const auto lines = h.Attachments();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Plugout.Connect call(null, 0, 0, null, null, null)");
}

TEST(ServiceLifecycle, WithoutAWindowConnectingWaitsForALaterCall) {
    Harness h;
    // With no main window, Initialize still succeeds but attaches only the two sinks and does not
    // connect.
    h.host.mainWindow = 0;
    ASSERT_EQ(h.service.Initialize(), kOk);
    auto lines = h.Attachments();
    ASSERT_EQ(lines.size(), 2u); // the sinks only
    EXPECT_EQ(lines[0].rfind("EventSinkAdapter", 0), 0u);

    // 0x10002 is 65538, the number seen in the Connect call. The second Initialize connects; the
    // third finds the plug-out connected and does nothing, and the sinks are never attached again.
    h.host.mainWindow = 0x10002;
    h.tool.journal().Clear();
    ASSERT_EQ(h.service.Initialize(), kOk);
    ASSERT_EQ(h.service.Initialize(), kOk);
    // Connected once, with the handle's 32 bits; the sinks are not attached twice.
    EXPECT_EQ(
        h.Attachments(),
        (std::vector<std::string>{"Plugout.Connect call(object, 65538, 139, object, null, null)"}));
}

TEST(ServiceLifecycle, AFailingToolMemberIsShownAndStopStillLetsGo) {
    Harness h;
    draftora::Fixture fixture;
    // This failure makes the tool's ClientAdapter fail when its ExternalLayoutManagerAdapter
    // member is read, with the given text.
    fixture.failures.push_back({"ClientAdapter", u"ExternalLayoutManagerAdapter", u"no layout"});
    h.tool.ApplyFixture(fixture);
    // Initialize reports kFail yet leaves the service active; the layout manager was never
    // attached, so Terminate clears only the event sink before disconnecting.
    EXPECT_EQ(h.service.Initialize(), kFail);
    EXPECT_TRUE(h.service.Active());

    h.tool.journal().Clear();
    EXPECT_EQ(h.service.Terminate(), kOk);
    EXPECT_EQ(h.Attachments(),
              (std::vector<std::string>{"EventSinkAdapter.WorkspaceEventSink put(null)",
                                        "Plugout.Disconnect call()"}));
}

// Command ids in menu order, so that a whole menu compares as one list of numbers.
std::vector<std::int32_t> Commands(const std::vector<MenuEntry>& items) {
    std::vector<std::int32_t> out;
    for (const auto& item : items)
        out.push_back(item.command);
    return out;
}

TEST(ServiceMenus, MainMenuRegistersBothMenusThenHandsThemOver) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    h.host.calls.clear();
    std::unique_ptr<automation::HostMenuService> set;
    // One menu service registers both the main and the repository menu, and Detach hands them to
    // the host; the host shows menus only after Detach.
    EXPECT_EQ(h.service.GetMainMenu(set), kOk);
    EXPECT_TRUE(set);
    EXPECT_EQ(h.host.calls,
              (std::vector<std::string>{
                  "CreateMenuService", "RegisterMenu 10100 {4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}",
                  "RegisterMenu 10123 {4D7E0102-AE48-48AC-AEDF-B84887CE5CE8}", "Detach"}));

    const auto& main = h.Menu(kMainMenuId);
    ASSERT_EQ(main.bar.size(), 1u);
    EXPECT_EQ(main.bar[0].caption, u"Draftora");
    // Item 4 is command 2518, the "Current Page" entry with its accelerator after a tab.
    EXPECT_EQ(Commands(main.bar[0].items),
              (std::vector<std::int32_t>{30011, 0, 2514, 2513, 2518, 2517, 0, 2515, 2516, 0, 30008,
                                         30010, 30009, 0, 30012}));
    EXPECT_EQ(main.bar[0].items[4].caption, u"&Current Page\tCtrl+F10");
    const auto& repository = h.Menu(kRepositoryMenuId);
    EXPECT_EQ(repository.bar[0].caption, u"Repository");
    EXPECT_EQ(repository.bar[0].items.size(), 14u);
    // The trailing space in this caption belongs to the expected text.
    EXPECT_EQ(repository.bar[0].items[8].caption, u"Refresh Browser ");
}

TEST(ServiceMenus, ContextMenusByWorkspaceItem) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    std::unique_ptr<automation::HostMenuService> set;
    // The workspace item name picks the menu. "Target" gives three commands, and "KFObject" gives
    // the object menu from resource 10103.
    EXPECT_EQ(h.service.GetContextMenu(u"Target", set), kOk);
    EXPECT_EQ(Commands(h.Menu(kTargetMenuId).bar.at(0).items),
              (std::vector<std::int32_t>{30003, 30004, 30005}));
    EXPECT_EQ(h.service.GetContextMenu(u"KFObject", set), kOk);
    EXPECT_EQ(h.Menu(kObjectMenuId).resource, 10103);
    EXPECT_EQ(h.Menu(kObjectMenuId).bar.at(0).items.at(0).caption, u"Find in Class Diagram");

    h.host.calls.clear();
    // Names are compared case-sensitively: "library" fails although "Library" is served below.
    // Unknown and empty names fail before any menu service is created.
    for (const char16_t* name : {u"library", u"Workspace", u""})
        EXPECT_EQ(h.service.GetContextMenu(name, set), kFail);
    EXPECT_FALSE(h.host.Called("CreateMenuService"));
}

TEST(ServiceMenus, LibraryMenuOffersTestCodeGenerationWhileTheSettingIsSet) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    const MenuEntry open{30006, u"Open Class Diagram", {}};
    const MenuEntry test{30014, u"Test Code Generation", {}};
    struct Case {
        std::int32_t setting;
        std::vector<MenuEntry> items;
        std::vector<MenuEntry> appended;
    };
    // The setting is read on each request. Any non-zero value, including -1, adds the
    // test-generation entry both to the items and to the appended list, and a later 0 removes it
    // again.
    for (const Case& c : {Case{0, {open}, {}}, Case{1, {open, test}, {test}},
                          Case{-1, {open, test}, {test}}, Case{0, {open}, {}}}) {
        h.host.dwords[u"TestCodeGen"] = c.setting;
        std::unique_ptr<automation::HostMenuService> set;
        ASSERT_EQ(h.service.GetContextMenu(u"Library", set), kOk);
        const auto& menu = h.Menu(kLibraryMenuId);
        EXPECT_EQ(menu.resource, 10102);
        EXPECT_EQ(menu.bar.at(0).items, c.items) << c.setting;
        EXPECT_EQ(menu.appended, c.appended) << c.setting;
    }
    // An absent value reads as 0.
    h.host.dwords.erase(u"TestCodeGen");
    std::unique_ptr<automation::HostMenuService> set;
    ASSERT_EQ(h.service.GetContextMenu(u"Library", set), kOk);
    EXPECT_EQ(h.Menu(kLibraryMenuId).bar.at(0).items.size(), 1u);
}

TEST(ServiceSettings, NotifySynchronisesOnlySavedObjectsWhileAutoSyncIsSet) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    // app.kft carries an oompath attribute. bare.kft is registered through operator[] with no
    // attributes, so it still opens.
    h.host.targets[u"/ws/app.kft"][u"oompath"] = u"/ws/app.oom";
    h.host.targets[u"/ws/bare.kft"];
    const std::u16string location =
        u"kfl://?path=/ws/app.kfl&target=/ws/app.kft&entry=w_main&type=w";

    struct Case {
        std::int32_t autoSync;
        std::int32_t kind;
        std::u16string location;
        automation::Status result;
        bool readsTarget;
    };
    // The setting is read at each notification; without an open model nothing synchronises.
    for (const Case& c : {Case{0, 0, location, kOk, false}, Case{1, 0, location, kOk, true},
                          Case{1, 1, location, kOk, true}, Case{1, 2, location, kOk, false},
                          Case{0, 1, location, kOk, false},
                          Case{1, 0, u"kfl://?path=/ws/b.kfl&target=/ws/bare.kft", kOk, true},
                          Case{1, 0, u"no scheme", kOk, true}}) {
        h.host.dwords[u"AutoSync"] = c.autoSync;
        h.host.calls.clear();
        EXPECT_EQ(h.service.Notify(c.kind, c.location), c.result)
            << c.autoSync << " " << c.kind << " " << test::Narrow(c.location);
        EXPECT_EQ(h.host.Called("ReadDword \"AutoSync\""), c.kind == 0 || c.kind == 1);
        EXPECT_EQ(h.host.Called("OpenTarget"), c.readsTarget);
    }
}

TEST(ServiceSettings, ClosingAModelClosesItsFileInTheIde) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    // A null model and a model never saved both fail, and the IDE is told nothing.
    EXPECT_EQ(h.service.OnCloseModel(nullptr), kFail);

    auto unsaved = h.tool.CreateModel(u"");
    EXPECT_EQ(h.service.OnCloseModel(unsaved), kFail);
    EXPECT_FALSE(h.host.Called("NotifyFileClosed"));

    const std::u16string file = SavedModel(h.tool, "closed.oom");
    auto saved = h.tool.FindModel(file);
    EXPECT_EQ(h.service.OnCloseModel(saved), kOk);
    EXPECT_EQ(h.host.calls.back(), "NotifyFileClosed \"" + test::Narrow(file) + "\"");

    // The host's answer is the result; a file gone from the disk tells the IDE nothing.
    h.host.failService = automation::kUnexpected;
    EXPECT_EQ(h.service.OnCloseModel(saved), automation::kUnexpected);
    h.host.failService = kOk;
    // Once the file is gone from the disk, OnCloseModel fails with kFail and never reaches the
    // host.
    std::filesystem::remove(std::filesystem::path(test::Narrow(file)));
    h.host.calls.clear();
    EXPECT_EQ(h.service.OnCloseModel(saved), kFail);
    EXPECT_FALSE(h.host.Called("NotifyFileClosed"));

    // The tool's own closing reaches the service through the attached sink.
    const std::u16string other = SavedModel(h.tool, "other.oom");
    // Closing through the tool goes through the attached event sink, which notifies the IDE of the
    // file.
    h.tool.CloseModel(h.tool.FindModel(other));
    EXPECT_EQ(h.host.calls.back(), "NotifyFileClosed \"" + test::Narrow(other) + "\"");
}

TEST(ServiceSettings, RemembersTenOfTwelveModelsAndReopensThoseWithFiles) {
    Harness h;
    h.host.dwords[u"AutoOpenFiles"] = 1;
    ASSERT_EQ(h.service.Initialize(), kOk);
    // An earlier save left a name at the third position, which now holds an unsaved model.
    h.host.strings[u"Model3"] = SavedModel(h.tool, "earlier.oom");
    // Closing this model keeps it out of the workspace; the notification it causes is cleared
    // below.
    h.tool.CloseModel(h.tool.FindModel(h.host.strings[u"Model3"]));

    std::vector<std::u16string> files;
    for (int i = 1; i <= 12; ++i) {
        if (i == 3) {
            h.tool.CreateModel(u"");
            files.emplace_back();
        } else {
            files.push_back(SavedModel(h.tool, "model" + std::to_string(i) + ".oom"));
        }
    }
    h.host.calls.clear();
    // Twelve models are counted in ModelCount, but only Model1 to Model10 are written, so Model11
    // stays absent. The workspace is closed, giving 11 file notifications, one for each saved
    // model.
    EXPECT_EQ(h.service.RememberWorkspaceModels(), kOk);
    EXPECT_EQ(h.host.dwords[u"ModelCount"], 12);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(h.host.strings[u"Model" + U16(std::to_string(i))], files[i - 1]) << i;
    EXPECT_FALSE(h.host.strings.count(u"Model11"));
    EXPECT_TRUE(h.tool.workspace->documents.empty());
    // Closing the workspace closed each saved model's file in the IDE.
    EXPECT_EQ(std::count_if(h.host.calls.begin(), h.host.calls.end(),
                            [](const std::string& c) { return c.starts_with("NotifyFileClosed"); }),
              11);

    // The first ten remembered names are reopened in order, with the empty third name skipped,
    // which leaves nine models.
    EXPECT_EQ(h.service.ReopenWorkspaceModels(), kOk);
    std::vector<std::u16string> reopened;
    for (const auto& document : h.tool.workspace->documents)
        reopened.push_back(document->target.lock()->fileName);
    std::vector<std::u16string> expected(files.begin(), files.begin() + 10);
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(reopened, expected);
}

TEST(ServiceSettings, AnAbsentAutoOpenFilesRemembersAsItsDefaultDoes) {
    // A per-machine install writes no user settings: the default (1) applies.
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    const std::u16string file = SavedModel(h.tool, "kept.oom");
    EXPECT_EQ(h.service.RememberWorkspaceModels(), kOk);
    EXPECT_EQ(h.host.dwords[u"ModelCount"], 1);
    EXPECT_EQ(h.host.strings[u"Model1"], file);
    EXPECT_TRUE(h.tool.workspace->documents.empty());
}

TEST(ServiceSettings, RememberingNeedsTheSettingAndTheKey) {
    Harness h;
    ASSERT_EQ(h.service.Initialize(), kOk);
    SavedModel(h.tool, "kept.oom");
    // AutoOpenFiles 0: nothing is written and the workspace stays open.
    h.host.dwords[u"AutoOpenFiles"] = 0;
    EXPECT_EQ(h.service.RememberWorkspaceModels(), kOk);
    EXPECT_EQ(h.service.ReopenWorkspaceModels(), kOk);
    EXPECT_FALSE(h.host.Called("Write"));
    EXPECT_EQ(h.tool.workspace->documents.size(), 1u);

    // Without a settings key, remembering still reports kOk and leaves the workspace open.
    h.host.settingsKey = false;
    EXPECT_EQ(h.service.RememberWorkspaceModels(), kOk);
    EXPECT_EQ(h.tool.workspace->documents.size(), 1u);
}

// The documents of the tool's workspace, by file name ("" for a model never saved).
std::vector<std::u16string> Documents(draftora::Tool& tool) {
    // lock() assumes each document's target is still alive.
    std::vector<std::u16string> out;
    for (const auto& document : tool.workspace->documents)
        out.push_back(document->target.lock()->fileName);
    return out;
}

std::unique_ptr<DockableViewLife> Pane(Harness& h, DockableKind kind = DockableKind::Browser) {
    // The getter captures the harness by reference, so a pane must not outlive its harness.
    return std::make_unique<DockableViewLife>(kind, [&h] { return &h.service; });
}

TEST(DockableViews, TheBrowsersFirstActivationReopensTheRememberedModels) {
    Harness h;
    h.host.dwords[u"AutoOpenFiles"] = 1;
    ASSERT_EQ(h.service.Initialize(), kOk);
    const std::u16string first = SavedModel(h.tool, "first.oom");
    const std::u16string second = SavedModel(h.tool, "second.oom");
    // The settings list second before first, which is the order the workspace must end in.
    h.host.dwords[u"ModelCount"] = 2;
    h.host.strings[u"Model1"] = second;
    h.host.strings[u"Model2"] = first;
    h.tool.CreateModel(u"");

    auto browser = Pane(h);
    EXPECT_EQ(browser->Activated(), kOk);
    // After the first activation the workspace holds just the remembered models, in their listed
    // order; the models opened earlier, including the unsaved one, are no longer there.
    EXPECT_EQ(Documents(h.tool), (std::vector<std::u16string>{second, first}));

    // Shown again later: the user's workspace stays as it is.
    h.tool.CreateModel(u"");
    // Later activations do not reopen: the new unsaved model stays, giving three documents.
    EXPECT_EQ(browser->Activated(), kOk);
    EXPECT_EQ(Documents(h.tool).size(), 3u);
}

TEST(DockableViews, TheBrowserRemembersOnceWhetherClosedOrDestroyed) {
    // A pane remembers once. Closing twice and then destroying writes ModelCount a single time,
    // and destroying alone also remembers.
    for (const bool closeFirst : {true, false}) {
        Harness h;
        h.host.dwords[u"AutoOpenFiles"] = 1;
        ASSERT_EQ(h.service.Initialize(), kOk);
        auto browser = Pane(h);
        browser->Activated();
        const std::u16string file = SavedModel(h.tool, "kept.oom");
        if (closeFirst) {
            EXPECT_EQ(browser->Closed(), kOk);
            EXPECT_EQ(browser->Closed(), kOk);
        }
        browser.reset();
        EXPECT_EQ(
            std::count(h.host.calls.begin(), h.host.calls.end(), "WriteDword \"ModelCount\" 1"), 1)
            << closeFirst;
        EXPECT_EQ(h.host.strings[u"Model1"], file);
        EXPECT_TRUE(h.tool.workspace->documents.empty());
    }
}

TEST(DockableViews, NothingIsRememberedOrReopenedWithoutTheSettingABrowserOrATool) {
    const struct {
        const char* name;
        DockableKind kind;
        std::int32_t autoOpenFiles;
        bool terminated;
    } cases[] = {
        {"AutoOpenFiles 0", DockableKind::Browser, 0, false},
        {"output pane", DockableKind::Output, 1, false},
        {"result list pane", DockableKind::ResultList, 1, false},
        {"after the plug-in stopped", DockableKind::Browser, 1, true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.host.dwords[u"AutoOpenFiles"] = c.autoOpenFiles;
        ASSERT_EQ(h.service.Initialize(), kOk);
        const std::u16string file = SavedModel(h.tool, "open.oom");
        h.host.dwords[u"ModelCount"] = 1;
        h.host.strings[u"Model1"] = file;
        h.host.calls.clear();
        auto pane = Pane(h, c.kind);
        if (c.terminated)
            h.service.Terminate();
        EXPECT_EQ(pane->Activated(), kOk) << c.name;
        EXPECT_EQ(pane->Closed(), kOk) << c.name;
        EXPECT_FALSE(h.host.Called("Write")) << c.name;
        EXPECT_EQ(Documents(h.tool), std::vector<std::u16string>{file}) << c.name;
    }
}

TEST(DockableViews, PaneIdsTextsAndToolViews) {
    EXPECT_EQ(DockableViewOf(DockableKind::Browser).viewId, 2100);
    EXPECT_EQ(DockableViewOf(DockableKind::Output).viewId, 2101);
    EXPECT_EQ(DockableViewOf(DockableKind::ResultList).viewId, 2102);
    EXPECT_EQ(Text(DockableViewOf(DockableKind::Browser).nameText), u"Draftora.Model");
    EXPECT_EQ(Text(DockableViewOf(DockableKind::ResultList).captionText), u"Result List");
    EXPECT_EQ(Text(DockableViewOf(DockableKind::Output).captionText), u"Output");
    EXPECT_EQ(DockableViewOf(DockableKind::Output).toolView, u"OutputView");
}

TEST(ShellCallbacks, SetPaneTextWritesTheHostsFirstPane) {
    Harness h;
    ObjectRef bar;
    ASSERT_EQ(h.callbacks.Create(Callback::ShellStatusBar, bar), kOk);
    // The tool's pane index and update flag are its own; the host's first pane gets the text.
    automation::Call(bar, u"SetPaneText", {Value(3), Value(u"Ready"), Value(false)});
    EXPECT_EQ(h.host.calls.back(), "SetStatusText \"Ready\" 0");
    const std::u16string longText(10000, u'x');
    // A 10000-character text reaches the host whole.
    automation::Call(bar, u"SetPaneText", {Value(0), Value(longText), Value(true)});
    EXPECT_EQ(h.host.calls.back(), "SetStatusText \"" + std::string(10000, 'x') + "\" 0");

    // The other panes' members are not the plug-in's to serve.
    EXPECT_THROW(automation::Call(bar, u"GetPaneCount"), automation::AutomationError);
    // Once the plug-in service is gone the call fails and reaches no host.
    h.callbacks.Attach(nullptr);
    const auto calls = h.host.calls.size();
    EXPECT_THROW(automation::Call(bar, u"SetPaneText", {Value(0), Value(u"late"), Value(true)}),
                 automation::AutomationError);
    EXPECT_EQ(h.host.calls.size(), calls);
}

// Type names are split on ';', trimmed, and stripped of empty items. Each type's extension list,
// separated the same way, is compared case-insensitively with the whole last extension of the file
// name, so ".oomx" does not match ".oom".
TEST(EditorViews, AnEditorOpensTheFilesOfItsRegisteredTypes) {
    std::vector<std::u16string> asked;
    const auto extensionsOf = [&asked](std::u16string_view type) -> std::u16string {
        asked.emplace_back(type);
        if (type == u"Object Model")
            return u".oom";
        if (type == u"Old Model")
            return u" .OOMX ; .Moo;";
        return u"";
    };
    const struct {
        std::u16string_view types;
        std::u16string_view file;
        bool opens;
    } cases[] = {
        {u"Object Model", u"C:\\Models\\SALES.OOM", true},
        {u"Object Model", u"C:/Models/sales.oom", true},
        {u"Object Model", u"C:\\Models\\sales.pdm", false},
        {u"Object Model", u"C:\\Models\\sales.oomx", false},
        // The second type's list, spaces and an empty item aside.
        {u"Object Model; Old Model", u"C:\\a\\b.oomx", true},
        {u"Object Model;Old Model;", u"C:\\a\\b.MOO", true},
        {u"Unknown", u"C:\\a\\b.oom", false},
        {u"", u"C:\\a\\b.oom", false},
        // No extension: neither a dotted folder nor a leading dot gives one.
        {u"Object Model", u"C:\\my.oom\\model", false},
        {u"Object Model", u".oom", false},
        {u"Object Model", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorOpensFile(c.types, c.file, extensionsOf), c.opens)
            << test::Narrow(c.types) << " " << test::Narrow(c.file);

    asked.clear();
    // Types are asked about in order until one matches, so "Old Model" is never asked about here.
    EXPECT_TRUE(EditorOpensFile(u"Object Model;Old Model", u"x.oom", extensionsOf));
    EXPECT_EQ(asked, std::vector<std::u16string>{u"Object Model"});
}

} // namespace
} // namespace kf::model
