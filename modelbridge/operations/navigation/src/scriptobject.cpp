// From a selected class to its script object: resolving the class, looking its entry up in the
// linked target, and handing the IDE the location.
#include "kf/model/scriptobject.h"

#include <memory>

#include "kf/automation/names.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/location.h"
#include "kf/model/resources.h"
#include "kf/model/selection/kinds.h"

namespace kf::model {

namespace {

using automation::Failed;
using automation::Get;
using automation::ObjectRef;
using automation::PluginHost;
using automation::Value;

// Message text ids passed to Text for ShowMessage.
constexpr std::int32_t kNotLinkedText = 40402;
constexpr std::int32_t kNotFoundText = 40403;
// Command number passed to the workspace's ExecuteCommand.
constexpr std::int32_t kSelectInWorkspaceCommand = 1099;

void Show(PluginHost& host, std::int32_t textId) {
    std::int32_t answer = 0;
    // The answer is read into a local and not used.
    host.ShowMessage(Text(textId), 0, answer);
}

// Whether the object can be looked up; otherwise 40402 when a link is missing and reports are
// wanted (a class without kind is no script object and passes in silence).
bool Linked(PluginHost& host, const SelectedClass& object, bool reports) {
    // All three fields must be non-empty for a lookup.
    if (!object.kind.empty() && !object.libraryPath.empty() && !object.targetPath.empty())
        return true;
    // With both links present but no kind, the function returns false without a message.
    if (reports && (object.libraryPath.empty() || object.targetPath.empty()))
        Show(host, kNotLinkedText);
    return false;
}

bool HasEntry(automation::HostLibrary& library, const SelectedClass& object) {
    std::unique_ptr<automation::HostEntries> entries;
    // A failed or empty entries list counts as no entry.
    if (Failed(library.GetEntries(entries)) || !entries)
        return false;
    // `entry` is reset after each step, and the loop stops at the first failed Next or empty
    // value.
    for (std::optional<automation::HostEntry> entry;
         !Failed(entries->Next(entry)) && entry.has_value(); entry.reset()) {
        // Entry types with no known kind are passed over.
        const selection::ObjectKind* kind = selection::KindOfEntryType(entry->type);
        if (kind && kind->name == object.kind &&
            selection::EntryNameMatchesCode(entry->name, object.code))
            return true;
    }
    return false;
}

} // namespace

std::optional<SelectedClass> ResolveSelectedClass(const ObjectRef& application) {
    const ObjectRef selection = Get(application, u"ActiveSelection").AsObject();
    // An empty selection gives nothing; only the first item is looked at.
    if (Get(selection, u"Count").AsInt() < 1)
        return std::nullopt;
    const ObjectRef cls = Get(selection, u"Item", {Value(std::int32_t(0))}).AsObject();
    // Any selected object that is not a class gives nothing.
    if (Get(cls, u"ClassKind").AsInt() != automation::kClassClass)
        return std::nullopt;
    SelectedClass object;
    object.code = Get(cls, u"Code").AsString();
    object.kind = Get(cls, u"Stereotype").AsString();
    // The library comes from the class's package and the target from its model, both as extended
    // attributes stored as they are.
    const ObjectRef package = Get(cls, u"GetPackage").AsObject();
    object.libraryPath = Get(package, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString();
    const ObjectRef model = Get(cls, u"Model").AsObject();
    object.targetPath = Get(model, u"GetExtendedAttribute", {Value(u"TargetPath")}).AsString();
    return object;
}

// Opens the workspace, then the target, then its libraries; a failure or null at any step means
// false.
bool ScriptObjectExists(PluginHost& host, const SelectedClass& object) {
    std::unique_ptr<automation::HostWorkspace> workspace;
    if (Failed(host.GetWorkspace(workspace)) || !workspace)
        return false;
    std::unique_ptr<automation::HostTarget> target;
    if (Failed(workspace->OpenTarget(object.targetPath, target)) || !target)
        return false;
    std::unique_ptr<automation::HostLibraries> libraries;
    if (Failed(target->GetLibraries(libraries)) || !libraries)
        return false;
    for (std::unique_ptr<automation::HostLibrary> library;
         !Failed(libraries->Next(library)) && library; library.reset()) {
        std::u16string path;
        // A library whose path cannot be read or differs, ignoring case, is skipped; every library
        // with the matching path is searched until one has the entry.
        if (Failed(library->GetPath(path)) || !automation::EqualsNoCase(path, object.libraryPath))
            continue;
        if (HasEntry(*library, object))
            return true;
    }
    return false;
}

std::u16string_view WorkspaceTypeWord(std::u16string_view kind) {
    // For example "userObject" gives "user object"; any other kind, such as "window", comes back
    // unchanged.
    if (kind == u"userObject")
        return u"user object";
    if (kind == u"proxyObject")
        return u"proxy";
    return kind;
}

void OpenSelectedPainter(PluginHost& host, const ObjectRef& application, bool reports) {
    const std::optional<SelectedClass> object = ResolveSelectedClass(application);
    // Order matters: the class is resolved, its links checked, then its entry confirmed before the
    // IDE is asked to open anything.
    if (!object || !Linked(host, *object, reports))
        return;
    if (!ScriptObjectExists(host, *object)) {
        if (reports)
            Show(host, kNotFoundText);
        return;
    }
    host.OpenLocation(
        OpenPainterLocation(object->kind, object->libraryPath, object->targetPath, object->code));
}

void FindSelectedInWorkspace(PluginHost& host, const ObjectRef& application) {
    const std::optional<SelectedClass> object = ResolveSelectedClass(application);
    // Reports are always on here, so an unlinked class with a kind shows 40402.
    if (!object || !Linked(host, *object, true))
        return;
    if (!ScriptObjectExists(host, *object)) {
        Show(host, kNotFoundText);
        return;
    }
    std::unique_ptr<automation::HostWorkspace> workspace;
    // The workspace is fetched again; a failure at this point returns without a message.
    if (Failed(host.GetWorkspace(workspace)) || !workspace)
        return;
    std::int32_t result = 0;
    // The command's result is read into `result` and not used.
    workspace->ExecuteCommand(kSelectInWorkspaceCommand, 0,
                              FindInWorkspaceLocation(WorkspaceTypeWord(object->kind),
                                                      object->libraryPath, object->targetPath,
                                                      object->code),
                              result);
}

} // namespace kf::model
