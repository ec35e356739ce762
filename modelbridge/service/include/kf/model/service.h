// The plug-in service: the IDE's single entry point into the plug-in. It attaches the
// modelling tool at start, hands the IDE its menus, routes every command either to its own
// operations or to the tool, answers command states and keeps the tool's command map. It
// reaches the host only through kf::automation::PluginHost and the tool only by automation,
// so the same logic runs behind COM on Windows and in memory on Linux.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"
#include "kf/model/filesystem.h"
#include "kf/model/ui/dialogs.h"

namespace kf::model {

using automation::ObjectRef;
using automation::PluginHost;
using automation::Status;

// The plug-in's own objects that the tool is handed at start; made by the side that serves
// them (COM classes on Windows, plain objects in memory).
enum class Callback { WorkspaceEventSink, LayoutManager, ShellCallBack, ShellStatusBar };

class CallbackFactory {
public:
    virtual ~CallbackFactory() = default;
    virtual Status Create(Callback kind, ObjectRef& object) = 0;
};

// One modelling-tool command the IDE shows: the tool's name for it and its state bits.
struct CommandEntry {
    std::u16string dynamicId;
    std::uint8_t flags = 0; // kCommandKnown | kCommandEnabled | kCommandChecked
};
inline constexpr std::uint8_t kCommandKnown = 1;
inline constexpr std::uint8_t kCommandEnabled = 2;
inline constexpr std::uint8_t kCommandChecked = 4;
using CommandMap = std::map<std::uint16_t, CommandEntry>;

// Command states as QueryCommandState answers them.
inline constexpr std::uint8_t kStateEnabled = 0;
inline constexpr std::uint8_t kStateDisabled = 2;
inline constexpr std::uint8_t kStateChecked = 4;

// The settings key of the plug-in under the host's registry root.
inline constexpr std::u16string_view kSettingsKeyPath = u"KFPlugins\\Draftora 10";

// The tool's version as the plug-in reads it: major = the text before the first ".", build =
// the text after the last ".", each from its leading decimal digits (none: 0); without "."
// the build is 0.
struct ToolVersion {
    std::int32_t major = 0;
    std::int32_t build = 0;
};
ToolVersion ParseToolVersion(std::u16string_view version);
// Whether the plug-in works with that tool (10 build 1049 or later).
bool IsSupportedTool(ToolVersion version);

// What a view object the tool hands the shell callback answers as: the tool's base object
// interface, its report interface, or neither. The edge that receives the object decides.
enum class ViewObjectInterface { None, BaseObject, Report };
// An object known only by its members: one answering IsKindOf stands for the base object
// interface, else one answering Model (a report belongs to a model) for the report interface.
ViewObjectInterface ViewObjectInterfaceByMembers(const ObjectRef& view);

class Service {
public:
    // Both outlive the service.
    Service(PluginHost& host, CallbackFactory& callbacks);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Site: kept once; null is kInvalidArg, a second kUnexpected. GetSite: kUnexpected
    // when none is held.
    Status SetSite(std::shared_ptr<void> site);
    Status GetSite(std::shared_ptr<void>& site) const;

    // The tool's plug-out, created on first use and kept; a failed creation keeps nothing.
    Status GetPlugout(ObjectRef& plugout);

    // Lifecycle.
    Status Initialize();
    Status Terminate();

    // Commands.
    Status GetName(std::u16string& name);
    // The menus registered with a new host menu service and handed over; `set` is that
    // service (the COM edge returns its menu set interface).
    Status GetMainMenu(std::unique_ptr<automation::HostMenuService>& set);
    Status GetContextMenu(std::u16string_view menuName,
                          std::unique_ptr<automation::HostMenuService>& set);
    Status InvokeCommand(std::int32_t commandId, std::u16string_view location);
    Status QueryCommandState(std::u16string_view menuId, std::int32_t commandId,
                             std::uint8_t& state);
    Status RebuildCommands();
    Status Notify(std::int32_t kind, std::u16string_view location);

    // The service's own methods.
    Status ReverseEngineer(std::u16string_view targetPath);
    // `diagram`, when given, receives the opened diagram.
    Status OpenDiagram(std::u16string_view modelFile, std::u16string_view libraryPath,
                       ObjectRef* diagram);
    Status FindInDiagram(std::u16string_view modelFile, std::u16string_view libraryPath,
                         std::u16string_view objectName);
    // The New Model dialog and, after its OK, the model built, saved and shown; any kind
    // other than the tool's object-oriented model answers kOk at once.
    Status NewModel(std::int32_t modelKind);
    Status CodeGeneration();
    // Generation from the modelling view's own menu: message 40103 without a workspace, 40100
    // while painters are open, else CodeGeneration.
    Status GenerateFromModellingView();
    Status CheckModel();
    Status KFCheckModel();

