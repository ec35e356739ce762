// The check of a model before generation: names, application classes, the shape of function
// and structure classes, sources of the kinds that carry their own, and classes that cannot
// be generated. Findings go to the IDE's result list "Default", each with a link back to its
// symbol.
#pragma once

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"
#include "kf/model/selection/selectiontree.h"

namespace kf::model::check {

// Checks what the generation tree selects in `model`. In generation mode (`checkOnly`
// false) findings also show message 40105. True when nothing was found, and when the
// result list cannot be had (then nothing is checked). A failing automation call throws
// kf::automation::AutomationError after the result list was ended.
bool CheckModel(automation::PluginHost& host, const automation::ObjectRef& model,
                const selection::SelectionTree& tree, bool checkOnly);

} // namespace kf::model::check
