// The Linux plug-in module: one C entry that a host without COM finds by name, as the
// Windows build finds the registered class. The host has no menu handles, so the menus the
// plug-in registers are described on the way with the portable description, as the Windows
// edge describes them over menu handles.
#include <memory>

#include "kf/automation/hostcontract.h"
#include "kf/model/pluginentry.h"
#include "kf/model/ui/describinghost.h"

namespace {

using kf::automation::Status;

// The plug-in's entry over the describing host, which it keeps for as long as it lives.
class ModuleEntry final : public kf::automation::PluginEntry {
public:
    explicit ModuleEntry(kf::automation::PluginHost& host)
        : host_(kf::model::ui::DescribingHost(host)), entry_(kf::model::MakePluginEntry(*host_)) {}

    Status SetSite(std::shared_ptr<void> site) override { return entry_->SetSite(std::move(site)); }
    Status Initialize() override { return entry_->Initialize(); }
    Status Terminate() override { return entry_->Terminate(); }
    Status GetName(std::u16string& name) override { return entry_->GetName(name); }
    Status GetMainMenu() override { return entry_->GetMainMenu(); }
    Status GetContextMenu(std::u16string_view menuName) override {
        return entry_->GetContextMenu(menuName);
    }
    Status InvokeCommand(std::int32_t commandId, std::u16string_view location) override {
        return entry_->InvokeCommand(commandId, location);
    }
    Status QueryCommandState(std::u16string_view menuId, std::int32_t commandId,
                             std::uint8_t& state) override {
        return entry_->QueryCommandState(menuId, commandId, state);
    }
    Status RebuildCommands() override { return entry_->RebuildCommands(); }
    Status Notify(std::int32_t kind, std::u16string_view location) override {
        return entry_->Notify(kind, location);
    }
    Status CallMethod(std::u16string_view method, std::span<const std::u16string> args) override {
        return entry_->CallMethod(method, args);
    }

private:
    std::unique_ptr<kf::automation::PluginHost> host_;
    std::unique_ptr<kf::automation::PluginEntry> entry_; // destroyed first
};

} // namespace

extern "C" __attribute__((visibility("default"))) kf::automation::PluginEntry*
KFCreatePlugin(kf::automation::PluginHost* host) {
    if (!host)
        return nullptr;
    try {
        return new ModuleEntry(*host);
    } catch (...) {
        return nullptr; // nothing may cross the C boundary
    }
}

// The entry has the contract's type, so a change to one fails the build here.
namespace {
[[maybe_unused]] constexpr kf::automation::CreatePluginFunction kEntryType = &KFCreatePlugin;
} // namespace
