/*
 * Implements the host interfaces by appending one text line per call to `calls` and answering from
 * public maps on the host (`strings`, `dwords`, `targets`, `properties`, `libraries`, `menus`,
 * `views`). The settings key, workspace, target, library list, menu service and result list each
 * hold a reference to the host, so whatever they write lands in the same maps that tests read and
 * preset. Every object the host hands out therefore depends on the host staying alive. Failures
 * are switched on by fields: a negative `failService` makes most host calls return it,
 * `refuseWrites` fails writes after they are recorded, and `failTargetCall` is what target
 * operations return.
 */
#include "fakehost.h"

#include "kf/automation/names.h"

namespace kf::model::test {

using automation::kFail;
using automation::kFileNotFound;
using automation::kOk;

// Each UTF-16 unit at or above 0x80 becomes one '?', including each half of a surrogate pair, so
// u"é1" gives "?1". Recorded call lines are therefore plain ASCII and can be compared with string
// literals.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

namespace {

// No escaping is done, so a quote inside `s` is copied as it is.
std::string Quoted(std::u16string_view s) {
    return "\"" + Narrow(s) + "\"";
}

// Settings key over the host's `strings` and `dwords`. Every call is recorded before
// `refuseWrites` is checked, so a refused write still shows in `calls`.
class Key final : public automation::HostSettingsKey {
public:
    explicit Key(FakeHost& host) : host_(host) {}
    Status WriteString(std::u16string_view name, std::u16string_view value) override {
        host_.calls.push_back("WriteString " + Quoted(name) + " " + Quoted(value));
        if (host_.refuseWrites)
            return automation::kFail;
        host_.strings[std::u16string(name)] = value;
        return kOk;
    }
    Status WriteDword(std::u16string_view name, std::int32_t value) override {
        host_.calls.push_back("WriteDword " + Quoted(name) + " " + std::to_string(value));
        if (host_.refuseWrites)
            return automation::kFail;
        host_.dwords[std::u16string(name)] = value;
        return kOk;
    }
    Status ReadString(std::u16string_view name, std::u16string& value) override {
        host_.calls.push_back("ReadString " + Quoted(name));
        auto it = host_.strings.find(std::u16string(name));
        // A missing name still clears the output before kFileNotFound is returned, so a caller
        // that ignores the status reads an empty string.
        value = it == host_.strings.end() ? u"" : it->second;
        return it == host_.strings.end() ? kFileNotFound : kOk;
    }
    Status ReadDword(std::u16string_view name, std::int32_t& value) override {
        host_.calls.push_back("ReadDword " + Quoted(name));
        auto it = host_.dwords.find(std::u16string(name));
        // A missing value reads as 0 with kFileNotFound; this is how an erased setting such as
        // "TestCodeGen" reaches the service as 0.
        value = it == host_.dwords.end() ? 0 : it->second;
        return it == host_.dwords.end() ? kFileNotFound : kOk;
    }

private:
    FakeHost& host_;
};

// Single-pass enumerator over its own copy of the entries. At the end it resets `entry` and
// returns kFalse rather than a failure.
class Entries final : public automation::HostEntries {
public:
    explicit Entries(std::vector<automation::HostEntry> entries) : entries_(std::move(entries)) {}
    Status Next(std::optional<automation::HostEntry>& entry) override {
        entry.reset();
        if (next_ >= entries_.size())
            return automation::kFalse;
        entry = entries_[next_++];
        return kOk;
    }

private:
    std::vector<automation::HostEntry> entries_;
    std::size_t next_ = 0;
};

// Holds a copy of the host's library record, so later edits to `host.libraries` do not reach a
// library that was already handed out.
class Library final : public automation::HostLibrary {
public:
    Library(FakeHost& host, FakeHost::Library library)
        : host_(host), library_(std::move(library)) {}
    Status GetPath(std::u16string& path) override {
        path = library_.path;
        return kOk;
    }
    Status GetEntries(std::unique_ptr<automation::HostEntries>& entries) override {
        host_.calls.push_back("GetEntries " + Quoted(library_.path));
        // An unreadable library is still recorded, then fails with kFail and leaves `entries`
        // untouched.
        if (library_.unreadable)
            return kFail;
        entries = std::make_unique<Entries>(library_.entries);
        return kOk;
    }

private:
    FakeHost& host_;
    FakeHost::Library library_;
};

// Enumerates the copy of the list taken when GetLibraries ran. Each step builds a fresh Library
// from the next record and returns kFalse once the list is used up.
class Libraries final : public automation::HostLibraries {
public:
    Libraries(FakeHost& host, std::vector<FakeHost::Library> list)
        : host_(host), list_(std::move(list)) {}
    Status Next(std::unique_ptr<automation::HostLibrary>& library) override {
        library.reset();
        if (next_ >= list_.size())
            return automation::kFalse;
        library = std::make_unique<Library>(host_, list_[next_++]);
        return kOk;
    }

private:
    FakeHost& host_;
    std::vector<FakeHost::Library> list_;
    std::size_t next_ = 0;
};

// Target bound to one path. Attributes live in `host.targets[path]` and properties in
// `host.properties[path]`; `targetPath` is recorded but plays no part in lookup.
class Target final : public automation::HostTarget {
public:
    Target(FakeHost& host, std::u16string path) : host_(host), path_(std::move(path)) {}
    Status GetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string& value) override {
        host_.calls.push_back("GetAttribute " + Quoted(key) + " " + Quoted(targetPath));
        // operator[] adds an empty attribute map if the path has none, and a missing key reads as
        // an empty string with kOk.
        auto& attributes = host_.targets[path_];
        auto it = attributes.find(std::u16string(key));
        value = it == attributes.end() ? u"" : it->second;
        return kOk;
    }
    Status SetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string_view value) override {
        host_.calls.push_back("SetAttribute " + Quoted(key) + " " + Quoted(targetPath) + " " +
                              Quoted(value));
        if (host_.refuseWrites)
            return automation::kFail;
        host_.targets[path_][std::u16string(key)] = value;
        return kOk;
    }
    Status GetFileName(std::u16string& fileName) override {
        host_.calls.push_back("GetFileName " + Quoted(path_));
        fileName = path_;
        return kOk;
    }
    Status GetProperty(std::u16string_view name, std::u16string& value) override {
        host_.calls.push_back("GetProperty " + Quoted(name));
        auto& properties = host_.properties[path_];
        auto it = properties.find(std::u16string(name));
        value = it == properties.end() ? u"" : it->second;
        return kOk;
    }
    Status SetProperty(std::u16string_view name, std::u16string_view value) override {
        host_.calls.push_back("SetProperty " + Quoted(name) + " " + Quoted(value));
        // Only a negative `failTargetCall` stops the write. AddLibrary, SetLibrarySearchPath and
        // Rebuild return `failTargetCall` whatever its value, and they change no state.
        if (host_.failTargetCall < 0)
            return host_.failTargetCall;
        host_.properties[path_][std::u16string(name)] = value;
        return kOk;
    }
    Status AddLibrary(std::u16string_view libraryPath, bool create) override {
        host_.calls.push_back("AddLibrary " + Quoted(libraryPath) + (create ? " create" : ""));
        return host_.failTargetCall;
    }
    Status SetLibrarySearchPath(std::u16string_view paths) override {
        host_.calls.push_back("SetLibrarySearchPath " + Quoted(paths));
        return host_.failTargetCall;
    }
    Status Rebuild(std::int32_t flag) override {
        host_.calls.push_back("Rebuild " + std::to_string(flag));
        return host_.failTargetCall;
    }
    Status GetLibraries(std::unique_ptr<automation::HostLibraries>& libraries) override {
        host_.calls.push_back("GetLibraries " + Quoted(path_));
        // operator[] gives an unknown target an empty library list, so enumeration ends at once
        // with kFalse.
        libraries = std::make_unique<Libraries>(host_, host_.libraries[path_]);
        return kOk;
    }
    Status FindLibrary(std::u16string_view libraryPath,
                       std::unique_ptr<automation::HostLibrary>& library) override {
        host_.calls.push_back("FindLibrary " + Quoted(libraryPath));
        library.reset();
        // The first library whose path matches case-insensitively wins; with no match `library`
        // stays reset and kFalse is returned.
        for (const auto& l : host_.libraries[path_])
            if (automation::EqualsNoCase(l.path, libraryPath)) {
                library = std::make_unique<Library>(host_, l);
                return kOk;
            }
        return automation::kFalse;
    }

private:
    FakeHost& host_;
    std::u16string path_;
};

