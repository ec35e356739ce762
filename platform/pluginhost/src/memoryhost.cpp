/*
 * Implements the automation layer's plug-in host interface in memory by forwarding each call to
 * one shared HostServices object and turning its answers into Status codes. Calls that return
 * objects wrap what HostServices gives in small adapter classes: settings key, workspace, target,
 * library list, library, entries, result list and menu service. Each adapter holds a reference to
 * that same HostServices, so it must outlive all of them. Enumerators copy their lists when they
 * are made, hand out one item per Next and report kFalse when done. Out-parameters are reset
 * first, so a failed call leaves them empty.
 */
#include "kf/pluginhost/memoryhost.h"

#include "kf/automation/names.h"

namespace kf::pluginhost {

using kf::automation::kFail;
using kf::automation::kFalse;
using kf::automation::kFileNotFound;
using kf::automation::kInvalidArg;
using kf::automation::kOk;
using kf::automation::kUnexpected;
using kf::automation::MenuEntry;
using kf::automation::ObjectRef;
using kf::automation::PluginMenu;
using kf::automation::Status;

namespace {

// Every read and write goes to HostServices' single settings store. The key never records which
// path OpenSettingsKey opened.
class SettingsKey final : public kf::automation::HostSettingsKey {
public:
    explicit SettingsKey(HostServices& services) : services_(services) {}

    Status WriteString(std::u16string_view name, std::u16string_view value) override {
        return services_.WriteString(*services_.settings, std::u16string(name),
                                     std::u16string(value))
                   ? kOk
                   : kFail;
    }
    // The signed value is stored as its 32-bit pattern, so -1 is kept as 4294967295. The cast in
    // ReadDword turns it back into -1.
    Status WriteDword(std::u16string_view name, std::int32_t value) override {
        return services_.WriteDword(*services_.settings, std::u16string(name),
                                    static_cast<std::uint32_t>(value))
                   ? kOk
                   : kFail;
    }
    // When nothing is read, value is still overwritten, with an empty string, and the status is
    // kFileNotFound rather than a failure code.
    Status ReadString(std::u16string_view name, std::u16string& value) override {
        auto v = services_.ReadString(*services_.settings, std::u16string(name));
        value = v.value_or(u"");
        return v ? kOk : kFileNotFound;
    }
    // A miss sets value to 0 and reports kFileNotFound, the same as ReadString does.
    Status ReadDword(std::u16string_view name, std::int32_t& value) override {
        auto v = services_.ReadDword(*services_.settings, std::u16string(name));
        value = static_cast<std::int32_t>(v.value_or(0));
        return v ? kOk : kFileNotFound;
    }

private:
    HostServices& services_;
};

// Entries and libraries one per Next, over the host's enumerators.
class EntriesObject final : public kf::automation::HostEntries {
public:
    // The entries are copied when the object is made. Changes to the library afterwards are not
    // seen by this enumerator.
    explicit EntriesObject(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    // Only each entry's name and type cross to the plug-in; the export source text stays behind.
    Status Next(std::optional<kf::automation::HostEntry>& entry) override {
        entry.reset();
        auto next = entries_.Next();
        if (!next)
            return kFalse;
        entry = kf::automation::HostEntry{std::move(next->name), std::move(next->type)};
        return kOk;
    }

private:
    Enumerator<Entry> entries_;
};

// Holds only the library's path. Each GetEntries call asks HostServices again, so it sees the
// library as it is at that moment. A missing list gives kFail.
class LibraryObject final : public kf::automation::HostLibrary {
public:
    LibraryObject(HostServices& services, std::filesystem::path path)
        : services_(services), path_(std::move(path)) {}
    Status GetPath(std::u16string& path) override {
        path = PathText(path_);
        return kOk;
    }
    Status GetEntries(std::unique_ptr<kf::automation::HostEntries>& entries) override {
        entries.reset();
        auto list = services_.GetEntries(path_);
        if (!list)
            return kFail;
        entries = std::make_unique<EntriesObject>(std::move(*list));
        return kOk;
    }

private:
    HostServices& services_;
    std::filesystem::path path_;
};

// Lists the target's library paths as they were when GetLibraries ran. Each Next builds a new
// LibraryObject around the next path.
class LibrariesObject final : public kf::automation::HostLibraries {
public:
    LibrariesObject(HostServices& services, std::vector<std::filesystem::path> paths)
        : services_(services), paths_(std::move(paths)) {}
    Status Next(std::unique_ptr<kf::automation::HostLibrary>& library) override {
        library.reset();
        auto next = paths_.Next();
        if (!next)
            return kFalse;
        library = std::make_unique<LibraryObject>(services_, std::move(*next));
        return kOk;
    }

private:
    HostServices& services_;
    Enumerator<std::filesystem::path> paths_;
};

class TargetObject final : public kf::automation::HostTarget {
public:
    // Getters always report kOk, even when the value is empty. Setters map a false result from
    // HostServices to kFail.
    TargetObject(HostServices& services, Target& target) : services_(services), target_(target) {}

