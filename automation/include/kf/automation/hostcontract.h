// The IDE framework and its plug-in as each calls the other, without COM: the host's
// services the plug-in uses (view, shell, workspace, settings key, menu service, and the
// creation of the modelling tool's plug-out), and the plug-in's entry points the host uses.
// Results are COM result codes. On Windows each side sits over the framework's COM
// interfaces; in memory the stand-ins serve the host's side directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kf/automation/automation.h"

namespace kf::automation {

// A COM result code.
using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kFalse = 1;
inline constexpr Status kNotImpl = static_cast<Status>(0x80004001u);
inline constexpr Status kNoInterface = static_cast<Status>(0x80004002u);
inline constexpr Status kPointer = static_cast<Status>(0x80004003u);
inline constexpr Status kFail = static_cast<Status>(0x80004005u);
inline constexpr Status kUnexpected = static_cast<Status>(0x8000FFFFu);
inline constexpr Status kInvalidArg = static_cast<Status>(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): what a settings key answers for an absent value
// and the registry root for an absent key.
inline constexpr Status kFileNotFound = static_cast<Status>(0x80070002u);
// DISP_E_UNKNOWNNAME: an automation object does not know a member.
inline constexpr Status kUnknownName = static_cast<Status>(0x80020006u);

inline constexpr bool Succeeded(Status s) {
    return s >= 0;
}
inline constexpr bool Failed(Status s) {
    return s < 0;
}

// A settings key of the host's registry root; its four operations in the interface's order.
// Absent values answer kFileNotFound and leave the out value empty or 0.
class HostSettingsKey {
public:
    virtual ~HostSettingsKey() = default;
    virtual Status WriteString(std::u16string_view name, std::u16string_view value) = 0;
    virtual Status WriteDword(std::u16string_view name, std::int32_t value) = 0;
    virtual Status ReadString(std::u16string_view name, std::u16string& value) = 0;
    virtual Status ReadDword(std::u16string_view name, std::int32_t& value) = 0;
};

// One entry of a library as the IDE lists it: its name ("w_order.srw") and its type text,
// whose first letter gives the kind.
struct HostEntry {
    std::u16string name;
    std::u16string type;
};

// A library's entries, one per Next; at the end Next answers kFalse and leaves `entry` empty.
class HostEntries {
public:
    virtual ~HostEntries() = default;
    virtual Status Next(std::optional<HostEntry>& entry) = 0;
};

// One library of a target.
class HostLibrary {
public:
    virtual ~HostLibrary() = default;
    // The library's path as the IDE reports it.
    virtual Status GetPath(std::u16string& path) = 0;
    virtual Status GetEntries(std::unique_ptr<HostEntries>& entries) = 0;
};

// A target's libraries, one per Next; at the end Next answers kFalse and leaves `library`
// empty.
class HostLibraries {
public:
    virtual ~HostLibraries() = default;
    virtual Status Next(std::unique_ptr<HostLibrary>& library) = 0;
};

// An IDE target, opened through the workspace.
class HostTarget {
public:
    virtual ~HostTarget() = default;
    virtual Status GetAttribute(std::u16string_view key, std::u16string_view targetPath,
                                std::u16string& value) = 0;
    virtual Status SetAttribute(std::u16string_view key, std::u16string_view targetPath,
                                std::u16string_view value) = 0;
    // The target's own file name, as the IDE holds it.
    virtual Status GetFileName(std::u16string& fileName) = 0;
    // Target properties ("applib", "liblist", ...); an absent one reads empty.
    virtual Status GetProperty(std::u16string_view name, std::u16string& value) = 0;
    virtual Status SetProperty(std::u16string_view name, std::u16string_view value) = 0;
    // Adds a library to the target's list; with `create` a missing library file is created.
    virtual Status AddLibrary(std::u16string_view libraryPath, bool create) = 0;
    // The libraries the IDE searches, ";"-separated full paths.
    virtual Status SetLibrarySearchPath(std::u16string_view paths) = 0;
    virtual Status Rebuild(std::int32_t flag) = 0;
    // The target's library list, one library at a time.
    virtual Status GetLibraries(std::unique_ptr<HostLibraries>& libraries) = 0;
    // The listed library of that path; kFalse and no library when the list lacks it.
    virtual Status FindLibrary(std::u16string_view libraryPath,
                               std::unique_ptr<HostLibrary>& library) = 0;
};

// The IDE's open workspace.
class HostWorkspace {
public:
    virtual ~HostWorkspace() = default;
    virtual Status OpenTarget(std::u16string_view targetPath,
                              std::unique_ptr<HostTarget>& target) = 0;
    // Makes the target the workspace's own (also a target file just created) and opens it.
    virtual Status AttachTarget(std::u16string_view targetPath,
                                std::unique_ptr<HostTarget>& target) = 0;
    virtual Status ExecuteCommand(std::int32_t command, std::int32_t number,
                                  std::u16string_view location, std::int32_t& result) = 0;
};

// The description record an item carries to the host once the plug-in described it, as far
// as it does not depend on the screen: the image is only present or not, the drop-down's
// width is left out.
struct MenuRecord {
    std::int32_t kind = 0; // 0 command, 1 drop-down list
    std::int32_t commandId = 0;
    std::uint16_t acceleratorFlags = 0;
    std::uint16_t acceleratorKey = 0;
    bool image = false;
    std::int32_t dropDownStyle = 0;
    std::u16string caption = {};

