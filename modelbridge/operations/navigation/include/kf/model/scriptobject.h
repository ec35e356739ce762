// From a class selected in the modelling tool to its script object in the IDE: its painter
// opened, or the object found in the workspace. The class is linked through its package's
// LibraryPath and its model's TargetPath, compared as stored; the object must be an entry of
// that library in that target, of the class's kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"

namespace kf::model {

// What the first item of the tool's selection says of its script object.
struct SelectedClass {
    std::u16string code;
    std::u16string kind; // the class's stereotype
    std::u16string libraryPath;
    std::u16string targetPath;
};

// The first item of ActiveSelection when it is a class; nothing for an empty selection or
// another object.
std::optional<SelectedClass> ResolveSelectedClass(const automation::ObjectRef& application);

// Whether the target lists the library (ignoring case) and the library an entry of the code
// (ignoring case, "w_order.srw" standing for "w_order") whose type letter is the kind's.
// A workspace, target or library the host does not give means no entry.
bool ScriptObjectExists(automation::PluginHost& host, const SelectedClass& object);

// Opens the selected class's painter through the host (the kind as the location's scheme).
// With `reports`, an unlinked model shows 40402 and a missing entry 40403; without, both pass
// in silence.
void OpenSelectedPainter(automation::PluginHost& host, const automation::ObjectRef& application,
                         bool reports);

// Finds the selected class's object in the workspace (ExecuteCommand 1099 with a kfl location);
// 40402 for an unlinked model, 40403 for a missing entry.
void FindSelectedInWorkspace(automation::PluginHost& host,
                             const automation::ObjectRef& application);

// The workspace's word for a kind: "user object" and "proxy" for userObject and proxyObject,
// the kind itself otherwise.
std::u16string_view WorkspaceTypeWord(std::u16string_view kind);

} // namespace kf::model