    Status GetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string& value) override {
        value = services_.GetAttribute(target_, key, targetPath);
        return kOk;
    }
    Status SetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string_view value) override {
        return services_.SetAttribute(target_, key, targetPath, value) ? kOk : kFail;
    }
    Status GetFileName(std::u16string& fileName) override {
        fileName = services_.GetFileName(target_);
        return kOk;
    }
    Status GetProperty(std::u16string_view name, std::u16string& value) override {
        value = services_.GetProperty(target_, name);
        return kOk;
    }
    Status SetProperty(std::u16string_view name, std::u16string_view value) override {
        return services_.SetProperty(target_, name, value) ? kOk : kFail;
    }
    Status AddLibrary(std::u16string_view libraryPath, bool create) override {
        return services_.AddLibrary(target_, libraryPath, create) ? kOk : kFail;
    }
    Status SetLibrarySearchPath(std::u16string_view paths) override {
        return services_.SetLibrarySearchPath(target_, paths) ? kOk : kFail;
    }
    // The outcome of the rebuild is not reported: the status is always kOk.
    Status Rebuild(std::int32_t flag) override {
        services_.Rebuild(target_, flag);
        return kOk;
    }
    Status GetLibraries(std::unique_ptr<kf::automation::HostLibraries>& libraries) override {
        libraries = std::make_unique<LibrariesObject>(services_, services_.GetLibraries(target_));
        return kOk;
    }
    // A library the target does not list gives kFalse with a null library, not an error status.
    Status FindLibrary(std::u16string_view libraryPath,
                       std::unique_ptr<kf::automation::HostLibrary>& library) override {
        library.reset();
        auto found = services_.FindLibrary(target_, libraryPath);
        if (!found)
            return kFalse;
        library = std::make_unique<LibraryObject>(services_, std::move(*found));
        return kOk;
    }

private:
    HostServices& services_;
    Target& target_; // targets stay open in the host for its lifetime
};

class Workspace final : public kf::automation::HostWorkspace {
public:
    explicit Workspace(HostServices& services) : services_(services) {}

    // OpenTarget and AttachTarget differ only in the attach flag given to
    // HostServices::OpenTarget.
    Status OpenTarget(std::u16string_view targetPath,
                      std::unique_ptr<kf::automation::HostTarget>& target) override {
        return Open(targetPath, false, target);
    }
    Status AttachTarget(std::u16string_view targetPath,
                        std::unique_ptr<kf::automation::HostTarget>& target) override {
        return Open(targetPath, true, target);
    }
    // The command's result comes back through result, so the status itself is always kOk.
    Status ExecuteCommand(std::int32_t command, std::int32_t number, std::u16string_view location,
                          std::int32_t& result) override {
        result = services_.ExecuteCommand(command, number, location);
        return kOk;
    }

private:
    // A null Target from HostServices gives kFail. Otherwise the wrapper refers to that Target and
    // does not own it.
    Status Open(std::u16string_view targetPath, bool attach,
                std::unique_ptr<kf::automation::HostTarget>& target) {
        target.reset();
        Target* t = services_.OpenTarget(targetPath, attach);
        if (!t)
            return kFail;
        target = std::make_unique<TargetObject>(services_, *t);
        return kOk;
    }

    HostServices& services_;
};

// The shell service's result list: each call recorded under the list's name.
class ResultList final : public kf::automation::HostResultList {
public:
    // Only Begin passes the list's name to HostServices. The summary, items, Show and End are
    // forwarded without it.
    ResultList(HostServices& services, std::u16string name)
        : services_(services), name_(std::move(name)) {}

    Status Begin(std::u16string_view title, std::u16string_view file) override {
        services_.ResultBegin(name_, title, file);
        return kOk;
    }
    Status SetSummary(std::u16string_view title, std::u16string_view text) override {
        services_.ResultSummary(title, text);
        return kOk;
    }
    Status AddItem(std::u16string_view text, std::u16string_view link) override {
        services_.ResultItem(text, link);
        return kOk;
    }
    Status Show() override {
        services_.ResultShow();
        return kOk;
    }
    Status End() override {
        services_.ResultEnd();
        return kOk;
    }

private:
    HostServices& services_;
    std::u16string name_;
};

// Menus registered with one service object go to the host when it hands them over;
// a service released before that drops its own.
class MenuService final : public kf::automation::HostMenuService {
public:
    explicit MenuService(HostServices& services) : services_(services) {}