    // The modelling view's ways from the selected class to its script object: its painter
    // (with reports: 40402 for an unlinked model, 40403 for a missing entry) and its place in
    // the workspace.
    Status OpenSelectedPainter(bool reports);
    Status FindSelectedInWorkspace();
    // The view's kind tools: before a class is drawn with the application tool, whether the
    // diagram has one already (40401 shown; `found` true means no defaults for the new class);
    // after a class is drawn, the members its kind starts with.
    Status CheckSecondApplication(bool& found);
    Status AddClassDefaults(std::u16string_view kind);
    // The view's rename command: the Rename dialog over the first selected object.
    Status RenameSelected();

    // The workspace event sink: the tool closed a model.
    Status OnCloseModel(const ObjectRef& model);
    // The browser view's entry points: remember the workspace's models when it closes,
    // reopen them when it is created (both only while AutoOpenFiles is nonzero).
    Status RememberWorkspaceModels();
    Status ReopenWorkspaceModels();
    // The tool's status bar callback (SetPaneText): the text goes to the host's status bar;
    // the tool's pane index is not the host's, so it is always the first pane.
    Status SetStatusText(std::u16string_view text);
    // The tool's shell callback (OnViewOpen): it wants the IDE to open one of its views.
    // A diagram of a model in another language shows 40407 and opens nothing; an object of
    // another kind, neither interface or a model without a file name give kFail; otherwise
    // the host opens the view's open location, built of the model's file, the entry (model
    // name, the object's place below the model, ", ", its name) and `pointer`, the view
    // object's interface pointer, which the host turns back into the object. kUnexpected
    // while the service is not started.
    Status OnViewOpen(const ObjectRef& view, ViewObjectInterface answers, std::uint64_t pointer);

    // State, for the views and for tests.
    bool Active() const { return active_; }
    ToolVersion Version() const { return version_; }
    const CommandMap& Commands() const { return commands_; }
    PluginHost& Host() { return host_; }
    const ObjectRef& Application() const { return application_; }
    const ObjectRef& LayoutAdapter() const { return layoutAdapter_; }

    // Shows a message of the string table (or any text) through the host's message box.
    Status ShowMessage(std::int32_t textId, std::int32_t style = 0);
    Status ShowText(std::u16string_view text, std::int32_t style = 0);
    // A double-word setting: 0 when the settings key is absent, the setting's default when
    // only the value is (a per-machine install writes no user settings).
    std::int32_t ReadDwordSetting(std::u16string_view name);

    // Dialogs: the commands hand their dialogs to this runner, which outlives the service.
    // Until an edge sets its own, every dialog ends as if cancelled (no windows in memory).
    void SetDialogRunner(ui::DialogRunner& runner) { dialogs_ = &runner; }
    // The file system the dialogs and runs use (the real one until a test sets its own); it
    // outlives the service.
    void SetFileSystem(FileSystem& files) { files_ = &files; }

private:
    void Connect();
    // kOk while a start accepted the tool and no stop followed; otherwise kUnexpected, what
    // the menu, command, state, rebuild and notify calls answer.
    Status CheckActive() const {
        return active_ && !terminated_ ? automation::kOk : automation::kUnexpected;
    }
    // The target's linked model file (its attribute "oompath"), read through the workspace:
    // GetWorkspace, OpenTarget, GetAttribute. A failing step leaves `modelFile` empty and is
    // returned.
    Status ReadTargetModel(std::u16string_view targetPath, std::u16string& modelFile);
    // Carries a script object the IDE changed into its linked model (kind as Notify got it):
    // its class is removed from the models linked to the target and, for kind 0, read again.
    Status SynchronizeObject(std::u16string_view modelFile, std::u16string_view targetPath,
                             std::u16string_view libraryPath, std::u16string_view entry,
                             std::u16string_view type, std::int32_t kind);

    PluginHost& host_;
    CallbackFactory& callbacks_;
    std::shared_ptr<void> site_;
    ObjectRef plugout_;
    ObjectRef application_;
    ObjectRef layoutAdapter_;
    ObjectRef eventSinkAdapter_;
    CommandMap commands_;
    ToolVersion version_;
    bool active_ = false;     // Initialize accepted the tool
    bool terminated_ = false; // after Terminate nothing runs
    bool connected_ = false;
    bool xmlStarted_ = false;

    // Dialogs (dialogs.cpp): Plug-in Options and the Plug-in Attributes of one target.
    Status OpenOptionsDialog();
    // `end`, when given, receives how the dialog closed (Cancel when it did not open).
    Status OpenAttributesDialog(std::u16string_view targetPath, ui::DialogEnd* end = nullptr);
    // The window a dialog is modal to: the IDE's main window, 0 without one.
    std::uint64_t DialogOwner();

    // Test Code Generation of a library of a target (testcodegen.cpp).
    Status TestCodeGeneration(std::u16string_view libraryPath, std::u16string_view targetPath);
    ui::CancellingDialogRunner cancellingDialogs_;
    ui::DialogRunner* dialogs_ = &cancellingDialogs_;
    FileSystem* files_ = &RealFileSystem();
};

} // namespace kf::model
