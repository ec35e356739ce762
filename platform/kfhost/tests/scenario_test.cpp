/*
 * Tests the scenario parser and the Runner that plays parsed steps. The parser tests check
 * accepted lines with their words and line numbers, and check the error text for each malformed
 * line. The Runner tests each build their own Transcript, in-memory HostServices and a plug-in
 * from NotImplementedPlugin, run a parsed scenario, and compare the transcript lines and the
 * failure count that Run returns. Fake DialogDriver and HostSide classes record what the runner
 * hands them. A callback object and a real Tool exercise the round trip of opening a document.
 * Files the tests create under the temp directory are removed at their ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runner.h"
#include "kf/kfhost/runplatform.h"
#include "kf/kfhost/scenario.h"
#include "kf/registry/regfile.h"
#include "kf/support/quoting.h"

namespace kf::kfhost {
namespace {

TEST(Scenario, StepsWithTheirWords) {
    // The C++ escape "\\\\" puts two backslashes into the scenario text, which the word splitter
    // turns into one.
    auto steps = ParseScenario("# comment with a lone \" quote\r\n\r\ncommand 30004 "
                               "\"kfp://?action=plugin&oompath=C:\\\\m.oom\"\r\n"
                               "dialog check 20017 \"Orders/w_order\"\n"
                               "setting dword TestCodeGen 1\n"
                               "dialog focus 20012\n",
                               "s.scenario");
    // Five lines hold words, but the comment and the blank line yield no step, which leaves four.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].verb, "command");
    // The quotes are removed and the doubled backslash comes back as one.
    EXPECT_EQ(steps[0].args[1], u"kfp://?action=plugin&oompath=C:\\m.oom");
    EXPECT_EQ(steps[1].args, (std::vector<std::u16string>{u"check", u"20017", u"Orders/w_order"}));
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[3].args, (std::vector<std::u16string>{u"focus", u"20012"}));
}

// Each error is matched as a prefix of the message, so a case may give only the start of a long
// usage text, such as "expected: setting dword|string".
TEST(Scenario, MalformedLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"jump 3\n", "s:1: unknown step 'jump'"},
        {"\ncommand\n", "s:2: expected: command <number> [<location>]"},
        {"command abc\n", "s:1: expected a number, not 'abc'"},
        {"command 1 \"x\n", "s:1: unterminated quoted text"},
        {"dialog fly\n", "s:1: unknown dialog step 'fly'"},
        {"dialog press OK\n", "s:1: a control id is a number"},
        {"dialog press 2147483648\n", "s:1: a control id is a number"},
        {"command 99999999999\n", "s:1: expected a number, not '99999999999'"},
        {"dialog set 20007\n", "s:1: expected: dialog set <control id> <text>"},
        {"dialog wait T 0\n", "s:1: a wait takes 1 to 9999 seconds"},
        {"dialog wait T -5\n", "s:1: a wait takes 1 to 9999 seconds"},
        {"dialog wait T 10000\n", "s:1: a wait takes 1 to 9999 seconds"},
        {"dialog wait T 1 2\n", "s:1: expected: dialog wait <title> [<seconds>]"},
        {"dialog check 20005 Root//Leaf\n", "s:1: an item path is texts separated by '/'"},
        {"dialog uncheck 20005 /Root\n", "s:1: an item path is texts separated by '/'"},
        {"dialog check 20005 \"\"\n", "s:1: an item path is texts separated by '/'"},
        {"dialog record 1\n", "s:1: expected: dialog record"},
        {"dialog focus\n", "s:1: expected: dialog focus <control id>"},
        {"dialog focus list\n", "s:1: a control id is a number"},
        {"dialog screenshot\n", "s:1: expected: dialog screenshot <file>"},
        {"dialog screenshot a.png b.png\n", "s:1: expected: dialog screenshot <file>"},
        {"state main\n", "s:1: expected: state <menu> <number>"},
        {"setting long AutoSync 1\n", "s:1: expected: setting dword|string"},
        {"setting dword AutoSync yes\n", "s:1: a dword setting takes a number"},
        {"expect \"a\\q\"\n", "s:1: unknown escape \\q"},
        {"custom-tool long window 1\n", "s:1: expected: custom-tool dword|string"},
        {"custom-tool dword window\n", "s:1: expected: custom-tool dword|string"},
        {"custom-tool clear window\n", "s:1: expected: custom-tool dword|string"},
        {"custom-tool string \"\" 1\n", "s:1: expected: custom-tool dword|string"},
        {"custom-tool dword window 4000x\n", "s:1: a dword custom tool takes a number"},
        {"send frame\n", "s:1: expected: send <window> <message>"},
        {"post frame WM_COMMAND x\n", "s:1: wParam and lParam are numbers"},
        {"send frame WM_COMMAND 1 y\n", "s:1: wParam and lParam are numbers"},
        {"popup frame\n", "s:1: expected: popup <window> <first caption>"},
        {"close browser\n", "s:1: expected a number"},
        {"loop -5\n", "s:1: expected a number"},
        {"stop now\n", "s:1: expected: stop"},
        {"file locked m.oom\n", "s:1: expected: file readonly|writable <path>"},
        {"file readonly\n", "s:1: expected: file readonly|writable <path>"},
        {"open\n", "s:1: expected: open <file>"},
        {"save a.oom b.oom\n", "s:1: expected: save <file>"},
        {"query-status a.oom 000D\n", "s:1: expected: query-status <view> <group> <command>..."},
        {"query-status a.oom 0x0D 50\n", "s:1: a group is the last four hex digits"},
        {"query-status a.oom 000G 50\n", "s:1: a group is the last four hex digits"},
        {"query-status a.oom 000D 50 new\n", "s:1: expected a command number"},
        {"exec a.oom 0009 3052 1\n", "s:1: expected: exec <view> <group> <command>"},
        {"toolbar 000D\n", "s:1: expected: toolbar [<group> <command>]"},
        {"toolbar 0x0D 110\n", "s:1: a group is the last four hex digits"},
        {"toolbar 000D copy\n", "s:1: expected a command number"},
    };
    // A case that parses counts as a failure; an exception of any other type would leave the loop
    // and fail the test.
    for (const auto& c : cases) {
        try {
            ParseScenario(c.text, "s");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& e) {
            // rfind with position 0 only finds a match at the start, so it tests for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u)
                << "got: " << e.what() << "\nwanted: " << c.error;
        }
    }
}

// Shows which fixture, host and setting steps run before SetSite, how dialog steps are reported
// when no dialog driver is set, and that a failed expect counts toward Run's result.
TEST(Runner, StartsStopsAndReportsDialogStepsWithoutDialogsAndFailedExpectations) {
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    // The journal function returns this same line on every call.
    std::vector<std::string> journal = {"Plugout.Version get() -> \"10.1.0.1056\""};
    auto fixture = std::filesystem::temp_directory_path() / "kf-runner.tool-fixture";
    // The journal lambda captures by reference, so it reads the journal vector above.
    Runner runner(host, t, *plugin, fixture, [&] { return journal; });
    // The fixture, host and setting lines before the first other step apply before SetSite;
    // later ones where they stand.
    auto steps = ParseScenario("fixture \"version 9.0\"\n"
                               "setting dword AutoSync 1\n"
                               "host painters 2\n"
                               "dialog wait \"Plug-in Options\"\n"
                               "setting string Model0 m.oom\n"
                               "command 30011\n"
                               "expect \"InvokeCommand 30011\"\n"
                               "expect \"never there\"\n",
                               "s");
    // Without a dialog driver the steps are reported after the call they were queued for,
    // and are no failure: the in-memory build has no windows.
    EXPECT_EQ(runner.Run(steps, "s"), 1);
    // The s:4 dialog report comes after the s:5 setting line and just before the InvokeCommand
    // line; the passing expect at s:7 writes nothing.
    std::vector<std::string> want = {
        "fixture: version 9.0",
        "tool: Plugout.Version get() -> \"10.1.0.1056\"", // journal lines follow every step
        "fixture: setting AutoSync = 1",
        "fixture: host painters 2",
        "host: SetSite -> 0x80004001",
        "host: Initialize -> 0x80004001",
        "host: GetMainMenu -> 0x80004001",
        "host: GetContextMenu \"Target\" -> 0x80004001",
        "host: GetContextMenu \"Library\" -> 0x80004001",
        "host: GetContextMenu \"KFObject\" -> 0x80004001",
        "fixture: setting Model0 = m.oom",
        "dialog: no dialogs in this build: step at s:4 (wait \"Plug-in Options\")",
        "host: InvokeCommand 30011 \"\" -> 0x80004001",
        "expect: FAILED at s:8: expect \"never there\"",
        "host: Terminate -> 0x80004001",
        "host: FreeMenus 0",
        "host: Release",
    };
    // The whole transcript is compared, so any extra or reordered line fails.
    EXPECT_EQ(t.Lines(), want);
    // Settings and the painters count reach the host's own services here; the HostSide test below
    // shows them going elsewhere once a host side is set.
    EXPECT_EQ(host.settings->ReadDword(u"AutoSync"), 1u);
    EXPECT_EQ(host.settings->ReadString(u"Model0"), u"m.oom");
    EXPECT_EQ(host.fixture.openPainters, 2);
    std::ifstream in(fixture, std::ios::binary);
    // The fixture file holds the fixture step's text followed by a newline.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "version 9.0\n");
    in.close();
    std::filesystem::remove(fixture);
    // MenuId takes the name "library" in lowercase; the HostSide test shows "menu Library" mapping
    // to this same id.
    EXPECT_EQ(MenuId(u"library"), u"{4D7E0104-AE48-48AC-AEDF-B84887CE5CE8}");
}

// Checks that file steps clear and set the owner-write permission bit, and that a missing file
// counts as a failure.
TEST(Runner, FileStepsSetAndClearThePlatformsReadOnlyMark) {
    namespace fs = std::filesystem;
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    const fs::path file = fs::temp_directory_path() / "kf-runner-readonly.oom";
    // The file must exist before a readonly step can change its permissions.
    std::ofstream(file) << "draftora-model 1\n";
    Runner runner(host, t, *plugin, fs::temp_directory_path() / "kf-file.fixture",
                  [] { return std::vector<std::string>{}; });
    // Quoting keeps a temp path with spaces or backslashes as one word when the step is parsed.
    const std::string quoted = support::Quote(file.u16string());
    // Only the owner-write bit is checked.
    auto writable = [&] {
        return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    // Before the start, and again while the plug-in runs.
    EXPECT_EQ(runner.Run(ParseScenario("file readonly " + quoted + "\n", "s"), "s"), 0);
    EXPECT_FALSE(writable());
    EXPECT_EQ(t.Lines().front(), "fixture: file readonly " + quoted);
    // After "command 1", the file step is applied while the plug-in runs.
    EXPECT_EQ(runner.Run(ParseScenario("command 1\nfile writable " + quoted + "\n", "s"), "s"), 0);
    EXPECT_TRUE(writable());
    // A file that is not there is a failed step.
    fs::remove(file);
    // With the file removed, the readonly step fails and Run returns 1.
    EXPECT_EQ(runner.Run(ParseScenario("file readonly " + quoted + "\n", "s"), "s"), 1);
}

TEST(Runner, WindowStepsAreNotPlayedInMemoryAndNothingCallsThePluginAfterTheStop) {
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    Runner runner(host, t, *plugin, std::filesystem::temp_directory_path() / "kf-stop.fixture",
                  [] { return std::vector<std::string>{}; });
    // Registers view 2100 with the fixture so the close steps can find it; the first close reports
    // status 0 and the second, on the same id, reports 1.
    host.fixture.views[2100] = 2;
    auto steps = ParseScenario("windows\n"
                               "send frame WM_COMMAND 30002\n"
                               "toolbar 000D 110\n"
                               "close 2100\n"
                               "close 2100\n"
                               "stop\n"
                               "can-unload\n"
                               "command 30008\n"
                               "toolbar\n"
                               "toolbar 000d 110\n",
                               "s");
    EXPECT_EQ(runner.Run(steps, "s"), 2); // the command and the button after the stop
    std::vector<std::string> want = {
        "window: no windows in this build: step at s:1 (windows)",
        "window: no windows in this build: step at s:2 (send)",
        "window: no windows in this build: step at s:3 (toolbar)",
        "host: CloseView 2100 -> 0x00000000",
        "host: CloseView 2100 -> 0x00000001",
        "host: Terminate -> 0x80004001",
        "host: FreeMenus 0",
        "host: Release",
        "host: no module unloading in this build: step at s:7",
        "host: FAILED at s:8: the plug-in has stopped",
        // Listing the strip only inspects; a button would run the editor's command.
        "window: no windows in this build: step at s:9 (toolbar)",
        "host: FAILED at s:10: the plug-in has stopped",
    };
    // Only the tail is compared, because the start-up calls come before these lines.
    auto lines = t.Lines();
    // The ASSERT keeps the iterator subtraction below within the vector.
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(want.size()),
                                       lines.end()),
              want);
    // Stopped once: the run's end does not stop again.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: Terminate -> 0x80004001"), 1);
}

// In memory `open` opens the document's editor (kept, without a control) and its model and
// default diagram through the tool; the steps on an editor's control are reported, not played.
TEST(Runner, DocumentStepsInMemory) {
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    Runner runner(host, t, *plugin, std::filesystem::temp_directory_path() / "kf-open.fixture",
                  [] { return std::vector<std::string>{}; });
    // The path does not exist, yet open still opens an editor; only the model read through the
    // tool fails, and that is not a failed step.
    auto steps = ParseScenario("open data/missing.oom\n"
                               "save data/missing.oom\n"
                               "query-status data/missing.oom 000d 50 2601\n"
                               "exec data/missing.oom 0009 3052\n",
                               "s");
    // Reported steps and the unread model count as no failure.
    EXPECT_EQ(runner.Run(steps, "s"), 0);
    const std::vector<std::string> want = {
        "host: OpenDocument \"data/missing.oom\"",
        "host: OpenEditor \"data/missing.oom\" -> opened",
        "host: OpenDocument: the modelling tool cannot be had",
        "host: no editor controls in this build: step at s:2 (save)",
        "host: no editor controls in this build: step at s:3 (query-status)",
        "host: no editor controls in this build: step at s:4 (exec)",
    };
    const auto& lines = t.Lines();
    // std::search checks that the wanted lines appear together, in order, somewhere in the
    // transcript.
    EXPECT_NE(std::search(lines.begin(), lines.end(), want.begin(), want.end()), lines.end());
    // The editor opened for the missing file stays in the host's list.
    EXPECT_EQ(host.Editors().size(), 1u);
}

// The shell callback of a plug-in that names every view the tool shows in an open location.
class LocationCallback final : public kf::automation::AutoObject {
public:
    // Holds a reference to the host, which must outlive the callback; in the test the host is
    // declared first.
    LocationCallback(pluginhost::HostServices& host, std::u16string file)
        : host_(host), file_(std::move(file)) {}
    kf::automation::InvokeResult Invoke(std::u16string_view member, kf::automation::InvokeKind,
                                        std::span<const kf::automation::Value> args) override {
        // Only OnViewOpen with at least one argument acts; every other call returns Ok and does
        // nothing.
        if (member == u"OnViewOpen" && !args.empty()) {
            // The view object's address, written in decimal, becomes the dispatch value of the
            // location the host opens.
            const auto pointer = reinterpret_cast<std::uintptr_t>(args[0].AsObject().get());
            const std::string number = std::to_string(pointer);
            host_.OpenLocation(u"kfp://?action=open&path=" + file_ + u"&entry=S, D&dispatch=" +
                               std::u16string(number.begin(), number.end()));
        }
        return kf::automation::InvokeResult::Ok();
    }
    // Claims every member, so the tool may call any callback name on this object.
    bool HasMember(std::u16string_view) override { return true; }

private:
    pluginhost::HostServices& host_;
    std::u16string file_;
};

// `open` goes round the tool: the editor opens, the tool shows the model's diagram, and the
// view object it hands the plug-in comes back to that editor. A model that does not read is
// said so, with the editor open.
TEST(HostServices, OpeningADocumentBringsTheToolsViewBackToItsEditor) {
    const auto dir = std::filesystem::temp_directory_path() / "kf-open-document";
    std::filesystem::create_directories(dir);
    const auto model = dir / "s.oom";
    // A model named S with a diagram D; the entry "S, D" that the callback names matches the
    // ShowObject line the test wants.
    std::ofstream(model) << "draftora-model 1\nmodel Name=\"S\" Code=\"S\"\n  diagram Name=\"D\"\n";
    const auto text = model.u16string();
    const std::u16string file(text.begin(), text.end());

    kf::draftora::Tool tool;
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    // These hooks let the host reach the tool's plug-out and ask the tool whether a number names
    // one of its view objects.
    host.toolPlugout = [&] { return kf::automation::ObjectRef(tool.Plugout()); };
    host.isViewObject = [&](std::uint64_t n) { return tool.FindViewObject(n) != nullptr; };
    auto callback = std::make_shared<LocationCallback>(host, file);
    kf::automation::Call(tool.Plugout(), u"Connect",
                         {callback, 1, 139, kf::automation::ObjectRef(),
                          kf::automation::ObjectRef(), kf::automation::ObjectRef()});
    ASSERT_TRUE(host.OpenDocument(file));
    const std::string quoted = pluginhost::QuoteText(file);
    const std::vector<std::string> want = {
        "host: OpenDocument " + quoted, "host: OpenEditor " + quoted + " -> opened",
        "host: OpenEditor " + quoted + " -> found", "host: ShowObject " + quoted + " \"S, D\""};
    std::vector<std::string> lines;
    // OpenLocation lines are dropped because they carry an object address, which differs between
    // runs.
    for (const auto& l : t.Lines())
        if (l.rfind("host: OpenLocation", 0) != 0)
            lines.push_back(l);
    EXPECT_EQ(lines, want);
    ASSERT_EQ(host.Editors().size(), 1u);
    // A non-zero view shows that the view object came back to the editor.
    EXPECT_NE(host.Editors()[0].view, 0u);

    // Assigning a fresh Transcript empties it, so the counts below cover only the second open.
    t = pluginhost::Transcript();
    host.OpenDocument(file + u".missing");
    // For the missing file the third line is the error, which begins with the quoted path.
    ASSERT_EQ(t.Lines().size(), 3u);
    EXPECT_EQ(t.Lines()[2].rfind("host: OpenDocument: \"", 0), 0u) << t.Lines()[2];
    // Disconnects the callback before the tool and host are destroyed.
    kf::automation::Call(tool.Plugout(), u"Disconnect");
    std::filesystem::remove_all(dir);
}

// The tool's registry away from Windows: a file the platform's registry reader reads back,
// where a later value of a name (in any letter case) replaces the earlier one and `clear`
// leaves nothing. A run's custom-tool steps before the first other step come before SetSite.
TEST(ToolRegistry, CustomToolsReachTheRegistryReader) {
    const auto file = std::filesystem::temp_directory_path() / "kf-runner-tools.reg";
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    // The empty function object means no journal lines are read.
    Runner runner(host, t, *plugin, std::filesystem::temp_directory_path() / "kf-tools.fixture",
                  {});
    auto steps = ParseScenario("custom-tool dword window 40001\n"
                               "custom-tool string Function \"40\\\"2\"\n"
                               "custom-tool dword WINDOW 40003\n",
                               "s");
    // With no tool registry set, running custom-tool steps throws.
    EXPECT_THROW(runner.Run(steps, "s"), ScenarioError); // no tool registry
    auto tools = MakeToolRegistry(file);
    runner.SetToolRegistry(tools.get());
    // "WINDOW" replaces "window", and the read-back below finds both values under names spelt in
    // another letter case.
    EXPECT_EQ(runner.Run(steps, "s"), 0);
    EXPECT_EQ(t.Lines()[0], "fixture: custom-tool window = 40001");
    EXPECT_EQ(t.Lines()[3], "host: SetSite -> 0x80004001");
    const char* key = "SOFTWARE\\Draftora\\10\\General\\CustomTools";
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return registry::RegFileRegistry::Parse(
            std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const auto written = read();
    EXPECT_EQ(written.ReadDword(registry::Hive::CurrentUser, key, "window"), 40003u);
    // The escaped quote in the scenario text comes back as a literal quote in the stored string.
    EXPECT_EQ(written.ReadString(registry::Hive::CurrentUser, key, "function", 260), "40\"2");
    tools->ClearCustomTools();
    // After ClearCustomTools the whole key is gone from the file, not just its values.
    EXPECT_FALSE(read().KeyExists(registry::Hive::CurrentUser, key));
    std::filesystem::remove(file);
}

// Plays the queued steps up to a `set`, which it leaves queued; a press of 99 fails.
class FakeDriver final : public DialogDriver {
public:
    // Each Begin takes steps from the front of the queue until the first "set" action, recording
    // them as "file:line text".
    void Begin(std::deque<Step>& queue, const std::string& file) override {
        ++calls;
        failed = 0;
        while (!queue.empty() && queue.front().args[0] != u"set") {
            played.push_back(file + ":" + std::to_string(queue.front().line) + " " +
                             StepText(queue.front()));
            // Counts a played step whose second word is "99", so "dialog press 99" is one failure.
            failed += queue.front().args.size() > 1 && queue.front().args[1] == u"99";
            queue.pop_front();
        }
    }
    // Reports the failures from the last Begin, since Begin resets the count.
    int End() override { return failed; }
    int calls = 0, failed = 0;
    std::vector<std::string> played;
};

TEST(Runner, HandsQueuedDialogStepsToTheDriverAroundEveryPluginCall) {
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    // No fixture path and no journal function are needed here.
    Runner runner(host, t, *plugin, {}, {});
    FakeDriver driver;
    runner.SetDialogDriver(&driver);
    auto steps = ParseScenario("dialog wait \"Plug-in Options\" 3\n"
                               "dialog check 20005 \"Root/A b\"\n"
                               "command 30012\n"
                               "dialog press 99\n"
                               "call CodeGeneration\n"
                               "dialog record\n"
                               "dialog set 20007 x\n",
                               "s");
    // The record step goes to Terminate; the set step is never played.
    EXPECT_EQ(runner.Run(steps, "s"), 2);
    // The dialog steps are played in file order, and each one is handed over at the next plug-in
    // call after it.
    EXPECT_EQ(driver.played, (std::vector<std::string>{"s:1 wait \"Plug-in Options\" \"3\"",
                                                       "s:2 check 20005 \"Root/A b\"",
                                                       "s:4 press 99", "s:6 record"}));
    // SetSite, Initialize, four menu requests, command, call, Terminate.
    EXPECT_EQ(driver.calls, 9);
    // The "set" step that was left in the queue is reported as not shown at the end of the run.
    EXPECT_EQ(t.Lines().back(), "dialog: not shown: step at s:7 (set 20007 \"x\")");
}

// Records what the runner hands to the host's side; refuses "painters many".
class FakeHostSide final : public HostSide {
public:
    // Throws for a second word of "many"; the test below checks that the runner turns this into a
    // ScenarioError naming the file and line.
    void Fixture(const std::vector<std::u16string>& words) override {
        if (words.size() > 1 && words[1] == u"many")
            throw std::invalid_argument("expected a number, got 'many'");
        // Only the first word of a host line is recorded.
        calls.push_back("fixture " + pluginhost::Utf8(words[0]));
    }
    void Setting(const std::u16string& kind, const std::u16string& name,
                 const std::u16string& value) override {
        calls.push_back("setting " + pluginhost::Utf8(kind) + " " + pluginhost::Utf8(name) + " " +
                        pluginhost::Utf8(value));
    }
    void DumpMenus(const std::u16string& menuId) override {
        calls.push_back("dump " + pluginhost::Utf8(menuId));
    }
    void DumpMenuRecords(const std::u16string& menuId) override {
        calls.push_back("records " + pluginhost::Utf8(menuId));
    }
    void FreeMenus() override { calls.push_back("free"); }
    std::vector<std::string> calls;
};

// Checks that host lines, settings, menu dumps and the final freeing go to a HostSide when one is
// set, and that expect reads the lines given by SetTranscriptLines.
TEST(Runner, HostLinesMenusAndFreeingGoToTheHostSideAndExpectReadsTheGivenLines) {
    pluginhost::Transcript t;
    pluginhost::HostServices host(t);
    auto plugin = NotImplementedPlugin();
    Runner runner(host, t, *plugin, {}, {});
    FakeHostSide side;
    runner.SetHostSide(&side);
    // Lines another module wrote to the shared transcript file.
    runner.SetTranscriptLines([&] {
        auto lines = t.Lines();
        lines.push_back("menu: popup \"Draftora\"");
        return lines;
    });
    auto steps = ParseScenario("host painters 3\n"
                               "setting string Model0 \"a b\"\n"
                               "menu Library\n"
                               "menu main\n"
                               "menu records 000a\n"
                               "expect \"menu: popup \\\"Draftora\\\"\"\n",
                               "s");
    EXPECT_EQ(runner.Run(steps, "s"), 0);
    // Five steps give seven calls: "menu main" dumps two ids, the group "000a" appears in upper
    // case inside its id, and "free" comes at the end of the run.
    EXPECT_EQ(side.calls,
              (std::vector<std::string>{"fixture painters", "setting string Model0 a b",
                                        "dump {4D7E0104-AE48-48AC-AEDF-B84887CE5CE8}",
                                        "dump {4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}",
                                        "dump {4D7E0102-AE48-48AC-AEDF-B84887CE5CE8}",
                                        "records {4D7E000A-AE48-48AC-AEDF-B84887CE5CE8}", "free"}));
    // The runner's own services were left alone.
    EXPECT_EQ(host.fixture.openPainters, 0);
    EXPECT_EQ(host.settings->ReadString(u"Model0"), std::nullopt);
    // A group names an editor's menus: no context menu is asked for.
    for (const auto& l : t.Lines()) {
        EXPECT_EQ(l.rfind("menu:", 0), std::string::npos) << l;
        EXPECT_EQ(l.find("000a"), std::string::npos) << l;
    }

    // A line the host side refuses names the scenario's file and line.
    try {
        runner.Run(ParseScenario("\nhost painters many\n", "bad.scenario"), "bad.scenario");
        ADD_FAILURE() << "no error";
    } catch (const ScenarioError& e) {
        EXPECT_STREQ(e.what(), "bad.scenario:2: expected a number, got 'many'");
    }
}

} // namespace
} // namespace kf::kfhost
