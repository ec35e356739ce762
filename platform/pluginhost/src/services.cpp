/*
 * Answers a plug-in's calls to host services from a scripted HostFixture and records each call as
 * one line in a Transcript. ApplyHostFixtureLine fills the fixture one split line at a time.
 * HostServices methods then read the fixture or their own editor, target and menu tables, and log
 * what was asked and what was answered. Targets from OpenTarget are cached by folded path and
 * reread when their file's write time changes; SaveTarget refreshes that time through Stamp so the
 * host's own saves don't force a reread. Menus registered under an id stay until ForgetMenus or
 * FreeMenus and can be dumped back to the transcript in two forms.
 */
#include "kf/pluginhost/services.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "kf/automation/names.h"
#include "kf/support/quoting.h"
#include "kf/support/utf16.h"

namespace kf::pluginhost {

using kf::automation::FoldCase;

std::string Utf8(std::u16string_view s) {
    return kf::support::Utf16ToUtf8(s);
}

std::string QuoteText(std::u16string_view s) {
    return kf::support::Quote(s);
}

// Bytes from 0x20 upward, except 0x7F, pass unchanged, so multi-byte UTF-8 sequences (all bytes
// 0x80 or more) survive intact. NUL, CR, LF and tab get their C escapes, and every other control
// byte becomes \xHH; for example 0x1B becomes \x1B.
std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
        case '\0':
            out += "\\0";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            // b >> 4 picks the high nibble and b & 15 the low one, so byte 0x07 is written as
            // \x07.
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        }
    }
    return out;
}

void Transcript::Add(const std::string& source, const std::string& text) {
    // One line each, whole: a raw NUL or line end from a text the plug-in passed on would
    // cut the line or break it in two.
    lines_.push_back(EscapeControls(source + ": " + text));
    // Before WriteTo names a file, lines only collect in memory. After that, each new line is also
    // appended, and the file is reopened for every line.
    if (!file_.empty()) {
        std::ofstream out(file_, std::ios::app | std::ios::binary);
        out << lines_.back() << '\n';
    }
}

// Truncates the file and writes every line gathered so far, so lines added before a file was
// chosen are kept. Later Add calls append to this file.
void Transcript::WriteTo(std::filesystem::path file) {
    file_ = std::move(file);
    // Binary mode stops newline translation, so each line ends in a bare '\n' on every platform.
    std::ofstream out(file_, std::ios::trunc | std::ios::binary);
    for (const auto& l : lines_)
        out << l << '\n';
}

namespace {

// Parses the whole word with base 0, so "0x10" gives 16 and "010" gives 8. A word with trailing
// text such as "12a" is refused.
std::int32_t Number(const std::u16string& w) {
    std::string s = Utf8(w);
    std::size_t used = 0;
    long v = 0;
    try {
        v = std::stol(s, &used, 0);
    } catch (const std::exception&) {
        // std::stol throws either invalid_argument or out_of_range; resetting used sends both to
        // the same "expected a number" error.
        used = 0;
    }
    // An empty word needs its own test: stol throws, used stays 0, and 0 equals the empty size, so
    // the first test alone would let it through.
    if (used != s.size() || s.empty())
        throw std::invalid_argument("expected a number, got '" + s + "'");
    return static_cast<std::int32_t>(v);
}

} // namespace

