// What the IDE framework's view, shell and workspace services do, without COM: dockable
// view state, recorded messages and result lists, workspace commands and targets, menus
// kept per menu id. pluginhost.dll and the host program put their interfaces over this;
// every call lands in the transcript.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/pluginhost/settings.h"
#include "kf/pluginhost/store.h"

namespace kf::pluginhost {

// One event a line: "<source>: <text>" (host, message, result, dialog, tool, ...).
class Transcript {
public:
    void Add(const std::string& source, const std::string& text);
    const std::vector<std::string>& Lines() const { return lines_; }
    // Lines also go to this file as they come (empty: memory only).
    void WriteTo(std::filesystem::path file);
    // Lines also go to this file, after what it holds (a transcript shared by processes
    // or modules).
    void AppendTo(std::filesystem::path file) { file_ = std::move(file); }

private:
    std::vector<std::string> lines_;
    std::filesystem::path file_;
};

std::string Utf8(std::u16string_view s);
std::string QuoteText(std::u16string_view s);
// Control characters as escapes (\0, \r, \n, \t, \xNN), as every transcript line has them.
std::string EscapeControls(std::string_view text);

// The host's side of a scenario or fixture: values the services answer with.
struct HostFixture {
    int openPainters = 0;                                 // command 1084
    std::map<std::int32_t, int> views;                    // view id -> 0 none, 1 hidden, 2 visible
    std::map<std::u16string, std::int32_t> sourceControl; // "library|entry name" -> status
    std::u16string gridSheetError;  // not empty: CheckGridSheetSource refuses every source with it
    std::int32_t messageAnswer = 1; // ShowMessage's result (IDOK)
    bool workspaceOpen = true;      // GetWorkspace succeeds
    bool mainWindow = true;         // GetMainWindowObject gives one
    // Diagram windows open in the IDE (`viewwindow <model file> "<description>"`).
    struct ViewWindowLine {
        std::u16string modelFile;
        std::u16string description;
        bool closed = false; // a close request was sent to it
    };
    std::vector<ViewWindowLine> viewWindows;
};

// The handle the in-memory host gives the diagram window of `viewWindows[i]`.
inline constexpr std::uint64_t kFirstViewWindow = 0x20010;
// The handle of the window of the editor with id n is kEditorWindowBase + n.
inline constexpr std::uint64_t kEditorWindowBase = 0x30000;

// What registration wrote under the host framework's keys, as its file type and extension
// services read them: each view key's `Filters` (";"-separated file type names) and each
// `File Types\.<ext>` key with its `Filters`.
struct Registration {
    std::vector<std::pair<std::u16string, std::u16string>> viewFilters; // view name, Filters
    std::vector<std::pair<std::u16string, std::u16string>> fileTypes;   // ".oom", Filters
};

// The parts of an open location "kfp://?action=open&path=…&entry=…&dispatch=…": the model
// file, the view's entry and the number of the tool's view object. Texts are taken as they
// stand (the plug-in does not escape them), so the path and entry may hold '&'.
struct ViewOpenLocation {
    std::u16string path;
    std::u16string entry;
    std::uint64_t dispatch = 0;
};
// nullopt for a location of another kind or form (a dispatch that is no decimal number).
std::optional<ViewOpenLocation> ParseViewOpenLocation(std::u16string_view location);

// The frame's part of the editors: their windows and the plug-in's controls in them. The
// Windows edge makes them through the registered editor factories; without a frame (in
// memory) an editor is only kept and recorded.
class EditorFrame {
public:
    virtual ~EditorFrame() = default;
    // Opens an editor for the file under this id, by the registered factory that can open
    // it; false when none can (the frame records why).
    virtual bool Open(std::int32_t id, const std::u16string& file) = 0;
    // Hands the editor the tool's view object of that number; the result of ShowObject.
    virtual std::int32_t ShowObject(std::int32_t id, std::uint64_t number) = 0;
    // Makes the editor the active document.
    virtual void Activate(std::int32_t id) = 0;
    // Closes the editor's control and its window.
    virtual void Close(std::int32_t id) = 0;
};

// Applies one fixture line (see the README, Host fixture); throws std::invalid_argument.
void ApplyHostFixtureLine(HostFixture& fixture, const std::vector<std::u16string>& words);

class HostServices {
public:
    explicit HostServices(Transcript& transcript);

