// What an editor's control does with the service over its life, without windows: the view
// object it shows and what it keeps of it, its own command map, its command target, its kind
// tools, its menus and its document's saving. The COM control is the Windows edge over this;
// it supplies what needs the windows (EditorWindows).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kf/automation/hostcontract.h"
#include "kf/model/editorview.h"
#include "kf/model/service.h"
#include "kf/model/ui/editorcommands.h"
#include "kf/model/ui/editorsets.h"
#include "kf/model/ui/kindtools.h"

namespace kf::model::ui {

// What the editor asks of its windows.
class EditorWindows {
public:
    virtual ~EditorWindows() = default;
    // The command sent to the hosted view frame as WM_COMMAND (a palette or kind tool).
    virtual Status SendToFrame(std::int32_t command) = 0;
    // Posts the editor's own window the kind tools' follow-up, which arrives after the tool
    // has handled the mouse message that asked for it.
    virtual void PostFollowUp() = 0;
};

// The editor's menus or its toolbars: the host asks for them one after the other.
enum class EditorSetPart { Menus, Toolbars };
// The entries of `set` of that part (toolbars are the palette, the kind tools and the
// "Diagram", "Standard" and "Report" toolbars; the rest are menus).
EditorSet EditorSetOf(const EditorSet& set, EditorSetPart part);

// The tool commands an editor runs through its own command map.
inline constexpr std::int32_t kToolDefaultCommand = 63;
inline constexpr std::int32_t kToolActivateCommand = 100;

class EditorLife final : private EditorActions, private KindToolActions {
public:
    using ServiceLookup = std::function<Service*()>;

    // The service is looked up on each use, so an editor that outlives the plug-in service
    // does nothing (kUnexpected).
    EditorLife(bool physical, ServiceLookup service, EditorWindows& windows);
    EditorLife(const EditorLife&) = delete;
    EditorLife& operator=(const EditorLife&) = delete;

    bool Physical() const { return physical_; }
    EditorKind Kind() const { return kind_; }
    const ObjectRef& Hosted() const { return hosted_; }
    const HostedViewFacts& Facts() const { return facts_; }
    const EditorCommandTarget& Target() const { return target_; }

    // The view object the editor now shows: its kind chooses the set, and its package's
    // library and level are kept. A failing member is shown and gives kFail; the object is
    // shown all the same.
    Status Show(const ObjectRef& view, ViewObjectInterface answers);
    // The editor closes: nothing is hosted from now on.
    void Close();

    // Registers the editor's menus or toolbars with `made` (the menu service the host gave)
    // and hands them over; the kind tools' numbers are kept. kUnexpected without a started
    // service, kFail without a layout adapter.
    Status RegisterSet(EditorSetPart part, std::unique_ptr<automation::HostMenuService> made);
    // Refreshes the editor's command map: an empty name from the toolbars "Standard",
    // "Diagram" and, for a report, "Report"; otherwise from the menus of that name.
    Status RefreshCommands(std::u16string_view name);
    // A tool command by its number in the editor's command map; kFail when the map lacks it.
    Status RunToolCommand(std::int32_t command) override;

    // A command that reached the editor's window (generation, the painter, rename, ...).
    Status Command(std::int32_t command);
    // The IDE's command states and commands, by group.
    Status QueryStatus(std::u16string_view group, std::span<QueriedCommand> commands) const;
    Status Exec(std::u16string_view group, std::int32_t command);
    // A mouse message copied from the diagram window, and the follow-up it may have posted.
    void Mouse(std::uint32_t message);
    Status FollowUp();

    // Saves the document as `fileName`: the model of the hosted view.
    Status Save(std::u16string_view fileName);

private:
    Service* Started() const;

    // EditorActions
    Status SendToFrame(std::int32_t command) override;
    Status NewModel(std::int32_t modelClass) override;
    Status CheckModel() override;
    Status EditorCommand(std::int32_t command) override;
    Status InvokeCommand(std::int32_t command) override;
    // KindToolActions
    bool CheckSecondApplication() override;
    void PostFollowUp() override;
    Status ApplyKindDefaults(std::u16string_view kind) override;
    Status OpenPainter() override;

    bool physical_;
    ServiceLookup service_;
    EditorWindows& windows_;
    EditorKind kind_;
    ObjectRef hosted_;
    ViewObjectInterface answers_ = ViewObjectInterface::None;
    HostedViewFacts facts_;
    EditorCommandTarget target_;
    KindToolSequence kindTools_;
};

} // namespace kf::model::ui