// The first word picks which fixture field the line sets. An empty word list is ignored. A wrong
// word count or an unknown keyword throws invalid_argument naming the expected form.
void ApplyHostFixtureLine(HostFixture& f, const std::vector<std::u16string>& w) {
    if (w.empty())
        return;
    // n counts only the arguments after the keyword, so need(2, ...) demands exactly three words.
    auto need = [&](std::size_t n, const char* form) {
        if (w.size() != n + 1)
            throw std::invalid_argument(std::string("expected: ") + form);
    };
    if (w[0] == u"painters") {
        need(1, "painters <count>");
        f.openPainters = Number(w[1]);
    } else if (w[0] == u"view") {
        need(2, "view <id> none|hidden|visible");
        // none, hidden and visible are stored as 0, 1 and 2, the codes that ToggleView and
        // ViewWindow read back. A later line for the same id overwrites the earlier one.
        int state = w[2] == u"none" ? 0 : w[2] == u"hidden" ? 1 : w[2] == u"visible" ? 2 : -1;
        if (state < 0)
            throw std::invalid_argument("expected: view <id> none|hidden|visible");
        f.views[Number(w[1])] = state;
    } else if (w[0] == u"sourcecontrol") {
        need(3, "sourcecontrol <library> <entry> <status>");
        // Library and entry are joined with '|' and passed through FoldCase, the same key that
        // GetSourceControlStatus builds for its lookup.
        f.sourceControl[FoldCase(w[1] + u"|" + w[2])] = Number(w[3]);
    } else if (w[0] == u"gridsheet-error") {
        need(1, "gridsheet-error <text>");
        f.gridSheetError = w[1];
    } else if (w[0] == u"answer") {
        need(1, "answer <message box result>");
        f.messageAnswer = Number(w[1]);
    } else if (w[0] == u"workspace") {
        need(1, "workspace open|none");
        if (w[1] != u"open" && w[1] != u"none")
            throw std::invalid_argument("expected: workspace open|none");
        f.workspaceOpen = w[1] == u"open";
    } else if (w[0] == u"mainwindow") {
        need(1, "mainwindow open|none");
        if (w[1] != u"open" && w[1] != u"none")
            throw std::invalid_argument("expected: mainwindow open|none");
        f.mainWindow = w[1] == u"open";
    } else if (w[0] == u"viewwindow") {
        need(2, "viewwindow <model file> <description>");
        // Fixture windows start open. Their index in viewWindows later forms their window handle,
        // so the order of these lines matters.
        f.viewWindows.push_back({w[1], w[2], false});
    } else {
        throw std::invalid_argument("unknown host fixture line '" + Utf8(w[0]) + "'");
    }
}

// The transcript is held by reference and must outlive this object.
HostServices::HostServices(Transcript& transcript) : transcript_(transcript) {}

bool HostServices::GetMainWindowObject() {
    transcript_.Add("host",
                    fixture.mainWindow ? "GetMainWindowObject" : "GetMainWindowObject -> none");
    return fixture.mainWindow;
}

void HostServices::ToggleView(std::int32_t viewId) {
    // operator[] inserts state 0 for an id not yet in the fixture. Since 0 is not 2, the next line
    // treats it like a hidden view.
    int& state = fixture.views[viewId];
    state = state == 2 ? 1 : 2; // a view without a window gets one, shown
    transcript_.Add("host", "ToggleView " + std::to_string(viewId) +
                                (state == 2 ? " -> visible" : " -> hidden"));
}

// Returns nullopt for an unknown id or state 0, otherwise whether the view is visible. find leaves
// the map unchanged, unlike ToggleView.
std::optional<bool> HostServices::ViewWindow(std::int32_t viewId) const {
    auto it = fixture.views.find(viewId);
    if (it == fixture.views.end() || it->second == 0)
        return std::nullopt;
    return it->second == 2;
}

void HostServices::ShowHelp(std::int32_t topic) {
    transcript_.Add("host", "ShowHelp " + std::to_string(topic));
}

