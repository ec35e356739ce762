// The plug-in service behind the host's entry contract, with the in-memory callback objects:
// what a host without COM loads (the Linux plug-in module hands it out).
#pragma once

#include <memory>

#include "kf/automation/hostcontract.h"

namespace kf::model {

// A new plug-in service over `host`, which outlives it. CallMethod takes the service's own
// methods by name (letter case ignored): ReverseEngineer(target), OpenDiagram(model file,
// library), FindInDiagram(model file, library, object), NewModel(kind), CodeGeneration,
// CheckModel, KFCheckModel, GetPlugout and RebuildCommands; a name it does not have, a wrong
// number of arguments or a kind that is not a number answers kInvalidArg.
std::unique_ptr<automation::PluginEntry> MakePluginEntry(automation::PluginHost& host);

} // namespace kf::model
