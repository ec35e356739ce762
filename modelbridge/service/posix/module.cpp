// The Linux plug-in module: one C entry that a host without COM finds by name, as the
// Windows build finds the registered class.
#include "kf/automation/hostcontract.h"
#include "kf/model/pluginentry.h"

extern "C" __attribute__((visibility("default"))) kf::automation::PluginEntry*
KFCreatePlugin(kf::automation::PluginHost* host) {
    if (!host)
        return nullptr;
    try {
        return kf::model::MakePluginEntry(*host).release();
    } catch (...) {
        return nullptr; // nothing may cross the C boundary
    }
}

// The entry has the contract's type, so a change to one fails the build here.
namespace {
[[maybe_unused]] constexpr kf::automation::CreatePluginFunction kEntryType = &KFCreatePlugin;
} // namespace
