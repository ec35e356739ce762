// Code generation into a target: everything around the tool's own writing of the script
// objects (source control, the check, file names, backups, the target and its application
// library, library lists, the link between target and model), in the order that loses no
// user file when a run stops.
#pragma once

#include "kf/automation/hostcontract.h"
#include "kf/model/generation/filesystem.h"
#include "kf/model/selection/generationchoices.h"

namespace kf::model::generation {

// The generation dialog's OK after its common steps (application, model, object language):
// runs the generation the choices describe and says how the dialog closes.
selection::OkOutcome RunGeneration(automation::PluginHost& host,
                                   const selection::GenerationChoices& choices);

// The same over the given file operations (tests make them fail).
selection::OkOutcome RunGeneration(automation::PluginHost& host,
                                   const selection::GenerationChoices& choices, FileSystem& files);

} // namespace kf::model::generation