    friend bool operator==(const MenuRecord&, const MenuRecord&) = default;
};

// One item of a menu: a command (number and caption), a separator (number 0, no caption, no
// items) or a pop-up (its items), with its record once described.
struct MenuEntry {
    std::int32_t command = 0;
    std::u16string caption;
    std::vector<MenuEntry> items;
    std::optional<MenuRecord> record = std::nullopt;
    bool IsPopup() const { return !items.empty(); }

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// One of the plug-in's menu resources as the plug-in registers it.
struct PluginMenu {
    std::int32_t resource = 0;
    // The resource as loaded: a bar of pop-ups, with `appended` already in its first pop-up.
    std::vector<MenuEntry> bar;
    // Items the plug-in adds to the first pop-up of the loaded resource.
    std::vector<MenuEntry> appended;

    // How the host's edge describes the items for the host before registering the menu:
    // not at all, as a nested or context menu (shortcuts), as a top-level menu (images,
    // drop-downs) or as a toolbar (images matched by command number). `table` is the id of
    // the accelerator table and bitmap strip, `secondTable` a toolbar's second strip or -1.
    // A menu of resource 0 is built from `bar` instead of loaded.
    enum class Description : std::int32_t { None = -1, Nested = 0, TopLevel = 1, Toolbar = 2 };
    Description description = Description::None;
    std::int32_t table = 0;
    std::int32_t secondTable = -1;
};

// The host's menu service: the plug-in registers menus under the IDE's menu ids, then hands
// them over as one set; the host owns and frees them from then on. A service released
// without handing over frees its own menus.
class HostMenuService {
public:
    virtual ~HostMenuService() = default;
    virtual Status RegisterMenu(const PluginMenu& menu, std::u16string_view menuId) = 0;
    // The menu set's third operation: hands the registered menus to the host.
    virtual Status Detach() = 0;
};

// A result list of the shell service: a titled run of entries, each a text and a link the
// IDE routes back when the user activates the entry.
class HostResultList {
public:
    virtual ~HostResultList() = default;
    virtual Status Begin(std::u16string_view title, std::u16string_view file) = 0;
    virtual Status SetSummary(std::u16string_view title, std::u16string_view text) = 0;
    virtual Status AddItem(std::u16string_view text, std::u16string_view link) = 0;
    virtual Status Show() = 0;
    virtual Status End() = 0;
};

// Whether a dockable view has a window, and whether it is shown.
enum class ViewWindowState { None, Hidden, Visible };

// The host's services as the plug-in calls them. Each call looks the service up afresh and
// releases it afterwards; a missing service gives the lookup's failure.
class PluginHost {
public:
    virtual ~PluginHost() = default;

