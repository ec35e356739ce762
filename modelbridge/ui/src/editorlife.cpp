/*
 * Keeps the state of one model editor between the IDE and the tool: the hosted view object, the
 * interface it answers, facts read from it and the editor kind derived from them. Show and Close
 * set and clear that state and keep the EditorCommandTarget's hosted flag and top-level fact in
 * step. IDE status queries and commands go to the target, and the target calls back into this
 * object for the actions it chooses. Calls that reach the tool resolve the service through the
 * lookup each time; most use only a started, active service and answer kUnexpected without one.
 */
#include "kf/model/ui/editorlife.h"

#include "kf/automation/names.h"
#include "kf/model/commandmap.h"

namespace kf::model::ui {
namespace {

using automation::AutomationError;
using automation::kFail;
using automation::kOk;
using automation::kUnexpected;
using automation::Value;

// Places whose entries count as toolbars: palette, kind tools, diagram, standard and report
// toolbars; every other place is a menu.
constexpr int kToolbarPlaces[] = {9, 10, 12, 13, 15};

bool IsToolbarPlace(std::u16string_view menuId) {
    // Compared without regard to case against the id generated for each place.
    for (const int place : kToolbarPlaces)
        if (automation::EqualsNoCase(menuId, EditorMenuId(place)))
            return true;
    return false;
}

// Runs a call into the tool as an operation's edge does: a failing member is shown with its
// text and the call answers kFail.
template <class Operation> Status Shown(Service& service, Operation&& operation) {
    try {
        return operation();
    } catch (const AutomationError& error) {
        service.ShowText(error.Description());
        return kFail;
    }
}

} // namespace

// Splits a set by place, keeping entry order. The Toolbars part also carries the kind tools, and
// the menu part leaves them empty.
EditorSet EditorSetOf(const EditorSet& set, EditorSetPart part) {
    EditorSet out;
    const bool toolbars = part == EditorSetPart::Toolbars;
    for (const EditorEntry& entry : set.entries)
        if (IsToolbarPlace(entry.menuId) == toolbars)
            out.entries.push_back(entry);
    if (toolbars)
        out.kindTools = set.kindTools;
    return out;
}

// The kind starts from the physical flag alone and is recomputed by each Show.
EditorLife::EditorLife(bool physical, ServiceLookup service, EditorWindows& windows)
    : physical_(physical), service_(std::move(service)), windows_(windows),
      kind_(physical ? EditorKind::PhysicalModel : EditorKind::ObjectDiagram), target_(kind_) {}

// Null unless the lookup is set, yields a service, and that service is active.
Service* EditorLife::Started() const {
    Service* service = service_ ? service_() : nullptr;
    return service && service->Active() ? service : nullptr;
}

Status EditorLife::Show(const ObjectRef& view, ViewObjectInterface answers) {
    // Answers are forced to None without a view, so a closed view never keeps a stale interface.
    hosted_ = view;
    answers_ = view ? answers : ViewObjectInterface::None;
    // Facts are cleared before reading, so facts from an earlier view cannot outlive a failed or
    // skipped read.
    facts_ = {};
    kind_ = HostedEditorKind(physical_, hosted_, answers_);
    target_.SetKind(kind_);
    Status status = kOk;
    // The view is read only when a service is started; the target's hosted state is updated even
    // when the read fails.
    if (Service* service = Started(); service && hosted_)
        status = ReadHostedView(*service, hosted_, answers_, facts_);
    target_.SetHosted(hosted_ != nullptr, facts_.topLevel);
    // A failing status is returned as it is; any other status becomes kOk.
    return automation::Failed(status) ? status : kOk;
}

void EditorLife::Close() {
    hosted_.reset();
    answers_ = ViewObjectInterface::None;
    facts_ = {};
    target_.SetHosted(false, false);
}

Status EditorLife::RegisterSet(EditorSetPart part,
                               std::unique_ptr<automation::HostMenuService> made) {
    // Does not check Active here; BuildServiceEditorSet answers kUnexpected for an inactive
    // service.
    Service* service = service_ ? service_() : nullptr;
    if (!service)
        return kUnexpected;
    EditorSetInput input;
    input.kind = kind_;
    input.version = service->Version();
    // Only a physical editor with a hosted view passes its diagram class, which picks the
    // palette's second strip.
    if (physical_ && hosted_)
        input.activeDiagramClass = HostedDiagramClass(hosted_);
    EditorSet set;
    if (const Status built = BuildServiceEditorSet(*service, input, set); automation::Failed(built))
        return built;
    // An empty kind-tool list leaves the kind tools already set in place.
    if (!set.kindTools.empty())
        kindTools_.SetKindTools(set.kindTools);
    std::unique_ptr<automation::HostMenuService> handed;
    // Registers and detaches only the requested part; the resulting service object is not kept
    // here.
    return HandOverEditorSet(std::move(made), EditorSetOf(set, part), handed);
}

Status EditorLife::RefreshCommands(std::u16string_view name) {
    Service* service = Started();
    if (!service)
        return kUnexpected;
    const ObjectRef& adapter = service->LayoutAdapter();
    // Without a layout adapter this answers kFail and shows no text.
    if (!adapter)
        return kFail;
    return Shown(*service, [&] {
        // Every description first, so a failing read changes nothing.
        std::vector<std::u16string> descriptions;
        // An empty name refreshes the toolbars, with a Report toolbar only for report editors;
        // otherwise it refreshes the one named menu.
        if (name.empty()) {
            std::vector<std::u16string_view> toolbars{u"Standard", u"Diagram"};
            if (kind_ == EditorKind::ObjectReport)
                toolbars.push_back(u"Report");
            for (const auto toolbar : toolbars)
                descriptions.push_back(automation::Call(adapter, u"EnumerateToolbars",
                                                        {Value(std::u16string(toolbar))})
                                           .AsString());
        } else {
            descriptions.push_back(
                automation::Call(adapter, u"EnumerateMenus", {Value(std::u16string(name))})
                    .AsString());
        }
        for (const std::u16string& description : descriptions)
            RefreshCommandMap(target_.Commands(), description);
        return kOk;
    });
}

Status EditorLife::RunToolCommand(std::int32_t command) {
    Service* service = Started();
    if (!service)
        return kUnexpected;
    // The command map is keyed by 16 bits, so, for example, 70000 or -1 answers kFail before any
    // lookup.
    if (command < 0 || command > 0xFFFF)
        return kFail;
    const CommandMap& commands = target_.Commands();
    const auto entry = commands.find(static_cast<std::uint16_t>(command));
    if (entry == commands.end() || !service->LayoutAdapter())
        return kFail;
    return Shown(*service, [&] {
        // The tool is told the entry's dynamic id, not the IDE's command number.
        automation::Call(service->LayoutAdapter(), u"DoCommand", {Value(entry->second.dynamicId)});
        return kOk;
    });
}

Status EditorLife::Command(std::int32_t command) {
    Service* service = Started();
    if (!service)
        return kUnexpected;
    // A command with no action for this kind maps to None, which RunEditorAction answers with
    // kFalse.
    return RunEditorAction(*service, EditorCommandAction(kind_, command));
}

Status EditorLife::QueryStatus(std::u16string_view group,
                               std::span<QueriedCommand> commands) const {
    return target_.QueryStatus(group, commands);
}

Status EditorLife::Exec(std::u16string_view group, std::int32_t command) {
    // Passes this object as the actions, so palette and menu commands come back into SendToFrame,
    // RunToolCommand and the other members below.
    return target_.Exec(group, command, *this);
}

void EditorLife::Mouse(std::uint32_t message) {
    // Mouse messages are dropped while no view is hosted.
    if (hosted_)
        kindTools_.Mouse(message, target_.CurrentTool(), *this);
}

Status EditorLife::FollowUp() {
    return kindTools_.FollowUp(*this);
}

Status EditorLife::Save(std::u16string_view fileName) {
    Service* service = Started();
    if (!service)
        return kUnexpected;
    return SaveEditorModel(*service, hosted_, fileName);
}

Status EditorLife::SendToFrame(std::int32_t command) {
    return windows_.SendToFrame(command);
}

Status EditorLife::NewModel(std::int32_t modelClass) {
    Service* service = Started();
    return service ? service->NewModel(modelClass) : kUnexpected;
}

Status EditorLife::CheckModel() {
    Service* service = Started();
    return service ? service->CheckModel() : kUnexpected;
}

Status EditorLife::EditorCommand(std::int32_t command) {
    return Command(command);
}

Status EditorLife::InvokeCommand(std::int32_t command) {
    Service* service = Started();
    return service ? service->InvokeCommand(command, u"") : kUnexpected;
}

// False when no service is started or the service never sets the flag; the call's status is
// ignored.
bool EditorLife::CheckSecondApplication() {
    Service* service = Started();
    bool found = false;
    if (service)
        service->CheckSecondApplication(found);
    return found;
}

void EditorLife::PostFollowUp() {
    windows_.PostFollowUp();
}

Status EditorLife::ApplyKindDefaults(std::u16string_view kind) {
    Service* service = Started();
    return service ? service->AddClassDefaults(kind) : kUnexpected;
}

Status EditorLife::OpenPainter() {
    Service* service = Started();
    return service ? service->OpenSelectedPainter(false) : kUnexpected;
}

} // namespace kf::model::ui