// Searches the host's editors first, then the open fixture windows, and keeps the first match. The
// file name is compared after FoldCase, but the description must match exactly. The handle is
// kEditorWindowBase plus the editor id, or kFirstViewWindow plus the fixture index; 0 means
// nothing was found.
std::uint64_t HostServices::FindViewWindow(std::u16string_view modelFile,
                                           std::u16string_view description) {
    std::uint64_t found = 0;
    for (const auto& e : editors_)
        if (!found && FoldCase(e.file) == FoldCase(modelFile) && !e.entry.empty() &&
            e.entry == description)
            found = kEditorWindowBase + static_cast<std::uint64_t>(e.id);
    // The !found test stops this search once an editor matched, so editors win over fixture
    // windows with the same file and description.
    for (std::size_t i = 0; i < fixture.viewWindows.size() && !found; ++i) {
        const auto& w = fixture.viewWindows[i];
        if (!w.closed && FoldCase(w.modelFile) == FoldCase(modelFile) &&
            w.description == description)
            found = kFirstViewWindow + i;
    }
    transcript_.Add("host", "FindViewWindow " + QuoteText(modelFile) + " " +
                                QuoteText(description) + (found ? " -> found" : " -> none"));
    return found;
}

namespace {

// Maps a handle back to its fixture window and returns null for handles below kFirstViewWindow or
// past the list. The lower bound is tested first, so the subtraction cannot wrap.
HostFixture::ViewWindowLine* WindowOf(HostFixture& f, std::uint64_t window) {
    if (window < kFirstViewWindow || window - kFirstViewWindow >= f.viewWindows.size())
        return nullptr;
    return &f.viewWindows[static_cast<std::size_t>(window - kFirstViewWindow)];
}

} // namespace

// Editor handles are tried before fixture windows. A closed or unknown fixture window returns
// false and writes no transcript line.
bool HostServices::ActivateViewWindow(std::uint64_t window) {
    for (const auto& e : editors_)
        if (kEditorWindowBase + static_cast<std::uint64_t>(e.id) == window) {
            transcript_.Add("host",
                            "ActivateViewWindow " + QuoteText(e.file) + " " + QuoteText(e.entry));
            ActivateEditor(e.id);
            return true;
        }
    const auto* w = WindowOf(fixture, window);
    if (!w || w->closed)
        return false;
    activeEditor_ = 0; // the fixture's window is the active document now
    transcript_.Add("host", "ActivateViewWindow " + QuoteText(w->modelFile) + " " +
                                QuoteText(w->description));
    return true;
}

// An editor is closed by its index. A fixture window is only marked closed, never erased, so the
// handles of the windows after it keep their indexes.
bool HostServices::CloseViewWindow(std::uint64_t window) {
    for (std::size_t i = 0; i < editors_.size(); ++i)
        if (kEditorWindowBase + static_cast<std::uint64_t>(editors_[i].id) == window) {
            transcript_.Add("host", "CloseViewWindow " + QuoteText(editors_[i].file) + " " +
                                        QuoteText(editors_[i].entry));
            CloseEditor(i);
            return true;
        }
    auto* w = WindowOf(fixture, window);
    if (!w || w->closed)
        return false;
    w->closed = true;
    transcript_.Add("host",
                    "CloseViewWindow " + QuoteText(w->modelFile) + " " + QuoteText(w->description));
    return true;
}

namespace {

// Whether a line of the source starts with "release", blanks and tabs before it allowed.
bool HasReleaseLine(std::u16string_view source) {
    constexpr std::u16string_view kRelease = u"release";
    bool lineStart = true;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char16_t c = source[i];
        // CR and LF both restart a line, so CRLF, CR-only and LF-only sources all work.
        if (c == u'\r' || c == u'\n') {
            lineStart = true;
        } else if (lineStart && (c == u' ' || c == u'\t')) {
            continue;
        } else {
            // The match is exact and only needs a prefix: "releases" counts and "Release" does
            // not. The first non-blank character decides the whole line.
            if (lineStart && source.substr(i, kRelease.size()) == kRelease)
                return true;
            lineStart = false;
        }
    }
    return false;
}

} // namespace