    HostFixture fixture;
    std::unique_ptr<SettingsStore> settings = std::make_unique<MemorySettings>();
    // What registration wrote (null: nothing is registered).
    std::function<Registration()> registration;
    // Whether a number is a view object the tool handed out in this process that still
    // lives (null: none is).
    std::function<bool(std::uint64_t number)> isViewObject;
    // The tool's plug-out, through which the host opens a document's model (null: the tool
    // cannot be had).
    std::function<kf::automation::ObjectRef()> toolPlugout;
    // The frame's part of the editors (null: editors are only kept).
    EditorFrame* editorFrame = nullptr;

    // Editors: documents open in the frame, one per file (ignoring case), showing the view
    // object OpenLocation named last.
    struct Editor {
        std::int32_t id = 0;
        std::u16string file;
        std::u16string entry;   // of the view it shows; empty before one is shown
        std::uint64_t view = 0; // the number of that view object
    };
    const std::vector<Editor>& Editors() const { return editors_; }
    const Editor* FindEditor(std::u16string_view file) const;
    // The IDE opens a document (`open <file>`): its editor (opened or found), then the model
    // and its default diagram opened through the tool's automation, so that the tool's
    // request to show the diagram comes back to this editor. False when no editor opens it.
    bool OpenDocument(std::u16string_view file);
    // Closes every editor, as the IDE closes its documents before it stops its plug-ins; no
    // editor opens afterwards.
    void CloseEditors();

    // View service.
    // Whether the main window object is there (false: the fixture says it is not).
    bool GetMainWindowObject();
    void ToggleView(std::int32_t viewId);
    // A window exists for the view: its visibility; nullopt when there is none.
    std::optional<bool> ViewWindow(std::int32_t viewId) const;
    // A view location ("kfp://?action=open&…") opens or finds the editor of its path and
    // hands it the view object, when the number is one the tool handed out; others are only
    // recorded.
    void OpenLocation(std::u16string_view location);
    // Closes the file's editors.
    void NotifyFileClosed(std::u16string_view file);
    void ShowHelp(std::int32_t topic);
    // The open diagram window of the model file (ignoring case) and description, an editor
    // showing that entry or a window of the fixture; 0 when there is none. Activation and close
    // requests are recorded with the window's model file and description; a closed window is found
    // no more.
    std::uint64_t FindViewWindow(std::u16string_view modelFile, std::u16string_view description);
    bool ActivateViewWindow(std::uint64_t window);
    bool CloseViewWindow(std::uint64_t window);
    // Whether the grid sheet's source definition compiles; a refused one gets `errorText`.
    // A source compiles when one of its lines starts with "release" (after blanks), unless
    // the fixture's gridSheetError refuses every source.
    bool CheckGridSheetSource(std::u16string_view source, std::u16string& errorText);
    std::int32_t GetSourceControlStatus(std::u16string_view library, std::u16string_view entry);
    std::u16string GetLibraryListEntry(std::u16string_view library, std::u16string_view target);
    // Creates (or extends) the library with the source entry; the error text, empty on
    // success.
    std::u16string CreateLibraryWithObject(std::u16string_view target, std::u16string_view library,
                                           std::u16string_view sourceEntry,
                                           std::u16string_view objectEntry,
                                           std::u16string_view source);

    // File type and extension services, from registration: the view key's `Filters` for a
    // view name, and the extensions (with their dot, ".oom") of the file type keys whose
    // `Filters` list the type; each a ";"-separated list ("" when none). Names ignore case.
    std::u16string GetViewFileTypes(std::u16string_view viewName);
    std::u16string GetTypeExtensions(std::u16string_view typeName);
    void GetViewFilter(std::u16string_view viewName, std::u16string_view argument);

    // Shell service.
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t style);
    // The status bar's pane text, recorded.
    void SetStatusText(std::u16string_view text, std::int32_t pane);
    void ResultBegin(std::u16string_view name, std::u16string_view title, std::u16string_view file);
    void ResultSummary(std::u16string_view title, std::u16string_view text);
    void ResultItem(std::u16string_view text, std::u16string_view link);
    void ResultShow();
    void ResultEnd();

    // Workspace service: the open workspace (false: none is open); targets open once each
    // (paths compare ignoring case).
    bool GetWorkspace();
    Target* OpenTarget(std::u16string_view path, bool attach); // null when unreadable
    std::int32_t ExecuteCommand(std::int32_t command, std::int32_t number,
                                std::u16string_view location);
    void SaveTarget(Target& target);
    void Rebuild(Target& target, std::int32_t flag);