class Workspace final : public automation::HostWorkspace {
public:
    explicit Workspace(FakeHost& host) : host_(host) {}
    // Only paths already present as keys of `targets` open; a test registers a bare target with
    // `targets[path]` so that it opens with no attributes.
    Status OpenTarget(std::u16string_view path,
                      std::unique_ptr<automation::HostTarget>& target) override {
        host_.calls.push_back("OpenTarget " + Quoted(path));
        if (!host_.targets.count(std::u16string(path)))
            return kFail;
        target = std::make_unique<Target>(host_, std::u16string(path));
        return kOk;
    }
    // Attaching makes the path one of the workspace's targets.
    Status AttachTarget(std::u16string_view path,
                        std::unique_ptr<automation::HostTarget>& target) override {
        host_.calls.push_back("AttachTarget " + Quoted(path));
        // operator[] registers the path, so a later OpenTarget on the same path succeeds.
        host_.targets[std::u16string(path)];
        target = std::make_unique<Target>(host_, std::u16string(path));
        return kOk;
    }
    // Only records the command; the result is always 0 and the status kOk.
    Status ExecuteCommand(std::int32_t command, std::int32_t number, std::u16string_view location,
                          std::int32_t& result) override {
        host_.calls.push_back("ExecuteCommand " + std::to_string(command) + " " +
                              std::to_string(number) + " " + Quoted(location));
        result = 0;
        return kOk;
    }

private:
    FakeHost& host_;
};