    // View service.
    // The IDE's main window (GetMainWindowObject, then IOleWindow); 0 when there is none.
    virtual Status MainWindow(std::uint64_t& window) = 0;
    virtual Status OpenLocation(std::u16string_view location) = 0;
    // The registry root's key at `path`, as a settings key.
    virtual Status OpenSettingsKey(std::u16string_view path,
                                   std::unique_ptr<HostSettingsKey>& key) = 0;
    virtual Status ToggleView(std::int32_t viewId) = 0;
    virtual Status ViewWindow(std::int32_t viewId, ViewWindowState& state) = 0;
    virtual Status NotifyFileClosed(std::u16string_view file) = 0;
    virtual Status ShowHelp(std::int32_t topic) = 0;
    // The window that shows a model's diagram (`description`: the model's name, the
    // diagram's place and name); kFalse and 0 when none is open.
    virtual Status FindViewWindow(std::u16string_view modelFile, std::u16string_view description,
                                  std::uint64_t& window) = 0;
    // A window FindViewWindow gave: made the active child of its frame, or asked to close.
    virtual Status ActivateViewWindow(std::uint64_t window) = 0;
    virtual Status CloseViewWindow(std::uint64_t window) = 0;
    // Creates the library file holding one object from its source; on failure `errorText`
    // says why.
    virtual Status
    CreateLibraryWithObject(std::u16string_view targetPath, std::u16string_view libraryPath,
                            std::u16string_view sourceEntry, std::u16string_view objectEntry,
                            std::u16string_view source, std::u16string& errorText) = 0;
    // Compiles a grid sheet's source definition; a refused source fails with `errorText`.
    virtual Status CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) = 0;
    // 1 when the entry is checked in to source control.
    virtual Status GetSourceControlStatus(std::u16string_view libraryPath,
                                          std::u16string_view entryPath,
                                          std::u16string_view entryName, std::int32_t& status) = 0;
    // How the target's library list names that library.
    virtual Status GetLibraryListEntry(std::u16string_view libraryPath,
                                       std::u16string_view targetPath, std::u16string& entry) = 0;
    // Writes the library's objects as source files into the folder.
    virtual Status ExportLibrary(std::u16string_view targetPath, std::u16string_view libraryPath,
                                 std::u16string_view folder) = 0;

    // Shell service: a message box; `result` is the button chosen.
    virtual Status ShowMessage(std::u16string_view text, std::int32_t style,
                               std::int32_t& result) = 0;

    // The shell service's result list of that name.
    virtual Status GetResultList(std::u16string_view name, std::u16string_view argument,
                                 std::unique_ptr<HostResultList>& list) = 0;

    // The shell service's status bar: writes the text into that pane (0 the first).
    virtual Status SetStatusText(std::u16string_view text, std::int32_t pane) = 0;

    // Workspace service.
    virtual Status GetWorkspace(std::unique_ptr<HostWorkspace>& workspace) = 0;

    // A new menu service object.
    virtual Status CreateMenuService(std::unique_ptr<HostMenuService>& service) = 0;

    // The modelling tool's plug-out object, created in process.
    virtual Status CreatePlugout(ObjectRef& plugout) = 0;
};

// The plug-in's entry points as the host calls them: the site, lifecycle and command
// interfaces of the plug-in service, and its own methods by name.
class PluginEntry {
public:
    virtual ~PluginEntry() = default;
    // The site is the host's; the plug-in keeps it (null: kInvalidArg; a second: kUnexpected).
    virtual Status SetSite(std::shared_ptr<void> site) = 0;
    virtual Status Initialize() = 0;
    virtual Status Terminate() = 0;
    virtual Status GetName(std::u16string& name) = 0;
    // The menus are registered with a menu service of the host and handed over.
    virtual Status GetMainMenu() = 0;
    virtual Status GetContextMenu(std::u16string_view menuName) = 0;
    virtual Status InvokeCommand(std::int32_t commandId, std::u16string_view location) = 0;
    virtual Status QueryCommandState(std::u16string_view menuId, std::int32_t commandId,
                                     std::uint8_t& state) = 0;
    virtual Status RebuildCommands() = 0;
    virtual Status Notify(std::int32_t kind, std::u16string_view location) = 0;
    // A method of the plug-in service's own interface by name, with text arguments (a
    // number argument as its decimal text); kInvalidArg for a name it does not have.
    virtual Status CallMethod(std::u16string_view method, std::span<const std::u16string> args) = 0;
};

// A plug-in built as a shared module for the in-memory host exports one C function of this
// name and type: it makes the plug-in service over the given host (which outlives it); the
// caller owns the entry and deletes it.
inline constexpr const char* kPluginEntryName = "KFCreatePlugin";
using CreatePluginFunction = PluginEntry* (*)(PluginHost* host);

} // namespace kf::automation