    // Target calls as the plug-in makes them (targetcalls.cpp): each is recorded; a change
    // is written to the target file at once, and a failed write answers false.
    std::u16string GetFileName(const Target& target);
    std::vector<std::filesystem::path> GetLibraries(const Target& target);
    bool AddLibrary(Target& target, std::u16string_view library, bool create);
    std::optional<std::filesystem::path> FindLibrary(const Target& target,
                                                     std::u16string_view library);
    std::u16string GetProperty(const Target& target, std::u16string_view name);
    bool SetProperty(Target& target, std::u16string_view name, std::u16string_view value);
    // The target path argument is the plug-in's; the attribute is the given target's.
    std::u16string GetAttribute(const Target& target, std::u16string_view key,
                                std::u16string_view targetPath);
    bool SetAttribute(Target& target, std::u16string_view key, std::u16string_view targetPath,
                      std::u16string_view value);
    bool SetLibrarySearchPath(Target& target, std::u16string_view paths);
    // A library's entries: a missing file has none; a malformed one gives nullopt (recorded
    // with the file and line).
    std::optional<std::vector<Entry>> GetEntries(const std::filesystem::path& library);
    // Writes each entry's source into the folder as a file named after the entry; the
    // error text, empty on success. Entry names that would leave the folder are refused.
    std::u16string ExportLibrary(std::u16string_view target, std::u16string_view library,
                                 std::u16string_view folder);

    // The registry root's settings keys: opening one (it opens when it `exists`) and reading
    // or writing its values, each recorded; absent values read as nothing.
    bool OpenKey(std::u16string_view path, bool exists);
    bool WriteString(SettingsStore& key, const std::u16string& name, const std::u16string& value);
    bool WriteDword(SettingsStore& key, const std::u16string& name, std::uint32_t value);
    std::optional<std::u16string> ReadString(const SettingsStore& key, const std::u16string& name);
    std::optional<std::uint32_t> ReadDword(const SettingsStore& key, const std::u16string& name);

    // The menu service object as the plug-in registers a menu with it (before the host
    // owns it).
    void MenuServiceRegister(std::u16string_view menuId, std::int32_t flags);

    // Menu service: menus registered per menu id, in order; the host owns and frees them.
    // An item's description record as the host reads it. The image's size and the
    // drop-down's width are known only where real bitmaps and a screen exist (0 and none
    // otherwise).
    struct MenuItemRecord {
        std::int32_t kind = 0;
        std::int32_t commandId = 0;
        std::uint16_t acceleratorFlags = 0;
        std::uint16_t acceleratorKey = 0;
        bool image = false;
        int imageWidth = 0;
        int imageHeight = 0;
        std::optional<std::int32_t> dropDownWidth;
        std::int32_t dropDownStyle = 0;
        std::u16string caption;
    };
    struct MenuItem {
        std::int32_t command = 0; // 0: separator or popup
        std::u16string caption;
        std::vector<MenuItem> items; // popup
        std::optional<MenuItemRecord> record = std::nullopt;
    };
    void RegisterMenu(const std::u16string& menuId, MenuItem menu);
    // Drops what was registered under the menu id: a plug-in that hands over a menu id again
    // replaces its menus.
    void ForgetMenus(const std::u16string& menuId);
    const std::vector<MenuItem>* Menus(const std::u16string& menuId) const;
    // Prints the menus of one id into the transcript.
    void DumpMenus(const std::u16string& menuId);
    // Prints the item records of the menus of one id (`menu records`).
    void DumpMenuRecords(const std::u16string& menuId);
    void FreeMenus();

private:
    Transcript& transcript_;
    struct OpenedTarget {
        std::unique_ptr<Target> target;
        std::filesystem::file_time_type stamp; // of the file as last read or written
    };
    // After the host wrote a target's file: it is current.
    void Stamp(const Target& target);
    // Applies a change to the target and writes its file at once; records `line`, with the
    // error when the change or the write fails.
    bool ChangeTarget(Target& target, const std::string& line, const std::function<void()>& change);

    // The editor of the file, opened when there is none; null when none can be opened.
    Editor* EditorFor(std::u16string_view file);
    void CloseEditor(std::size_t index);
    // Makes the editor the active document, unless it already is: an activation registers
    // its menus and toolbars again.
    void ActivateEditor(std::int32_t id);

    std::map<std::u16string, OpenedTarget> targets_;
    std::vector<Editor> editors_;
    std::int32_t lastEditorId_ = 0;
    std::int32_t activeEditor_ = 0; // 0: none, or a window of the fixture is the active one
    int closing_ = 0;               // editors being closed
    bool documentsClosed_ = false;  // for good, before the plug-ins stop
    std::map<std::u16string, std::vector<MenuItem>> menus_;
    std::u16string resultList_;
};

} // namespace kf::pluginhost
