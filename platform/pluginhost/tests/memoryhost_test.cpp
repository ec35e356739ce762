/*
 * Tests the in-memory plug-in host against the HostServices it wraps. Each test builds a
 * Transcript, HostServices recording into it and a MemoryPluginHost over those services. It then
 * calls the host as a plug-in would and compares the returned codes and outputs with the recorded
 * lines. ApplyHostFixtureLine changes services.fixture partway through a test, so the same call
 * can be seen both succeeding and failing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kf/pluginhost/memoryhost.h"

namespace kf::pluginhost {
namespace {

using kf::automation::kFail;
using kf::automation::kFileNotFound;
using kf::automation::kOk;
using kf::automation::kUnexpected;
using kf::automation::MenuEntry;
using kf::automation::PluginMenu;

const std::u16string kMainMenu = u"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";

// The members are initialized in declaration order, and each one takes a reference to the member
// before it, so this order must stay.
struct MemoryHost : ::testing::Test {
    Transcript t;
    HostServices services{t};
    MemoryPluginHost host{services, nullptr};
};

// Only the one key opens, with its name matched ignoring case. Value names are matched ignoring
// case as well. A value of the other kind reads as missing, and a failed read sets the output to
// zero.
TEST_F(MemoryHost, TheSettingsKeyIsTheStoreAndEveryAccessIsRecorded) {
    std::unique_ptr<kf::automation::HostSettingsKey> key;
    EXPECT_EQ(host.OpenSettingsKey(u"KFPlugins\\Other", key), kFileNotFound);
    // A failed open leaves the output pointer empty.
    EXPECT_FALSE(key);
    ASSERT_EQ(host.OpenSettingsKey(u"kfplugins\\draftora 10", key), kOk);
    std::int32_t n = 7;
    std::u16string s = u"old";
    EXPECT_EQ(key->ReadDword(u"AutoSync", n), kFileNotFound);
    // The failed read reset n from 7 to 0.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(key->WriteString(u"Model0", u"C:\\m.oom"), kOk);
    EXPECT_EQ(key->ReadDword(u"Model0", n), kFileNotFound); // the other kind
    EXPECT_EQ(key->WriteDword(u"AutoSync", -1), kOk);
    // The value is found under a name that differs only in case.
    EXPECT_EQ(key->ReadDword(u"autosync", n), kOk);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(key->ReadString(u"MODEL0", s), kOk);
    EXPECT_EQ(s, u"C:\\m.oom");
    // The store keeps the value as an unsigned 32-bit number, so -1 reads back as 0xFFFFFFFF here
    // and the transcript shows 4294967295. This direct read adds no line to the transcript.
    EXPECT_EQ(services.settings->ReadDword(u"AutoSync"), 0xFFFFFFFFu);
    std::vector<std::string> want = {
        "host: OpenKey \"KFPlugins\\\\Other\" -> none",
        "host: OpenKey \"kfplugins\\\\draftora 10\"",
        "host: ReadDword \"AutoSync\" -> none",
        "host: WriteString \"Model0\" \"C:\\\\m.oom\"",
        "host: ReadDword \"Model0\" -> none",
        "host: WriteDword \"AutoSync\" -1",
        "host: ReadDword \"autosync\" -> 4294967295",
        "host: ReadString \"MODEL0\" -> \"C:\\\\m.oom\"",
    };
    EXPECT_EQ(t.Lines(), want);
}

TEST_F(MemoryHost, MenusReachTheHostOnlyWhenHandedOver) {
    // In these brace lists an empty {} item is a separator and an item with id 0 and children is a
    // pop-up, so this bar is one pop-up "Draftora" holding an item, a separator and a nested
    // pop-up.
    PluginMenu bar{10100,
                   {{0,
                     u"Draftora",
                     {{30011, u"&Open Model", {}}, {}, {0, u"More", {{30008, u"Browser", {}}}}}}},
                   {}};
    {
        // This service is destroyed at the end of the block without Detach, and so its
        // registration never reaches the services.
        std::unique_ptr<kf::automation::HostMenuService> dropped;
        ASSERT_EQ(host.CreateMenuService(dropped), kOk);
        EXPECT_EQ(dropped->RegisterMenu(bar, kMainMenu), kOk);
    }
    // Each service call was still recorded, but the dropped menu is not among the menus kept for
    // the id.
    EXPECT_EQ(services.Menus(kMainMenu), nullptr);

    std::unique_ptr<kf::automation::HostMenuService> service;
    ASSERT_EQ(host.CreateMenuService(service), kOk);
    ASSERT_EQ(service->RegisterMenu(bar, kMainMenu), kOk);
    // Items without a pop-up around them make one pop-up without caption.
    PluginMenu items{10101, {{30001, u"Item", {}}, {}}, {}};
    ASSERT_EQ(service->RegisterMenu(items, u"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}"), kOk);
    // Detach hands the registered menus over to the services, which records one host RegisterMenu
    // line per pop-up. After that the service refuses to register more.
    EXPECT_EQ(service->Detach(), kOk);
    EXPECT_EQ(service->RegisterMenu(bar, kMainMenu), kUnexpected);
    service.reset();
    // DumpMenus prints the tree, adding two spaces of indent for each nested pop-up and printing
    // an empty item as "separator".
    services.DumpMenus(kMainMenu);
    services.DumpMenus(u"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}");
    std::vector<std::string> want = {
        "host: MenuService.RegisterMenu " + Utf8(kMainMenu) + " flags=0",
        "host: MenuService.RegisterMenu {4D7E0101-AE48-48AC-AEDF-B84887CE5CE8} flags=0",
        "host: MenuService.RegisterMenu {4D7E0103-AE48-48AC-AEDF-B84887CE5CE8} flags=0",
        "host: RegisterMenu {4D7E0101-AE48-48AC-AEDF-B84887CE5CE8} \"Draftora\"",
        "host: RegisterMenu {4D7E0103-AE48-48AC-AEDF-B84887CE5CE8} \"\"",
        "menu: popup \"Draftora\"",
        "menu:   30011 \"&Open Model\"",
        "menu:   separator",
        "menu:   popup \"More\"",
        "menu:     30008 \"Browser\"",
        "menu: popup \"\"",
        "menu:   30001 \"Item\"",
        "menu:   separator",
    };
    EXPECT_EQ(t.Lines(), want);
}

TEST_F(MemoryHost, MainWindowWorkspaceAndTargetFollowTheHostFixture) {
    std::uint64_t window = 0;
    EXPECT_EQ(host.MainWindow(window), kOk);
    // Before any fixture line, the main window is the fixed kMemoryMainWindow handle.
    EXPECT_EQ(window, kMemoryMainWindow);
    ApplyHostFixtureLine(services.fixture, {u"mainwindow", u"none"});
    // The "mainwindow none" fixture makes the call fail and also zeroes the handle returned.
    EXPECT_EQ(host.MainWindow(window), kFail);
    EXPECT_EQ(window, 0u);

    auto dir = std::filesystem::temp_directory_path() / "kf-memoryhost";
    std::filesystem::create_directories(dir);
    auto file = dir / "app.kft";
    auto target = Target::Create(file, u"app", u"app.kfl");
    target.SetAttribute(u"OOMPath", u"C:\\m.oom");
    // The target is saved to disk so that the workspace can open it from its file.
    target.Save();
    std::unique_ptr<kf::automation::HostWorkspace> ws;
    ASSERT_EQ(host.GetWorkspace(ws), kOk);
    std::unique_ptr<kf::automation::HostTarget> opened;
    // Opening a file that does not exist fails.
    EXPECT_EQ(ws->OpenTarget(PathText(dir / "missing.kft"), opened), kFail);
    ASSERT_EQ(ws->OpenTarget(PathText(file), opened), kOk);
    std::u16string value;
    // The target path given does not have to be the opened target's path; the attribute is read
    // from the opened target by key alone.
    EXPECT_EQ(opened->GetAttribute(u"OOMPath", u"C:\\other.kft", value), kOk);
    EXPECT_EQ(value, u"C:\\m.oom");
    ApplyHostFixtureLine(services.fixture, {u"workspace", u"none"});
    EXPECT_EQ(host.GetWorkspace(ws), kFail);
    // A failed GetWorkspace also clears the pointer that held the workspace from the earlier call.
    EXPECT_FALSE(ws);
    kf::automation::ObjectRef plugout;
    EXPECT_NE(host.CreatePlugout(plugout), kOk); // no tool behind this host
    const auto& l = t.Lines();
    // Only some entries are compared by index; the entry between GetWorkspace and the good
    // OpenTarget belongs to the failed open and is left unchecked.
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "host: GetMainWindowObject");
    EXPECT_EQ(l[1], "host: GetMainWindowObject -> none");
    EXPECT_EQ(l[2], "host: GetWorkspace");
    EXPECT_EQ(l[4], "host: OpenTarget " + QuoteText(PathText(file)));
    EXPECT_EQ(l[5], "host: GetAttribute \"OOMPath\" \"C:\\\\other.kft\" -> \"C:\\\\m.oom\"");
    EXPECT_EQ(l.back(), "host: GetWorkspace -> none");
    std::filesystem::remove_all(dir);
}

// A source is accepted only if some line, once its leading spaces and tabs are skipped, starts
// with exactly "release 10;". Lines may end in either CRLF or LF. Text in front of it on the same
// line, a capital letter or an empty source all mean refusal.
TEST_F(MemoryHost, AGridSheetSourceCompilesWithAReleaseLineUnlessTheFixtureRefusesIt) {
    const struct {
        std::u16string source;
        bool accepted;
    } cases[] = {
        {u"release 10;\r\ngrid()", true},
        {u"// generated\r\n \trelease 10;", true},
        {u"grid()\nrelease 10;", true},
        {u"grid()", false},
        {u"x release 10;", false},
        {u"Release 10;", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        // The error starts as non-empty text, so the test shows that an accepted source clears it
        // and a refused one sets it.
        std::u16string error = u"stale";
        EXPECT_EQ(host.CheckGridSheetSource(c.source, error), c.accepted ? kOk : kFail)
            << Utf8(c.source);
        EXPECT_EQ(error.empty(), c.accepted) << Utf8(c.source);
    }
    // The gridsheet-error fixture refuses even a source that would pass and returns the given
    // text, which is also recorded as the result.
    ApplyHostFixtureLine(services.fixture, {u"gridsheet-error", u"Line 2: bad column"});
    std::u16string error;
    EXPECT_EQ(host.CheckGridSheetSource(u"release 10;", error), kFail);
    EXPECT_EQ(error, u"Line 2: bad column");
    EXPECT_EQ(t.Lines().back(),
              "host: CheckGridSheetSource \"release 10;\" -> \"Line 2: bad column\"");
}

} // namespace
} // namespace kf::pluginhost