// Result list that only records its calls; each of its calls succeeds.
class ResultList final : public automation::HostResultList {
public:
    explicit ResultList(FakeHost& host) : host_(host) {}
    Status Begin(std::u16string_view title, std::u16string_view file) override {
        host_.calls.push_back("ResultList.Begin " + Quoted(title) + " " + Quoted(file));
        return kOk;
    }
    Status SetSummary(std::u16string_view title, std::u16string_view text) override {
        host_.calls.push_back("ResultList.SetSummary " + Quoted(title) + " " + Quoted(text));
        return kOk;
    }
    Status AddItem(std::u16string_view text, std::u16string_view link) override {
        host_.calls.push_back("ResultList.AddItem " + Quoted(text) + " " + Quoted(link));
        return kOk;
    }
    Status Show() override {
        host_.calls.push_back("ResultList.Show");
        return kOk;
    }
    Status End() override {
        host_.calls.push_back("ResultList.End");
        return kOk;
    }

private:
    FakeHost& host_;
};

// Holds registrations in `pending_` until Detach, so `host.menus` shows nothing registered on a
// service that was never detached.
class MenuService final : public automation::HostMenuService {
public:
    explicit MenuService(FakeHost& host) : host_(host) {}
    Status RegisterMenu(const automation::PluginMenu& menu, std::u16string_view menuId) override {
        host_.calls.push_back("RegisterMenu " + std::to_string(menu.resource) + " " +
                              Narrow(menuId));
        pending_.emplace_back(std::u16string(menuId), menu);
        return kOk;
    }
    Status Detach() override {
        host_.calls.push_back("Detach");
        // Each Detach appends, so `menus[id].back()` is the latest registration and earlier ones
        // stay behind it.
        for (auto& [id, menu] : pending_)
            host_.menus[id].push_back(std::move(menu));
        pending_.clear();
        return kOk;
    }

private:
    FakeHost& host_;
    std::vector<std::pair<std::u16string, automation::PluginMenu>> pending_;
};

} // namespace

