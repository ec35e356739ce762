// The plug-in as a shared module (Linux): loaded with dlopen, made by its one C entry over
// the in-memory host, and seen by the runner as a hosted plug-in.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kf/automation/hostcontract.h"
#include "kf/kfhost/runner.h"

namespace kf::kfhost {

// Null with `error` set when the module does not load or lacks the entry, or the entry
// makes no plug-in. The host must outlive the plug-in.
std::unique_ptr<HostedPlugin> LoadPluginModule(const std::filesystem::path& module,
                                               kf::automation::PluginHost& host,
                                               std::string& error);

} // namespace kf::kfhost
