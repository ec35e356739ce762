/*
 * Tests HostServices and its Transcript directly, with no plug-in host in between. Each test
 * builds a Transcript and a HostServices recording into it. It then sets fixture lines or the
 * hooks the services call (registration, editorFrame, isViewObject), calls the services and
 * compares results and recorded lines. FakeFrame stands in for the IDE's editor frame: it records
 * every call in order and can run code from inside Close. This lets the tests check the order of
 * open, activate, show and close calls. It also lets them check what happens when OpenLocation is
 * entered again while an editor is closing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kf/pluginhost/services.h"

namespace kf::pluginhost {
namespace {

TEST(HostServices, DockableViewsKeepTheirState) {
    Transcript t;
    HostServices host(t);
    // The "view 2102 hidden" fixture gives view 2102 a window that already exists and is hidden,
    // while view 2100 starts with no window.
    ApplyHostFixtureLine(host.fixture, {u"view", u"2102", u"hidden"});
    EXPECT_FALSE(host.ViewWindow(2100)); // no window yet
    // The first toggle makes the window and shows it; each toggle after that switches its
    // visibility.
    host.ToggleView(2100);
    EXPECT_EQ(host.ViewWindow(2100), std::optional<bool>(true));
    host.ToggleView(2100);
    EXPECT_EQ(host.ViewWindow(2100), std::optional<bool>(false));
    EXPECT_EQ(host.ViewWindow(2102), std::optional<bool>(false));
    host.ToggleView(2102);
    EXPECT_EQ(host.ViewWindow(2102), std::optional<bool>(true));
    // The recorded line reports the state a toggle ends in, here "visible".
    EXPECT_EQ(t.Lines().back(), "host: ToggleView 2102 -> visible");
}

TEST(HostServices, MessagesResultListsAndCommandsAreRecorded) {
    Transcript t;
    HostServices host(t);
    ApplyHostFixtureLine(host.fixture, {u"painters", u"2"});
    // The message text is quoted with its newline and quotes escaped, and the style is recorded in
    // decimal, so 0x30 appears as 48.
    EXPECT_EQ(host.ShowMessage(u"Line one\nline \"two\"", 0x30), 1);
    host.ResultBegin(u"Check Model", u"Check", u"m.oom");
    host.ResultSummary(u"Errors", u"1 error");
    host.ResultItem(u"<Model>.app: bad", u"kfp://?action=plugin&cmdid=30007");
    // Each result call is recorded under "result" rather than "host", in the order it is made.
    host.ResultShow();
    host.ResultEnd();
    // Each ExecuteCommand result is recorded together with its id, its second argument and its
    // text.
    EXPECT_EQ(host.ExecuteCommand(1084, 0, u""), 2);
    EXPECT_EQ(host.ExecuteCommand(1033, 0, u"kfl://x"), 0);
    EXPECT_TRUE(host.GetWorkspace());
    ApplyHostFixtureLine(host.fixture, {u"workspace", u"none"});
    // The "workspace none" fixture makes GetWorkspace give nothing and record "-> none".
    EXPECT_FALSE(host.GetWorkspace());
    std::vector<std::string> want = {
        "message: \"Line one\\nline \\\"two\\\"\" style=48 -> 1",
        "result: Begin \"Check Model\" \"Check\" \"m.oom\"",
        "result: SetSummary \"Errors\" \"1 error\"",
        "result: AddItem \"<Model>.app: bad\" \"kfp://?action=plugin&cmdid=30007\"",
        "result: Show",
        "result: End",
        "host: ExecuteCommand 1084 0 \"\" -> 2",
        "host: ExecuteCommand 1033 0 \"kfl://x\" -> 0",
        "host: GetWorkspace",
        "host: GetWorkspace -> none",
    };
    EXPECT_EQ(t.Lines(), want);
}

// A text the plug-in passes on may hold any character ("%00" in a location decodes to NUL):
// each line stays one whole line, in memory and in the file.
TEST(Transcript, ControlCharactersAreEscaped) {
    Transcript t;
    const auto file = std::filesystem::temp_directory_path() / "kf-transcript-controls.txt";
    // The file is chosen before any line is added, so both lines below are written to it as well
    // as kept in memory.
    t.WriteTo(file);
    HostServices host(t);
    // The length 20 must be given because the literal holds a NUL, where the string would
    // otherwise end. Counting 15 characters up to "a", then NUL, "b", \x01, "c" and \x7f gives 20.
    // The literal is split after \x01 so that "c" is not read as a further hex digit.
    host.OpenLocation(std::u16string(u"kfl://?object=a\0b\x01"
                                     u"c\x7f",
                                     20));
    // Here 30 counts "Open call(\"x" (12), the NUL, "y\")" (3), " -> line" (8), the newline and
    // "break" (5). The line is escaped the same way although it comes from Add directly.
    t.Add("tool", std::string("Open call(\"x\0y\") -> line\nbreak", 30));
    const std::vector<std::string> want = {
        "host: OpenLocation \"kfl://?object=a\\0b\\x01c\\x7F\"",
        "tool: Open call(\"x\\0y\") -> line\\nbreak",
    };
    EXPECT_EQ(t.Lines(), want);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // The file holds exactly the escaped lines, each followed by one "\n".
    EXPECT_EQ(written, want[0] + "\n" + want[1] + "\n");
    // The stream is closed before the file is removed.
    in.close();
    std::filesystem::remove(file);
}

TEST(HostServices, TargetsOpenOnceAndMissingOnesAreReported) {
    Transcript t;
    HostServices host(t);
    auto dir = std::filesystem::temp_directory_path() / "kf-hostservices";
    std::filesystem::create_directories(dir);
    auto file = dir / "app.kft";
    Target::Create(file, u"app", u"app.kfl").Save();
    // The first open reads the target from its file.
    auto* a = host.OpenTarget(PathText(file), false);
    ASSERT_TRUE(a);
    a->SetAttribute(u"oompath", u"m.oom");
    // A later open of the same path returns the same object, so the attribute set in memory is
    // seen again even though it was never saved.
    EXPECT_EQ(host.OpenTarget(PathText(file), true), a);
    EXPECT_EQ(host.OpenTarget(PathText(file), true)->GetAttribute(u"oompath"), u"m.oom");
    // A file that cannot be read gives nullptr, and the last line names it with "cannot be read".
    EXPECT_EQ(host.OpenTarget(PathText(dir / "none.kft"), false), nullptr);
    EXPECT_NE(t.Lines().back().find("none.kft: cannot be read"), std::string::npos);
    // The library path is given relative to the target's folder: dir/lib/x.kfl next to dir/app.kft
    // becomes lib/x.kfl.
    EXPECT_EQ(host.GetLibraryListEntry(PathText(dir / "lib" / "x.kfl"), PathText(file)),
              PathText(std::filesystem::path("lib") / "x.kfl"));
    std::filesystem::remove_all(dir);
}

TEST(HostServices, MenusAreKeptPerIdPrintedAndFreed) {
    Transcript t;
    HostServices host(t);
    const std::u16string main = u"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";
    // Each registration adds one pop-up to the list kept for its id, in the order registered.
    host.RegisterMenu(main, {0, u"Draftora", {{30011, u"Open Draftora Workspace", {}}, {}}});
    host.RegisterMenu(main, {0, u"Repository", {{60050, u"Connect", {}}}});
    ASSERT_EQ(host.Menus(main)->size(), 2u);
    EXPECT_FALSE(host.Menus(u"{4D7E0102-AE48-48AC-AEDF-B84887CE5CE8}"));
    // Assigning a fresh Transcript empties the one the host records into, so only the dump's lines
    // are compared.
    t = Transcript();
    host.DumpMenus(main);
    std::vector<std::string> want = {
        "menu: popup \"Draftora\"",  "menu:   30011 \"Open Draftora Workspace\"",
        "menu:   separator",         "menu: popup \"Repository\"",
        "menu:   60050 \"Connect\"",
    };
    EXPECT_EQ(t.Lines(), want);
    // FreeMenus drops the menus of every id and records how many pop-ups it freed.
    host.FreeMenus();
    EXPECT_FALSE(host.Menus(main));
    EXPECT_EQ(t.Lines().back(), "host: FreeMenus 2");
}

// What an editor's CanOpen walks: view name -> file types -> extensions, as registration
// wrote them (the view key's Filters, the file type keys with theirs).
TEST(HostServices, FileTypesComeFromRegistration) {
    Transcript t;
    HostServices host(t);
    // With no registration set, the lookup gives an empty text.
    EXPECT_EQ(host.GetViewFileTypes(u"Draftora.OOM"), u""); // nothing registered
    // The registration hook is set only after the first lookup, so it is consulted at each lookup
    // rather than once.
    host.registration = [] {
        Registration r;
        r.viewFilters = {{u"Draftora.OOM", u"Object-Oriented Model"},
                         {u"Draftora.PDM", u"Physical Data Model; Old Model"},
                         {u"Draftora.Model", u""}};
        r.fileTypes = {{u".oom", u"Object-Oriented Model"},
                       {u".pdm", u"Physical Data Model"},
                       {u".mdl", u"old model;Physical Data Model"}};
        return r;
    };
    EXPECT_EQ(host.GetViewFileTypes(u"draftora.oom"), u"Object-Oriented Model");
    EXPECT_EQ(host.GetTypeExtensions(u"object-oriented model"), u".oom");
    // The view's filter is split at ';', spaces around each name are dropped and the names are
    // joined again with no space.
    EXPECT_EQ(host.GetViewFileTypes(u"Draftora.PDM"), u"Physical Data Model;Old Model");
    // Every extension whose type list names the type, ignoring case, is collected in registration
    // order. ".mdl" lists "old model;Physical Data Model", so it joins ".pdm" to give ".pdm;.mdl".
    EXPECT_EQ(host.GetTypeExtensions(u"Physical Data Model"), u".pdm;.mdl");
    EXPECT_EQ(host.GetViewFileTypes(u"Draftora.Model"), u""); // a dockable view opens no files
    EXPECT_EQ(host.GetTypeExtensions(u"Text"), u"");
    EXPECT_EQ(host.GetTypeExtensions(u""), u"");
    // Index 1 is checked because entry 0 belongs to the lookup made before any registration.
    EXPECT_EQ(t.Lines()[1], "host: GetViewFileTypes \"draftora.oom\" -> \"Object-Oriented Model\"");
}

TEST(ViewOpenLocation, ItsPartsOrNothing) {
    // The scheme is matched ignoring case, and the values keep their '&' characters, as the path
    // and entry here show.
    const auto open = ParseViewOpenLocation(
        u"KFP://?action=open&path=C:\\a&b.oom&entry=Sales::A&B, D&dispatch=18446744073709551615");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->path, u"C:\\a&b.oom");
    EXPECT_EQ(open->entry, u"Sales::A&B, D");
    // The dispatch number may take the whole unsigned 64-bit range.
    EXPECT_EQ(open->dispatch, 18446744073709551615u);
    for (std::u16string_view bad : {
             // Each of these is refused: another action, a missing or empty dispatch, trailing
             // non-digits, a number one past the 64-bit maximum, a missing entry and another
             // scheme.
             u"kfp://?action=plugin&cmdid=30007",
             u"kfp://?action=open&path=a.oom&entry=e",
             u"kfp://?action=open&path=a.oom&entry=e&dispatch=",
             u"kfp://?action=open&path=a.oom&entry=e&dispatch=12x",
             u"kfp://?action=open&path=a.oom&entry=e&dispatch=18446744073709551616",
             u"kfp://?action=open&path=a.oom&dispatch=1",
             u"kfl://?action=open&path=a.oom&entry=e&dispatch=1",
         })
        EXPECT_FALSE(ParseViewOpenLocation(bad)) << kf::pluginhost::Utf8(bad);
}

// The frame of an IDE whose factories open .oom files only.
class FakeFrame final : public EditorFrame {
public:
    std::function<void()> whileClosing; // what the closing control does meanwhile
    bool Open(std::int32_t id, const std::u16string& file) override {
        calls.push_back("open " + std::to_string(id));
        // The call is recorded even for a file that does not end in ".oom", whose open fails.
        return file.ends_with(u".oom");
    }
    std::int32_t ShowObject(std::int32_t id, std::uint64_t number) override {
        calls.push_back("show " + std::to_string(id) + " " + std::to_string(number));
        // Always returns 0, which the transcript shows as 0x00000000.
        return 0;
    }
    void Activate(std::int32_t id) override { calls.push_back("activate " + std::to_string(id)); }
    void Close(std::int32_t id) override {
        calls.push_back("close " + std::to_string(id));
        // The hook runs after the close is recorded, so a test can call back into the host while
        // the close is still under way.
        if (whileClosing)
            whileClosing();
    }
    std::vector<std::string> calls;
};

// A view location opens one editor per file and hands it the view object; a number the tool
// did not hand out opens nothing. Open editors are found by file and entry, and closing the
// file closes them.
TEST(HostServices, ViewLocationsOpenOrFindTheFilesEditor) {
    Transcript t;
    HostServices host(t);
    FakeFrame frame;
    host.editorFrame = &frame;
    // Only numbers 1234 and 99 count as view objects handed out by the tool.
    host.isViewObject = [](std::uint64_t n) { return n == 1234 || n == 99; };
    // The first location opens editor 1, activates it and shows the object.
    host.OpenLocation(u"kfp://?action=open&path=C:\\m\\a.oom&entry=A, D1&dispatch=1234");
    // The same file written with different case finds editor 1, which now shows 99 and takes the
    // new entry.
    host.OpenLocation(u"kfp://?action=open&path=c:\\M\\A.OOM&entry=A::P, D2&dispatch=99");
    host.OpenLocation(u"kfp://?action=open&path=C:\\m\\b.oom&entry=B, D&dispatch=1235");
    // The frame refuses the .pdm file, so no editor is kept; its open still used id 2.
    host.OpenLocation(u"kfp://?action=open&path=C:\\m\\c.pdm&entry=C, D&dispatch=1234");
    ASSERT_EQ(host.Editors().size(), 1u);
    EXPECT_EQ(host.Editors()[0].entry, u"A::P, D2");
    EXPECT_EQ(host.FindViewWindow(u"C:\\M\\a.oom", u"A, D1"), 0u); // it shows D2 now
    const std::uint64_t window = host.FindViewWindow(u"C:\\M\\a.oom", u"A::P, D2");
    // The window handle of editor n is kEditorWindowBase + n.
    EXPECT_EQ(window, kEditorWindowBase + 1);
    // The editor found is the active document already, and so is it when the user activates
    // its window: it registers its menus and toolbars once. After another document was the
    // active one, it is activated again.
    EXPECT_TRUE(host.ActivateViewWindow(window));
    host.fixture.viewWindows.push_back({u"C:\\m\\o.oom", u"O, D", false});
    // kFirstViewWindow is the handle of the first fixture window added above.
    EXPECT_TRUE(host.ActivateViewWindow(kFirstViewWindow));
    // Reactivating the editor after the fixture window was active gives the single "activate 1"
    // after "open 2"; the first activation, of the editor that was already active, made no frame
    // call.
    EXPECT_TRUE(host.ActivateViewWindow(window));
    // The file is matched ignoring case, so editor 1 is closed.
    host.NotifyFileClosed(u"c:\\m\\a.OOM");
    EXPECT_TRUE(host.Editors().empty());
    EXPECT_FALSE(host.ActivateViewWindow(window));
    const std::vector<std::string> calls = {"open 1", "activate 1", "show 1 1234", "show 1 99",
                                            "open 2", "activate 1", "close 1"};
    EXPECT_EQ(frame.calls, calls);
    const std::vector<std::string> lines = {
        "host: OpenLocation \"kfp://?action=open&path=C:\\\\m\\\\a.oom&entry=A, D1&dispatch=1234\"",
        "host: OpenEditor \"C:\\\\m\\\\a.oom\" -> opened",
        "host: ShowObject \"C:\\\\m\\\\a.oom\" \"A, D1\" -> 0x00000000",
        "host: OpenLocation \"kfp://?action=open&path=c:\\\\M\\\\A.OOM&entry=A::P, "
        "D2&dispatch=99\"",
        "host: OpenEditor \"c:\\\\M\\\\A.OOM\" -> found",
        "host: ShowObject \"C:\\\\m\\\\a.oom\" \"A::P, D2\" -> 0x00000000",
        "host: OpenLocation \"kfp://?action=open&path=C:\\\\m\\\\b.oom&entry=B, D&dispatch=1235\"",
        "host: OpenLocation: 1235 is no view object of the tool; nothing opened",
        "host: OpenLocation \"kfp://?action=open&path=C:\\\\m\\\\c.pdm&entry=C, D&dispatch=1234\"",
        "host: OpenEditor \"C:\\\\m\\\\c.pdm\" -> none",
        "host: FindViewWindow \"C:\\\\M\\\\a.oom\" \"A, D1\" -> none",
        "host: FindViewWindow \"C:\\\\M\\\\a.oom\" \"A::P, D2\" -> found",
        "host: ActivateViewWindow \"C:\\\\m\\\\a.oom\" \"A::P, D2\"",
        "host: ActivateViewWindow \"C:\\\\m\\\\o.oom\" \"O, D\"",
        "host: ActivateViewWindow \"C:\\\\m\\\\a.oom\" \"A::P, D2\"",
        "host: NotifyFileClosed \"c:\\\\m\\\\a.OOM\"",
        "host: CloseEditor \"C:\\\\m\\\\a.oom\" \"A::P, D2\""};
    EXPECT_EQ(t.Lines(), lines);

    // A view the tool asks to show while an editor closes opens no editor inside the close.
    host.OpenLocation(u"kfp://?action=open&path=C:\\m\\a.oom&entry=A, D1&dispatch=1234");
    frame.whileClosing = [&] {
        host.OpenLocation(u"kfp://?action=open&path=C:\\m\\a.oom&entry=A, R&dispatch=99");
    };
    // The whileClosing hook tries to open a view during the close; that open is refused and
    // recorded as "an editor is closing".
    host.CloseEditors();
    EXPECT_TRUE(host.Editors().empty());
    EXPECT_EQ(t.Lines().back(),
              "host: OpenEditor \"C:\\\\m\\\\a.oom\" -> none (an editor is closing)");
    // Nor once the IDE closed its documents to stop its plug-ins.
    host.OpenLocation(u"kfp://?action=open&path=C:\\m\\a.oom&entry=A, D1&dispatch=1234");
    EXPECT_TRUE(host.Editors().empty());
    EXPECT_EQ(t.Lines().back(),
              "host: OpenEditor \"C:\\\\m\\\\a.oom\" -> none (the IDE is stopping)");
}

// Closing the active document's file makes the last opened of the editors left the active one;
// closing another's, or all of them to stop, activates none.
TEST(HostServices, ClosingTheActiveEditorActivatesTheLastOpenedLeft) {
    Transcript t;
    HostServices host(t);
    FakeFrame frame;
    host.editorFrame = &frame;
    // Every number counts as a view object, so each location opens an editor; a, b and c get ids
    // 1, 2 and 3, and each one is activated as it opens.
    host.isViewObject = [](std::uint64_t) { return true; };
    for (const char16_t* file : {u"a", u"b", u"c"})
        host.OpenLocation(u"kfp://?action=open&path=" + std::u16string(file) +
                          u".oom&entry=E, D&dispatch=1");
    frame.calls.clear();
    host.NotifyFileClosed(u"a.oom");
    host.NotifyFileClosed(u"c.oom");
    host.CloseEditors();
    // Closing a, which was not active, activates nothing. Closing c, the active one, activates b,
    // the last opened editor left. CloseEditors then closes b without activating anything.
    const std::vector<std::string> calls = {"close 1", "close 3", "activate 2", "close 2"};
    EXPECT_EQ(frame.calls, calls);
}

// Diagram windows: found by model file (ignoring case) and exact description; activation and
// close requests are recorded with what the window shows; a closed one is found no more.
TEST(HostServices, DiagramWindowsAreFoundActivatedAndClosed) {
    Transcript t;
    HostServices host(t);
    // The fixture line adds one diagram window for that model file and description.
    ApplyHostFixtureLine(host.fixture, {u"viewwindow", u"C:\\m\\app.oom", u"App::Orders, D"});
    // The file matches ignoring case, but the description is compared exactly, so "orders" finds
    // nothing.
    EXPECT_EQ(host.FindViewWindow(u"c:\\M\\APP.OOM", u"App::orders, D"), 0u);
    const std::uint64_t window = host.FindViewWindow(u"c:\\M\\APP.OOM", u"App::Orders, D");
    EXPECT_NE(window, 0u);
    EXPECT_TRUE(host.ActivateViewWindow(window));
    // The recorded lines name the window by what it shows, not by its handle.
    EXPECT_TRUE(host.CloseViewWindow(window));
    EXPECT_FALSE(host.ActivateViewWindow(window));
    // A handle that was never given out is refused.
    EXPECT_FALSE(host.CloseViewWindow(window + 1));
    EXPECT_EQ(host.FindViewWindow(u"C:\\m\\app.oom", u"App::Orders, D"), 0u);
    const std::vector<std::string> expected = {
        "host: FindViewWindow \"c:\\\\M\\\\APP.OOM\" \"App::orders, D\" -> none",
        "host: FindViewWindow \"c:\\\\M\\\\APP.OOM\" \"App::Orders, D\" -> found",
        "host: ActivateViewWindow \"C:\\\\m\\\\app.oom\" \"App::Orders, D\"",
        "host: CloseViewWindow \"C:\\\\m\\\\app.oom\" \"App::Orders, D\"",
        "host: FindViewWindow \"C:\\\\m\\\\app.oom\" \"App::Orders, D\" -> none"};
    EXPECT_EQ(t.Lines(), expected);
}

TEST(HostServices, BadFixtureLinesAreRefused) {
    HostFixture f;
    // These are refused in turn: a missing count, a count that is not a number, an unknown view
    // state, an unknown key, a workspace value other than the "none" accepted elsewhere, and a
    // view window without its description.
    std::vector<std::vector<std::u16string>> bad = {
        {u"painters"},       {u"painters", u"two"},     {u"view", u"2100", u"open"},
        {u"colour", u"red"}, {u"workspace", u"closed"}, {u"viewwindow", u"a.oom"}};
    for (const auto& w : bad)
        EXPECT_THROW(ApplyHostFixtureLine(f, w), std::invalid_argument);
}

} // namespace
} // namespace kf::pluginhost