// The status is `failService` itself, whatever its value. The window is reported as 0 only when
// `failService` is negative, and otherwise comes from `mainWindow`.
Status FakeHost::MainWindow(std::uint64_t& window) {
    calls.push_back("GetMainWindowObject");
    window = failService < 0 ? 0 : mainWindow;
    return failService;
}

Status FakeHost::OpenLocation(std::u16string_view location) {
    calls.push_back("OpenLocation " + Quoted(location));
    return failService;
}

Status FakeHost::OpenSettingsKey(std::u16string_view path,
                                 std::unique_ptr<automation::HostSettingsKey>& key) {
    calls.push_back("OpenKey " + Quoted(path));
    // Checked before `settingsKey`, so a service failure wins over an absent key, which reads as
    // kFileNotFound.
    if (failService < 0)
        return failService;
    if (!settingsKey)
        return kFileNotFound;
    key = std::make_unique<Key>(*this);
    return kOk;
}

Status FakeHost::ToggleView(std::int32_t viewId) {
    calls.push_back("ToggleView " + std::to_string(viewId));
    if (failService < 0)
        return failService;
    // A view never toggled starts at 0 through operator[], so its first toggle gives 2 (visible)
    // and the next gives 1 (hidden).
    auto& v = views[viewId];
    v = v == 2 ? 1 : 2;
    return kOk;
}

Status FakeHost::ViewWindow(std::int32_t viewId, automation::ViewWindowState& state) {
    calls.push_back("GetViewWindow " + std::to_string(viewId));
    auto it = views.find(viewId);
    // The state is filled in even when a failing status is returned: None for a view never
    // toggled, Visible for 2, and Hidden for anything else.
    state = it == views.end() ? automation::ViewWindowState::None
            : it->second == 2 ? automation::ViewWindowState::Visible
                              : automation::ViewWindowState::Hidden;
    return failService;
}

Status FakeHost::NotifyFileClosed(std::u16string_view file) {
    calls.push_back("NotifyFileClosed " + Quoted(file));
    return failService;
}

Status FakeHost::ShowHelp(std::int32_t topic) {
    calls.push_back("ShowHelp " + std::to_string(topic));
    return failService;
}

Status FakeHost::FindViewWindow(std::u16string_view modelFile, std::u16string_view description,
                                std::uint64_t& window) {
    calls.push_back("FindViewWindow " + Quoted(modelFile) + " " + Quoted(description));
    // Windows are keyed by model file and description joined with '|'. No window (0) returns
    // kFalse unless `failService` is negative.
    const auto it =
        viewWindows.find(std::u16string(modelFile) + u"|" + std::u16string(description));
    window = it == viewWindows.end() ? 0 : it->second;
    return failService < 0 ? failService : window ? kOk : automation::kFalse;
}

Status FakeHost::ActivateViewWindow(std::uint64_t window) {
    calls.push_back("ActivateViewWindow " + std::to_string(window));
    return failService;
}

Status FakeHost::CloseViewWindow(std::uint64_t window) {
    calls.push_back("CloseViewWindow " + std::to_string(window));
    return failService;
}

Status FakeHost::CreateLibraryWithObject(std::u16string_view targetPath,
                                         std::u16string_view libraryPath,
                                         std::u16string_view sourceEntry,
                                         std::u16string_view objectEntry, std::u16string_view,
                                         std::u16string& errorText) {
    calls.push_back("CreateLibraryWithObject " + Quoted(targetPath) + " " + Quoted(libraryPath) +
                    " " + Quoted(sourceEntry) + " " + Quoted(objectEntry));
    // The fifth argument is ignored. A non-empty `createLibraryError` is copied into `errorText`
    // and turns the result into kFail.
    if (failService < 0)
        return failService;
    errorText = createLibraryError;
    return errorText.empty() ? kOk : kFail;
}