// A fixture error takes precedence over the source check, so a test can force any message. Success
// means errorText is empty, which is also what the returned bool says.
bool HostServices::CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) {
    errorText.clear();
    if (!fixture.gridSheetError.empty())
        errorText = fixture.gridSheetError;
    else if (!HasReleaseLine(source))
        errorText = u"The grid sheet source has no release line";
    transcript_.Add("host",
                    "CheckGridSheetSource " + QuoteText(source) + " -> " + QuoteText(errorText));
    return errorText.empty();
}

// A pair not in the fixture reports status 0. Unlike most calls, this lookup is not logged.
std::int32_t HostServices::GetSourceControlStatus(std::u16string_view library,
                                                  std::u16string_view entry) {
    auto it = fixture.sourceControl.find(
        FoldCase(std::u16string(library) + u"|" + std::u16string(entry)));
    return it == fixture.sourceControl.end() ? 0 : it->second;
}

// Builds a throwaway target at the given path only to reuse LibraryListEntry, so a library inside
// the target's folder comes back relative to it.
std::u16string HostServices::GetLibraryListEntry(std::u16string_view library,
                                                 std::u16string_view target) {
    return Target::Create(TextPath(target), u"", u"").LibraryListEntry(TextPath(library));
}

// Adds or replaces only the source entry, with type application, in the library file, creating the
// library when the file is missing. The target and object entry appear only in the transcript.
// Success returns an empty string. Any exception returns its message as UTF-16, or "error" when
// the message is not UTF-8.
std::u16string HostServices::CreateLibraryWithObject(std::u16string_view target,
                                                     std::u16string_view library,
                                                     std::u16string_view sourceEntry,
                                                     std::u16string_view objectEntry,
                                                     std::u16string_view source) {
    transcript_.Add("host", "CreateLibraryWithObject " + QuoteText(target) + " " +
                                QuoteText(library) + " " + QuoteText(sourceEntry) + " " +
                                QuoteText(objectEntry));
    try {
        auto path = TextPath(library);
        Library lib = std::filesystem::exists(path) ? Library::Load(path) : Library(path);
        std::u16string type = u"application";
        lib.Put({std::u16string(sourceEntry), type, std::u16string(source)});
        lib.Save();
        return {};
    } catch (const std::exception& e) {
        return kf::support::Utf8ToUtf16(e.what()).value_or(u"error");
    }
}

