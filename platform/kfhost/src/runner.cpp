/*
 * Runs a parsed scenario against a hosted plug-in: Run applies the leading fixture-like steps,
 * then Start (SetSite, Initialize, the main menu and three context menus), then each remaining
 * step through Do, then Stop unless a `stop` step already ran. Every plug-in call goes through
 * Guarded, so queued `dialog` steps meet the dialogs it opens, or are reported when no driver is
 * set. Host work goes to the HostSide when one is set and to the HostServices otherwise. Failures
 * add up in failures_, which Run resets and returns. After each step, the tool's journal lines not
 * yet seen are copied into the transcript.
 */
#include "kf/kfhost/runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "kf/support/utf16.h"

namespace kf::kfhost {

using pluginhost::QuoteText;
using pluginhost::Utf8;

// Formats a result code as eight uppercase hex digits, so kNotImpl prints 0x80004001; the cast to
// unsigned keeps negative codes from printing with a sign.
std::string Hr(std::int32_t hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

namespace {

// Every entry point answers kNotImpl; Release keeps the base class's empty default.
class NotImplemented final : public HostedPlugin {
public:
    std::int32_t SetSite() override { return kNotImpl; }
    std::int32_t Initialize() override { return kNotImpl; }
    std::int32_t Terminate() override { return kNotImpl; }
    std::int32_t GetMainMenu() override { return kNotImpl; }
    std::int32_t GetContextMenu(const std::u16string&) override { return kNotImpl; }
    std::int32_t InvokeCommand(std::int32_t, const std::u16string&) override { return kNotImpl; }
    std::int32_t QueryCommandState(const std::u16string&, std::int32_t, std::uint8_t&) override {
        return kNotImpl;
    }
    std::int32_t Notify(std::int32_t, const std::u16string&) override { return kNotImpl; }
    std::int32_t Call(const std::u16string&, const std::vector<std::u16string>&) override {
        return kNotImpl;
    }
};

// std::stol throws std::invalid_argument for a word that is no number; the exception leaves the
// step that asked for the number.
std::int32_t ToInt(const std::u16string& w) {
    return static_cast<std::int32_t>(std::stol(Utf8(w)));
}

} // namespace

// args[0] is the dialog action and must exist. After `wait` the second word is quoted; for any
// other action the second word is plain and later words are quoted. For example, {press, 1} gives
// `press 1` and {wait, Plug-in Options} gives `wait "Plug-in Options"`.
std::string StepText(const Step& step) {
    std::string text = Utf8(step.args[0]);
    for (std::size_t i = 1; i < step.args.size(); ++i)
        text += " " + (step.args[0] == u"wait" && i == 1 ? QuoteText(step.args[i])
                       : i == 1                          ? Utf8(step.args[i])
                                                         : QuoteText(step.args[i]));
    return text;
}

std::unique_ptr<HostedPlugin> NotImplementedPlugin() {
    return std::make_unique<NotImplemented>();
}

// Each name puts one digit into the same id pattern; "target" yields
// {4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}. The match is exact and case-sensitive, and the script
// object's name is "object".
std::u16string MenuId(std::u16string_view name) {
    static const std::pair<std::u16string_view, char16_t> ids[] = {{u"main", u'1'},
                                                                   {u"repository", u'2'},
                                                                   {u"target", u'3'},
                                                                   {u"library", u'4'},
                                                                   {u"object", u'5'}};
    for (auto [n, digit] : ids)
        if (n == name)
            return std::u16string(u"{4D7E010") + digit + u"-AE48-48AC-AEDF-B84887CE5CE8}";
    return {};
}

// Copies the group's digits after "{4D7E" and uppercases a–f, so "000d" becomes
// {4D7E000D-AE48-48AC-AEDF-B84887CE5CE8}; the group's length is not checked here.
std::u16string GroupMenuId(std::u16string_view group) {
    std::u16string id = u"{4D7E";
    for (char16_t c : group)
        id += (c >= u'a' && c <= u'f') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    return id + u"-AE48-48AC-AEDF-B84887CE5CE8}";
}

Runner::Runner(pluginhost::HostServices& host, pluginhost::Transcript& transcript,
               HostedPlugin& plugin, std::filesystem::path toolFixture,
               std::function<std::vector<std::string>()> toolJournal)
    : host_(host), transcript_(transcript), plugin_(plugin), toolFixture_(std::move(toolFixture)),
      toolJournal_(std::move(toolJournal)) {}

// journalSeen_ counts the lines already copied, so each call adds only the lines that are new
// since the last one, under source "tool". Calling it again with nothing new adds nothing.
void Runner::FlushJournal() {
    if (!toolJournal_)
        return;
    auto lines = toolJournal_();
    for (; journalSeen_ < lines.size(); ++journalSeen_)
        transcript_.Add("tool", lines[journalSeen_]);
}

// Without a driver the call runs first; then every queued dialog step is reported and dropped, so
// none carries over to a later call. With a driver, the failures it counts between Begin and End
// join the run's failures.
template <class F> std::int32_t Runner::Guarded(F call) {
    if (!dialogs_) {
        auto hr = call();
        // No windows in this build: say which steps this call would have met, once each.
        for (const auto& d : dialogQueue_)
            transcript_.Add("dialog", "no dialogs in this build: step at " + file_ + ":" +
                                          std::to_string(d.line) + " (" + StepText(d) + ")");
        dialogQueue_.clear();
        return hr;
    }
    dialogs_->Begin(dialogQueue_, file_);
    auto hr = call();
    failures_ += dialogs_->End();
    return hr;
}

// A malformed line throws std::invalid_argument up to Do, which turns it into a ScenarioError
// naming the scenario line.
void Runner::HostFixture(const std::vector<std::u16string>& words) {
    if (side_)
        side_->Fixture(words);
    else
        pluginhost::ApplyHostFixtureLine(host_.fixture, words);
}

// The platform's own read-only mark, which the plug-in's file-system seam reads: the write
// permission bits, which the C runtime of Windows maps to the read-only attribute.
void Runner::MarkFile(const Step& s, const std::string& where) {
    // "readonly" removes all three write bits; any other word adds only the owner's write bit. An
    // error does not throw: the fixture line is written first, and a FAILED line and a failure
    // follow it.
    const auto& a = s.args;
    constexpr auto writeBits = std::filesystem::perms::owner_write |
                               std::filesystem::perms::group_write |
                               std::filesystem::perms::others_write;
    const bool readOnly = a[0] == u"readonly";
    std::error_code error;
    std::filesystem::permissions(
        std::filesystem::path(a[1]), readOnly ? writeBits : std::filesystem::perms::owner_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add,
        error);
    transcript_.Add("fixture", "file " + Utf8(a[0]) + " " + QuoteText(a[1]));
    if (error) {
        ++failures_;
        transcript_.Add("fixture", "FAILED at " + where + ": " + error.message());
    }
}

// The arguments are kind, name and value. A dword value is parsed as a signed number and then
// reinterpreted, so "-1" writes 0xFFFFFFFF. Without a HostSide, any kind other than "dword" is
// written as a string.
void Runner::Setting(const Step& s) {
    const auto& a = s.args;
    if (side_)
        side_->Setting(a[0], a[1], a[2]);
    else if (a[0] == u"dword")
        host_.settings->WriteDword(a[1], static_cast<std::uint32_t>(ToInt(a[2])));
    else
        host_.settings->WriteString(a[1], a[2]);
}

// Without a registry the step throws a ScenarioError and does not count as a failure. The single
// word "clear" empties the key; every other form is kind, name, value.
void Runner::CustomTool(const Step& s, const std::string& file) {
    const auto& a = s.args;
    if (!toolRegistry_)
        throw ScenarioError(file, s.line, "this build cannot write the tool's custom tools");
    if (a[0] == u"clear") {
        toolRegistry_->ClearCustomTools();
        transcript_.Add("fixture", "custom-tool clear");
        return;
    }
    toolRegistry_->WriteCustomTool(a[0], a[1], a[2]);
    transcript_.Add("fixture", "custom-tool " + Utf8(a[1]) + " = " + Utf8(a[2]));
}

// HostSide wins over HostServices; `records` picks the item records over the items.
void Runner::DumpMenus(const std::u16string& menuId, bool records) {
    if (side_ && records)
        side_->DumpMenuRecords(menuId);
    else if (side_)
        side_->DumpMenus(menuId);
    else if (records)
        host_.DumpMenuRecords(menuId);
    else
        host_.DumpMenus(menuId);
}

void Runner::FreeMenus() {
    if (side_)
        side_->FreeMenus();
    else
        host_.FreeMenus();
}

// Runs in the IDE's order. The three context menus are the same names the `menu` step maps to the
// target, library and object menus.
void Runner::Start() {
    // Guarded too: a dialog nobody expects is closed instead of hanging the run.
    auto hr = Guarded([&] { return plugin_.SetSite(); });
    transcript_.Add("host", "SetSite -> " + Hr(hr));
    hr = Guarded([&] { return plugin_.Initialize(); });
    transcript_.Add("host", "Initialize -> " + Hr(hr));
    hr = Guarded([&] { return plugin_.GetMainMenu(); });
    transcript_.Add("host", "GetMainMenu -> " + Hr(hr));
    for (auto name : {u"Target", u"Library", u"KFObject"}) {
        hr = Guarded([&] { return plugin_.GetContextMenu(name); });
        transcript_.Add("host", "GetContextMenu " + QuoteText(name) + " -> " + Hr(hr));
    }
    FlushJournal();
}

// Views close before Terminate, as at IDE exit, and menus are freed after Terminate but before
// Release. The last flush picks up journal lines from the plug-in's shutdown.
void Runner::Stop() {
    if (side_)
        side_->CloseViews();
    auto hr = Guarded([&] { return plugin_.Terminate(); });
    transcript_.Add("host", "Terminate -> " + Hr(hr));
    FreeMenus();
    plugin_.Release();
    transcript_.Add("host", "Release");
    FlushJournal();
}

void Runner::Do(const Step& s, const std::string& file) {
    const auto& a = s.args;
    auto where = file + ":" + std::to_string(s.line);
    // After `stop`, these verbs fail instead of reaching the plug-in; other steps still run.
    static const char* const callsPlugin[] = {"command", "state",        "menu", "notify", "call",
                                              "open",    "query-status", "exec", "save"};
    // A toolbar button runs the editor's command; the bare step only lists the strip.
    const bool pressesButton = s.verb == "toolbar" && !a.empty();
    if (stopped_ && (pressesButton || std::find(std::begin(callsPlugin), std::end(callsPlugin),
                                                s.verb) != std::end(callsPlugin))) {
        ++failures_;
        transcript_.Add("host", "FAILED at " + where + ": the plug-in has stopped");
        return;
    }
    // Without a HostSide, or when the side answers false, a window step is only reported and does
    // not count as a failure.
    if (s.verb == "windows" || s.verb == "send" || s.verb == "post" || s.verb == "popup" ||
        s.verb == "loop" || s.verb == "screenshot" || s.verb == "toolbar") {
        HostSide::WindowResult result;
        // A message sent to a window may open a dialog (a tool window's New Model): the
        // dialog steps are played on it as on a call's, and one nobody expects is closed.
        bool played = false;
        if (side_)
            Guarded([&] {
                played = side_->WindowStep(s, result);
                return 0;
            });
        if (!played) {
            transcript_.Add("window",
                            "no windows in this build: step at " + where + " (" + s.verb + ")");
            return;
        }
        for (const auto& [source, text] : result.lines)
            transcript_.Add(source, text);
        if (!result.failure.empty()) {
            ++failures_;
            transcript_.Add("window", "FAILED at " + where + ": " + result.failure);
        }
    } else if (s.verb == "open") {
        // The host services open the document whenever no HostSide is set or the side declines it.
        Guarded([&] {
            if (!side_ || !side_->OpenDocument(a[0]))
                host_.OpenDocument(a[0]);
            return 0;
        });
    } else if (s.verb == "save" || s.verb == "query-status" || s.verb == "exec") {
        HostSide::WindowResult result;
        bool played = false;
        if (side_)
            Guarded([&] {
                played = side_->EditorStep(s, result);
                return 0;
            });
        if (!played) {
            transcript_.Add("host", "no editor controls in this build: step at " + where + " (" +
                                        s.verb + ")");
            return;
        }
        for (const auto& [source, text] : result.lines)
            transcript_.Add(source, text);
        if (!result.failure.empty()) {
            ++failures_;
            transcript_.Add("host", "FAILED at " + where + ": " + result.failure);
        }
    } else if (s.verb == "close") {
        const std::int32_t view = ToInt(a[0]);
        // Without a side answer, the view is dropped from the fixture's views: 0 when it was
        // there, 1 when it was not.
        std::optional<std::int32_t> hr = side_ ? side_->CloseView(view) : std::nullopt;
        if (!hr)
            hr = host_.fixture.views.erase(view) ? 0 : 1; // S_OK, or S_FALSE: not open
        transcript_.Add("host", "CloseView " + Utf8(a[0]) + " -> " + Hr(*hr));
    } else if (s.verb == "stop") {
        // Stop runs once however many `stop` steps come; stopped_ also keeps Run from stopping
        // again.
        if (!stopped_)
            Stop();
        stopped_ = true;
    } else if (s.verb == "can-unload") {
        const std::optional<std::int32_t> hr = side_ ? side_->CanUnloadNow() : std::nullopt;
        if (hr)
            transcript_.Add("host", "DllCanUnloadNow -> " + Hr(*hr));
        else
            transcript_.Add("host", "no module unloading in this build: step at " + where);
    } else if (s.verb == "command") {
        // The location is optional and defaults to an empty string.
        std::u16string location = a.size() > 1 ? a[1] : u"";
        auto hr = Guarded([&] { return plugin_.InvokeCommand(ToInt(a[0]), location); });
        transcript_.Add("host", "InvokeCommand " + Utf8(a[0]) + " " + QuoteText(location) + " -> " +
                                    Hr(hr));
    } else if (s.verb == "state") {
        // A known menu name is translated to its id; any other word is passed through as the menu
        // id itself. The state byte is printed as a number.
        auto id = MenuId(a[0]);
        std::uint8_t state = 0;
        auto hr = Guarded(
            [&] { return plugin_.QueryCommandState(id.empty() ? a[0] : id, ToInt(a[1]), state); });
        transcript_.Add("host", "QueryCommandState " + Utf8(a[0]) + " " + Utf8(a[1]) + " -> " +
                                    Hr(hr) + " state=" + std::to_string(state));
    } else if (s.verb == "menu") {
        // "menu records <name>" prints the item records instead of the items.
        const bool records = a.size() == 2;
        // Two arguments mean `menu records <name>`; the name is always the last word.
        const std::u16string& name = a.back();
        // `main` prints both the main and the repository menus.
        if (name == u"main") {
            DumpMenus(MenuId(u"main"), records);
            DumpMenus(MenuId(u"repository"), records);
        } else if (IsMenuGroup(name)) {
            // An editor's menus and toolbars, handed over at its activation.
            DumpMenus(GroupMenuId(name), records);
        } else {
            // Any other name asks the plug-in for the context menu again; only Target, Library and
            // KFObject then have a menu to print.
            auto hr = Guarded([&] { return plugin_.GetContextMenu(name); });
            transcript_.Add("host", "GetContextMenu " + QuoteText(name) + " -> " + Hr(hr));
            static const std::pair<std::u16string_view, std::u16string_view> kinds[] = {
                {u"Target", u"target"}, {u"Library", u"library"}, {u"KFObject", u"object"}};
            for (auto [kind, menu] : kinds)
                if (kind == name)
                    DumpMenus(MenuId(menu), records);
        }
    } else if (s.verb == "notify") {
        auto hr = Guarded([&] { return plugin_.Notify(ToInt(a[0]), a[1]); });
        transcript_.Add("host", "Notify " + Utf8(a[0]) + " " + QuoteText(a[1]) + " -> " + Hr(hr));
    } else if (s.verb == "call") {
        // The first word is the method name; the rest are its arguments, each quoted in the
        // transcript line.
        std::vector<std::u16string> args(a.begin() + 1, a.end());
        std::string text = Utf8(a[0]);
        for (const auto& arg : args)
            text += " " + QuoteText(arg);
        auto hr = Guarded([&] { return plugin_.Call(a[0], args); });
        transcript_.Add("host", text + " -> " + Hr(hr));
    } else if (s.verb == "fixture" || s.verb == "fixture-reset") {
        // `fixture` appends one line to the tool's fixture file, and `fixture-reset` truncates it
        // to empty; the file is reopened on every step.
        std::ofstream out(toolFixture_, std::ios::binary | (s.verb == "fixture" ? std::ios::app
                                                                                : std::ios::trunc));
        if (s.verb == "fixture")
            out << Utf8(a[0]) << "\n";
        transcript_.Add("fixture", s.verb == "fixture" ? Utf8(a[0]) : "reset");
    } else if (s.verb == "host") {
        try {
            HostFixture(a);
        } catch (const std::invalid_argument& e) {
            throw ScenarioError(file, s.line, e.what());
        }
        std::string text;
        for (const auto& w : a)
            text += (text.empty() ? "" : " ") + Utf8(w);
        transcript_.Add("fixture", "host " + text);
    } else if (s.verb == "file") {
        MarkFile(s, where);
    } else if (s.verb == "setting") {
        Setting(s);
        transcript_.Add("fixture", "setting " + Utf8(a[1]) + " = " + Utf8(a[2]));
    } else if (s.verb == "custom-tool") {
        CustomTool(s, file);
    } else if (s.verb == "dialog") {
        // Queued for the next modal dialog; the dialog driver takes them from here.
        dialogQueue_.push_back(s);
    } else if (s.verb == "expect" || s.verb == "expect-not") {
        FlushJournal();
        // Lines hold control characters as escapes; the wanted text is read the same way.
        auto wanted = pluginhost::EscapeControls(Utf8(a[0]));
        bool found = false;
        // Lines set with SetTranscriptLines, when given, replace the transcript's own lines.
        auto lines = lines_ ? lines_() : transcript_.Lines();
        // Lines starting with "expect" are skipped, so an earlier expectation's FAILED line cannot
        // satisfy a later search for the same text.
        for (const auto& l : lines)
            if (l.find(wanted) != std::string::npos && l.rfind("expect", 0) != 0)
                found = true;
        // `expect` fails when nothing matched; `expect-not` fails when something did.
        if (found != (s.verb == "expect")) {
            ++failures_;
            transcript_.Add("expect", "FAILED at " + where + ": " + s.verb + " " + QuoteText(a[0]));
        }
    } else if (s.verb == "journal") {
        FlushJournal();
    }
    // Flushing after every step puts the tool's lines right after the step that caused them.
    FlushJournal();
}

int Runner::Run(const std::vector<Step>& steps, const std::string& file) {
    failures_ = 0;
    file_ = file;
    std::size_t first = 0;
    // Only the run of these verbs before the first other verb applies before Start. With `setting
    // …`, `host …`, `command 5`, the first two apply, then Start runs, then the command; a
    // `setting` placed after the command runs after Start.
    for (; first < steps.size(); ++first) {
        const auto& verb = steps[first].verb;
        if (verb != "fixture" && verb != "fixture-reset" && verb != "host" && verb != "setting" &&
            verb != "custom-tool" && verb != "file")
            break;
        Do(steps[first], file);
    }
    Start();
    for (std::size_t i = first; i < steps.size(); ++i)
        Do(steps[i], file);
    if (!stopped_)
        Stop();
    // Reset, so the same Runner can play another scenario.
    stopped_ = false;
    // Dialog steps that no call took count as failures, one per step.
    for (const auto& d : dialogQueue_) {
        ++failures_;
        transcript_.Add("dialog", "not shown: step at " + file + ":" + std::to_string(d.line) +
                                      " (" + StepText(d) + ")");
    }
    dialogQueue_.clear();
    return failures_;
}

} // namespace kf::kfhost
