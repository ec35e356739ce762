// For hosts without menu handles (the in-memory host of the Linux module): the host as the
// plug-in sees it, whose menu services describe each registered menu with the portable
// description before passing it on, as the Windows edge does over menu handles. The records
// carry no figures that need a screen (image sizes, drop-down widths).
#pragma once

#include <memory>

#include "kf/automation/hostcontract.h"

namespace kf::model::ui {

// `inner` outlives the returned host.
std::unique_ptr<automation::PluginHost> DescribingHost(automation::PluginHost& inner);

} // namespace kf::model::ui