namespace {

// The names of a ";"-separated list, blanks around each name dropped.
std::vector<std::u16string> ListItems(std::u16string_view list) {
    std::vector<std::u16string> items;
    std::size_t pos = 0;
    // The <= bound lets the segment after the last ';' be read. Empty items from ";;" or a
    // trailing ';' are dropped, so " a ; ;b" gives a and b.
    while (pos <= list.size()) {
        std::size_t end = list.find(u';', pos);
        if (end == std::u16string_view::npos)
            end = list.size();
        std::u16string_view item = list.substr(pos, end - pos);
        // Only spaces are trimmed; tabs stay part of a name.
        while (!item.empty() && item.front() == u' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == u' ')
            item.remove_suffix(1);
        if (!item.empty())
            items.emplace_back(item);
        pos = end + 1;
    }
    return items;
}

} // namespace

// registration is called on every request, so the answer follows the current registration; with no
// callback the result is empty. The first view whose name matches after FoldCase is used, and its
// filters are rejoined with ';' and no blanks, so " txt ; log" becomes "txt;log".
std::u16string HostServices::GetViewFileTypes(std::u16string_view viewName) {
    std::u16string out;
    const Registration keys = registration ? registration() : Registration{};
    for (const auto& [view, filters] : keys.viewFilters)
        if (FoldCase(view) == FoldCase(viewName)) {
            for (const auto& type : ListItems(filters))
                out += (out.empty() ? u"" : u";") + type;
            break;
        }
    transcript_.Add("host", "GetViewFileTypes " + QuoteText(viewName) + " -> " + QuoteText(out));
    return out;
}

// Collects every extension whose filter list names the type. The break adds each extension at most
// once even if the type is listed twice. An empty type name matches nothing.
std::u16string HostServices::GetTypeExtensions(std::u16string_view typeName) {
    std::u16string out;
    const Registration keys = registration ? registration() : Registration{};
    for (const auto& [extension, filters] : keys.fileTypes)
        for (const auto& type : ListItems(filters))
            if (!typeName.empty() && FoldCase(type) == FoldCase(typeName)) {
                out += (out.empty() ? u"" : u";") + extension;
                break;
            }
    transcript_.Add("host", "GetTypeExtensions " + QuoteText(typeName) + " -> " + QuoteText(out));
    return out;
}

void HostServices::GetViewFilter(std::u16string_view viewName, std::u16string_view argument) {
    transcript_.Add("host", "GetViewFilter " + QuoteText(viewName) + " " + QuoteText(argument));
}

// Returns the scripted answer whatever the text or style, and logs under the "message" source.
std::int32_t HostServices::ShowMessage(std::u16string_view text, std::int32_t style) {
    transcript_.Add("message", QuoteText(text) + " style=" + std::to_string(style) + " -> " +
                                   std::to_string(fixture.messageAnswer));
    return fixture.messageAnswer;
}

void HostServices::SetStatusText(std::u16string_view text, std::int32_t pane) {
    transcript_.Add("host", "SetStatusText " + QuoteText(text) + " " + std::to_string(pane));
}

void HostServices::ResultBegin(std::u16string_view name, std::u16string_view title,
                               std::u16string_view file) {
    // Holds the list name between ResultBegin and ResultEnd; ResultEnd clears it.
    resultList_ = name;
    transcript_.Add("result",
                    "Begin " + QuoteText(name) + " " + QuoteText(title) + " " + QuoteText(file));
}
void HostServices::ResultSummary(std::u16string_view title, std::u16string_view text) {
    transcript_.Add("result", "SetSummary " + QuoteText(title) + " " + QuoteText(text));
}
void HostServices::ResultItem(std::u16string_view text, std::u16string_view link) {
    transcript_.Add("result", "AddItem " + QuoteText(text) + " " + QuoteText(link));
}
void HostServices::ResultShow() {
    transcript_.Add("result", "Show");
}
void HostServices::ResultEnd() {
    transcript_.Add("result", "End");
    resultList_.clear();
}

bool HostServices::GetWorkspace() {
    transcript_.Add("host", fixture.workspaceOpen ? "GetWorkspace" : "GetWorkspace -> none");
    return fixture.workspaceOpen;
}

// Targets are cached by folded path, so every open of the same file, however cased, returns the
// same object. The pointer stays valid across rereads because each Target lives in a unique_ptr
// and a reread assigns into it. attach only changes the logged verb.
Target* HostServices::OpenTarget(std::u16string_view path, bool attach) {
    auto key = FoldCase(path);
    auto it = targets_.find(key);
    const char* verb = attach ? "AttachTarget " : "OpenTarget ";
    // A target file written behind the host's back (the plug-in creates and replaces
    // target files itself) is read again into the same target object.
    std::error_code ec;
    // If the write time cannot be read, ec is set and a load is attempted instead of reusing the
    // cache.
    auto stamp = std::filesystem::last_write_time(TextPath(path), ec);
    if (it == targets_.end() || ec || stamp != it->second.stamp) {
        try {
            Target t = Target::Load(TextPath(path));
            if (it == targets_.end())
                it = targets_
                         .emplace(key, OpenedTarget{std::make_unique<Target>(std::move(t)), stamp})
                         .first;
            else
                *it->second.target = std::move(t);
            it->second.stamp = stamp;
        } catch (const std::exception& e) {
            transcript_.Add("host",
                            verb + QuoteText(path) + " -> error " +
                                QuoteText(kf::support::Utf8ToUtf16(e.what()).value_or(u"")));
            return nullptr;
        }
    }
    transcript_.Add("host", verb + QuoteText(path));
    return it->second.target.get();
}

// Records the file's current write time for the cache entry that owns this exact object, so the
// next OpenTarget does not take the host's own save for an outside change. A target not opened
// through OpenTarget is ignored.
void HostServices::Stamp(const Target& target) {
    std::error_code ec;
    for (auto& [key, opened] : targets_)
        if (opened.target.get() == &target)
            opened.stamp = std::filesystem::last_write_time(target.FileName(), ec);
}

std::int32_t HostServices::ExecuteCommand(std::int32_t command, std::int32_t number,
                                          std::u16string_view location) {
    // Only command 1084 answers from the fixture, with its painter count; every other command
    // returns 0.
    std::int32_t result = command == 1084 ? fixture.openPainters : 0;
    transcript_.Add("host", "ExecuteCommand " + std::to_string(command) + " " +
                                std::to_string(number) + " " + QuoteText(location) + " -> " +
                                std::to_string(result));
    return result;
}

void HostServices::SaveTarget(Target& target) {
    // Saving comes before Stamp, so the recorded time is that of the file just written.
    target.Save();
    Stamp(target);
    transcript_.Add("host", "SaveTarget " + QuoteText(PathText(target.FileName())));
}

void HostServices::Rebuild(Target& target, std::int32_t flag) {
    transcript_.Add("host", "Rebuild " + QuoteText(PathText(target.FileName())) + " " +
                                std::to_string(flag));
}

// The caller decides whether the key exists; the call only logs that and returns it.
bool HostServices::OpenKey(std::u16string_view path, bool exists) {
    transcript_.Add("host", "OpenKey " + QuoteText(path) + (exists ? "" : " -> none"));
    return exists;
}

bool HostServices::WriteString(SettingsStore& key, const std::u16string& name,
                               const std::u16string& value) {
    bool ok = key.WriteString(name, value);
    transcript_.Add("host", "WriteString " + QuoteText(name) + " " + QuoteText(value) +
                                (ok ? "" : " -> failed"));
    return ok;
}

bool HostServices::WriteDword(SettingsStore& key, const std::u16string& name, std::uint32_t value) {
    bool ok = key.WriteDword(name, value);
    // The value is logged as a signed 32-bit number, so 0xFFFFFFFF appears as -1 here but as
    // 4294967295 in ReadDword's line.
    transcript_.Add("host", "WriteDword " + QuoteText(name) + " " +
                                std::to_string(static_cast<std::int32_t>(value)) +
                                (ok ? "" : " -> failed"));
    return ok;
}

std::optional<std::u16string> HostServices::ReadString(const SettingsStore& key,
                                                       const std::u16string& name) {
    auto v = key.ReadString(name);
    transcript_.Add("host", "ReadString " + QuoteText(name) + " -> " +
                                (v ? QuoteText(*v) : std::string("none")));
    return v;
}

std::optional<std::uint32_t> HostServices::ReadDword(const SettingsStore& key,
                                                     const std::u16string& name) {
    auto v = key.ReadDword(name);
    transcript_.Add("host", "ReadDword " + QuoteText(name) + " -> " +
                                (v ? std::to_string(*v) : std::string("none")));
    return v;
}

void HostServices::MenuServiceRegister(std::u16string_view menuId, std::int32_t flags) {
    transcript_.Add("host",
                    "MenuService.RegisterMenu " + Utf8(menuId) + " flags=" + std::to_string(flags));
}

// Items accumulate under the folded id until ForgetMenus or FreeMenus. The caption is logged
// before the move empties it.
void HostServices::RegisterMenu(const std::u16string& menuId, MenuItem menu) {
    transcript_.Add("host", "RegisterMenu " + Utf8(menuId) + " " + QuoteText(menu.caption));
    menus_[FoldCase(menuId)].push_back(std::move(menu));
}

void HostServices::ForgetMenus(const std::u16string& menuId) {
    menus_.erase(FoldCase(menuId));
}

// The pointer is valid only until menus_ next changes.
const std::vector<HostServices::MenuItem>* HostServices::Menus(const std::u16string& menuId) const {
    auto it = menus_.find(FoldCase(menuId));
    return it == menus_.end() ? nullptr : &it->second;
}

// Prints each menu as a tree indented two blanks per level. Top-level items and items with
// children are popups, a childless item with command 0 and no caption is a separator, and the rest
// show their command and caption.
void HostServices::DumpMenus(const std::u16string& menuId) {
    // A std::function is needed here because the lambda calls itself.
    std::function<void(const MenuItem&, int)> dump = [&](const MenuItem& m, int depth) {
        std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
        if (!m.items.empty() || depth == 0)
            transcript_.Add("menu", pad + "popup " + QuoteText(m.caption));
        else if (m.command == 0 && m.caption.empty())
            transcript_.Add("menu", pad + "separator");
        else
            transcript_.Add("menu", pad + std::to_string(m.command) + " " + QuoteText(m.caption));
        for (const auto& i : m.items)
            dump(i, depth + 1);
    };
    const auto* list = Menus(menuId);
    if (!list) {
        transcript_.Add("menu", Utf8(menuId) + " none");
        return;
    }
    for (const auto& m : *list)
        dump(m, 0);
}

// Like DumpMenus, but an item with a record prints its fields. The accelerator is shown as hex
// flags plus key, so flags 8 with key 0x41 give 0x08+0x41. The image shows none, yes when the
// width is 0, or WxH. Kind 1 also shows an optional drop-down width and the style.
void HostServices::DumpMenuRecords(const std::u16string& menuId) {
    auto hex = [](unsigned value, int digits) {
        char text[16];
        // The * takes the field width from digits, so hex(5, 2) gives "0x05" and hex(5, 6) gives
        // "0x000005".
        std::snprintf(text, sizeof text, "0x%0*X", digits, value);
        return std::string(text);
    };
    std::function<void(const MenuItem&, int)> dump = [&](const MenuItem& m, int depth) {
        std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
        // Items without a record print as popups at the top level and as "bare" below it.
        if (depth == 0 && !m.record) {
            transcript_.Add("menu", pad + "popup " + QuoteText(m.caption));
        } else if (!m.record) {
            transcript_.Add("menu",
                            pad + "bare " + std::to_string(m.command) + " " + QuoteText(m.caption));
        } else {
            const MenuItemRecord& r = *m.record;
            std::string line = pad + "record " + std::to_string(r.kind) + " " +
                               std::to_string(r.commandId) + " accel=";
            line += r.acceleratorFlags || r.acceleratorKey
                        ? hex(r.acceleratorFlags, 2) + "+" + hex(r.acceleratorKey, 2)
                        : std::string("none");
            line += " image=";
            line += !r.image ? std::string("none")
                    : r.imageWidth == 0
                        ? std::string("yes")
                        : std::to_string(r.imageWidth) + "x" + std::to_string(r.imageHeight);
            if (r.kind == 1) {
                line += " dropdown=";
                if (r.dropDownWidth)
                    line += std::to_string(*r.dropDownWidth) + ",";
                line += hex(static_cast<unsigned>(r.dropDownStyle), 6);
            }
            transcript_.Add("menu", line + " " + QuoteText(r.caption));
        }
        for (const auto& i : m.items)
            dump(i, depth + 1);
    };
    const auto* list = Menus(menuId);
    if (!list) {
        transcript_.Add("menu", Utf8(menuId) + " none");
        return;
    }
    for (const auto& m : *list)
        dump(m, 0);
}

// Counts only the top-level items of every id before clearing; nested items are not included in
// the count.
void HostServices::FreeMenus() {
    std::size_t n = 0;
    for (const auto& [id, list] : menus_)
        n += list.size();
    menus_.clear();
    transcript_.Add("host", "FreeMenus " + std::to_string(n));
}

} // namespace kf::pluginhost