    // After Detach, further registrations are refused with kUnexpected, and an empty bar gets
    // kInvalidArg. Otherwise HostServices is told of the id at once, but the menus themselves wait
    // here until Detach.
    Status RegisterMenu(const PluginMenu& menu, std::u16string_view menuId) override {
        if (handedOver_)
            return kUnexpected;
        if (menu.bar.empty())
            return kInvalidArg;
        // The plug-in registers with no flags (the contract carries none).
        services_.MenuServiceRegister(menuId, 0);
        // The menu is converted now, so later changes to the caller's PluginMenu do not reach the
        // host.
        menus_.emplace_back(std::u16string(menuId), HostMenus(menu));
        return kOk;
    }
    // All ids are forgotten first, then every popup is registered. So if one id was registered
    // twice, say A then A again, both sets of popups survive. A second Detach does nothing and
    // still returns kOk.
    Status Detach() override {
        if (!handedOver_) {
            for (const auto& [id, popups] : menus_)
                services_.ForgetMenus(id);
            for (auto& [id, popups] : menus_)
                for (auto& popup : popups)
                    services_.RegisterMenu(id, std::move(popup));
        }
        handedOver_ = true;
        return kOk;
    }

private:
    HostServices& services_;
    std::vector<std::pair<std::u16string, std::vector<HostServices::MenuItem>>> menus_;
    bool handedOver_ = false;
};

// Copies the caption and, when present, every field of the record. A popup recurses into its
// children and carries no command; any other entry keeps only its command.
HostServices::MenuItem HostItem(const MenuEntry& entry) {
    HostServices::MenuItem item;
    item.caption = entry.caption;
    if (const auto& r = entry.record) {
        HostServices::MenuItemRecord record;
        record.kind = r->kind;
        record.commandId = r->commandId;
        record.acceleratorFlags = r->acceleratorFlags;
        record.acceleratorKey = r->acceleratorKey;
        record.image = r->image;
        record.dropDownStyle = r->dropDownStyle;
        record.caption = r->caption;
        item.record = std::move(record);
    }
    if (entry.IsPopup())
        for (const auto& child : entry.items)
            item.items.push_back(HostItem(child));
    else
        item.command = entry.command;
    return item;
}

} // namespace

// When every bar entry is a popup, each becomes its own top-level item. Otherwise all entries go
// into one popup with an empty caption. For example, [File popup, Edit popup] gives two items,
// while [File popup, Run command] gives one popup holding both.
std::vector<HostServices::MenuItem> HostMenus(const PluginMenu& menu) {
    std::vector<HostServices::MenuItem> out;
    // Starting from false for an empty bar means an empty bar does not count as all popups. It
    // therefore yields one empty popup.
    bool bar = !menu.bar.empty();
    for (const auto& e : menu.bar)
        bar = bar && e.IsPopup();
    if (bar) {
        for (const auto& e : menu.bar)
            out.push_back(HostItem(e));
        return out;
    }
    HostServices::MenuItem popup;
    for (const auto& e : menu.bar)
        popup.items.push_back(HostItem(e));
    out.push_back(std::move(popup));
    return out;
}

// The plugout factory may be empty, in which case CreatePlugout reports kNoInterface.
MemoryPluginHost::MemoryPluginHost(HostServices& services, std::function<ObjectRef()> plugout)
    : services_(services), plugout_(std::move(plugout)) {}

// Hands out the fixed kMemoryMainWindow handle, not a real window, whenever HostServices has a
// main window object. Otherwise it gives 0 and kFail.
Status MemoryPluginHost::MainWindow(std::uint64_t& window) {
    window = services_.GetMainWindowObject() ? kMemoryMainWindow : 0;
    return window ? kOk : kFail;
}

// Always kOk, even though HostServices ignores a location it cannot parse or whose number is not a
// live view object of the tool.
Status MemoryPluginHost::OpenLocation(std::u16string_view location) {
    services_.OpenLocation(location);
    return kOk;
}

// The exists flag is true only for kPluginSettingsKey, compared ignoring case.
// HostServices::OpenKey decides whether any key is given, and a refusal reads as kFileNotFound.
Status MemoryPluginHost::OpenSettingsKey(std::u16string_view path,
                                         std::unique_ptr<kf::automation::HostSettingsKey>& key) {
    key.reset();
    bool exists = kf::automation::EqualsNoCase(path, kPluginSettingsKey);
    if (!services_.OpenKey(path, exists))
        return kFileNotFound;
    key = std::make_unique<SettingsKey>(services_);
    return kOk;
}

Status MemoryPluginHost::ToggleView(std::int32_t viewId) {
    services_.ToggleView(viewId);
    return kOk;
}