Status FakeHost::CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) {
    calls.push_back("CheckGridSheetSource " + Quoted(source));
    if (failService < 0)
        return failService;
    errorText = gridSheetError;
    // `refuseGridSheet` fails the check even when `gridSheetError` is empty.
    return errorText.empty() && !refuseGridSheet ? kOk : kFail;
}

Status FakeHost::GetSourceControlStatus(std::u16string_view libraryPath,
                                        std::u16string_view entryPath,
                                        std::u16string_view entryName, std::int32_t& status) {
    calls.push_back("GetSourceControlStatus " + Quoted(libraryPath) + " " + Quoted(entryPath) +
                    " " + Quoted(entryName));
    // The lookup uses the entry name only; unknown entries report status 0 alongside
    // `failService`.
    auto it = sourceControl.find(std::u16string(entryName));
    status = it == sourceControl.end() ? 0 : it->second;
    return failService;
}

Status FakeHost::GetLibraryListEntry(std::u16string_view libraryPath,
                                     std::u16string_view targetPath, std::u16string& entry) {
    calls.push_back("GetLibraryListEntry " + Quoted(libraryPath) + " " + Quoted(targetPath));
    // The entry is echoed back as the library path, whatever the target.
    entry = libraryPath;
    return failService;
}

Status FakeHost::ExportLibrary(std::u16string_view targetPath, std::u16string_view libraryPath,
                               std::u16string_view folder) {
    calls.push_back("ExportLibrary " + Quoted(targetPath) + " " + Quoted(libraryPath) + " " +
                    Quoted(folder));
    return failService;
}

Status FakeHost::GetResultList(std::u16string_view name, std::u16string_view argument,
                               std::unique_ptr<automation::HostResultList>& list) {
    calls.push_back("GetResultList " + Quoted(name) + " " + Quoted(argument));
    if (failService < 0)
        return failService;
    // With `resultList` cleared the call is still recorded and then fails with kFail.
    if (!resultList)
        return kFail;
    list = std::make_unique<ResultList>(*this);
    return kOk;
}

Status FakeHost::SetStatusText(std::u16string_view text, std::int32_t pane) {
    calls.push_back("SetStatusText " + Quoted(text) + " " + std::to_string(pane));
    // Any value of `failService` that is not negative counts as kOk here.
    return failService < 0 ? failService : kOk;
}

Status FakeHost::ShowMessage(std::u16string_view text, std::int32_t style, std::int32_t& result) {
    calls.push_back("ShowMessage " + Quoted(text) + " " + std::to_string(style));
    if (failService < 0)
        return failService;
    // Only shown messages are kept, and every one gets `messageAnswer` as its result.
    messages.emplace_back(text);
    result = messageAnswer;
    return kOk;
}

Status FakeHost::GetWorkspace(std::unique_ptr<automation::HostWorkspace>& ws) {
    calls.push_back("GetWorkspace");
    if (failService < 0)
        return failService;
    if (!workspace)
        return kFail;
    ws = std::make_unique<Workspace>(*this);
    return kOk;
}

Status FakeHost::CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) {
    calls.push_back("CreateMenuService");
    if (failService < 0)
        return failService;
    service = std::make_unique<MenuService>(*this);
    return kOk;
}

Status FakeHost::CreatePlugout(ObjectRef& object) {
    calls.push_back("CreatePlugout");
    // `failService` plays no part here. The same `plugout` object is returned on each call, which
    // lets tests compare it with `tool.Plugout()`.
    if (!plugout)
        return kFail;
    object = plugout;
    return kOk;
}

bool FakeHost::Called(std::string_view text) const {
    // Matches substrings anywhere in a line, so "Write" finds both WriteString and WriteDword
    // lines, and "ReadDword" finds reads of any name.
    for (const auto& c : calls)
        if (c.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace kf::model::test