// An empty optional means no such view (None). true maps to Visible and false to Hidden.
Status MemoryPluginHost::ViewWindow(std::int32_t viewId, kf::automation::ViewWindowState& state) {
    auto shown = services_.ViewWindow(viewId);
    state = !shown   ? kf::automation::ViewWindowState::None
            : *shown ? kf::automation::ViewWindowState::Visible
                     : kf::automation::ViewWindowState::Hidden;
    return kOk;
}

// Closes every editor open on that file name, compared ignoring case, and then activates the
// newest editor left.
Status MemoryPluginHost::NotifyFileClosed(std::u16string_view file) {
    services_.NotifyFileClosed(file);
    return kOk;
}

Status MemoryPluginHost::ShowHelp(std::int32_t topic) {
    services_.ShowHelp(topic);
    return kOk;
}

// A zero handle means no match and gives kFalse, which is not an error.
Status MemoryPluginHost::FindViewWindow(std::u16string_view modelFile,
                                        std::u16string_view description, std::uint64_t& window) {
    window = services_.FindViewWindow(modelFile, description);
    return window ? kOk : kFalse;
}

// A false result, such as for a handle HostServices does not know, gives kInvalidArg.
Status MemoryPluginHost::ActivateViewWindow(std::uint64_t window) {
    return services_.ActivateViewWindow(window) ? kOk : kInvalidArg;
}

Status MemoryPluginHost::CloseViewWindow(std::uint64_t window) {
    return services_.CloseViewWindow(window) ? kOk : kInvalidArg;
}

// Success is signalled by empty error text. Any text gives kFail and is passed back to the caller.
Status MemoryPluginHost::CreateLibraryWithObject(std::u16string_view targetPath,
                                                 std::u16string_view libraryPath,
                                                 std::u16string_view sourceEntry,
                                                 std::u16string_view objectEntry,
                                                 std::u16string_view source,
                                                 std::u16string& errorText) {
    errorText = services_.CreateLibraryWithObject(targetPath, libraryPath, sourceEntry, objectEntry,
                                                  source);
    return errorText.empty() ? kOk : kFail;
}

Status MemoryPluginHost::CheckGridSheetSource(std::u16string_view source,
                                              std::u16string& errorText) {
    return services_.CheckGridSheetSource(source, errorText) ? kOk : kFail;
}

// The second argument is not used; the status comes from the library path and entry name only.
Status MemoryPluginHost::GetSourceControlStatus(std::u16string_view libraryPath,
                                                std::u16string_view, std::u16string_view entryName,
                                                std::int32_t& status) {
    status = services_.GetSourceControlStatus(libraryPath, entryName);
    return kOk;
}

Status MemoryPluginHost::GetLibraryListEntry(std::u16string_view libraryPath,
                                             std::u16string_view targetPath,
                                             std::u16string& entry) {
    entry = services_.GetLibraryListEntry(libraryPath, targetPath);
    return kOk;
}

Status MemoryPluginHost::ExportLibrary(std::u16string_view targetPath,
                                       std::u16string_view libraryPath,
                                       std::u16string_view folder) {
    // An empty result from HostServices means the export succeeded. Any text it returns is
    // dropped, and only kFail remains.
    return services_.ExportLibrary(targetPath, libraryPath, folder).empty() ? kOk : kFail;
}

// The second argument is ignored. Each call makes a new ResultList, and this never fails.
Status MemoryPluginHost::GetResultList(std::u16string_view name, std::u16string_view,
                                       std::unique_ptr<kf::automation::HostResultList>& list) {
    list = std::make_unique<ResultList>(services_, std::u16string(name));
    return kOk;
}

Status MemoryPluginHost::ShowMessage(std::u16string_view text, std::int32_t style,
                                     std::int32_t& result) {
    result = services_.ShowMessage(text, style);
    return kOk;
}

Status MemoryPluginHost::SetStatusText(std::u16string_view text, std::int32_t pane) {
    services_.SetStatusText(text, pane);
    return kOk;
}

Status MemoryPluginHost::GetWorkspace(std::unique_ptr<kf::automation::HostWorkspace>& workspace) {
    workspace.reset();
    // Whether a workspace exists is up to HostServices. The Workspace object itself keeps no
    // state.
    if (!services_.GetWorkspace())
        return kFail;
    workspace = std::make_unique<Workspace>(services_);
    return kOk;
}

Status
MemoryPluginHost::CreateMenuService(std::unique_ptr<kf::automation::HostMenuService>& service) {
    // Each call gives a fresh service with its own pending menus, which are registered only when
    // that service's Detach runs.
    service = std::make_unique<MenuService>(services_);
    return kOk;
}

Status MemoryPluginHost::CreatePlugout(ObjectRef& plugout) {
    plugout = plugout_ ? plugout_() : nullptr;
    return plugout ? kOk : kf::automation::kNoInterface;
}

} // namespace kf::pluginhost
