#include "pluginmodule.h"

#include <dlfcn.h>

#include <span>

namespace kf::kfhost {
namespace {

using kf::automation::PluginEntry;

// The plug-in's entry points in the runner's terms. The module stays loaded until the
// plug-in it made is gone.
class ModulePlugin final : public HostedPlugin {
public:
    ModulePlugin(PluginEntry* entry, kf::automation::PluginHost& host)
        : entry_(entry), host_(host) {}
    // The module stays loaded: objects it made (the sinks the tool was handed) may outlive
    // the entry, for instance when a run ends without Terminate, and their code is the module's.
    ~ModulePlugin() override { entry_.reset(); }
    ModulePlugin(const ModulePlugin&) = delete;
    ModulePlugin& operator=(const ModulePlugin&) = delete;

    // The site is the host the plug-in was made over; the plug-in keeps it as its site.
    std::int32_t SetSite() override {
        return entry_->SetSite(std::shared_ptr<void>(&host_, [](void*) {}));
    }
    std::int32_t Initialize() override { return entry_->Initialize(); }
    std::int32_t Terminate() override { return entry_->Terminate(); }
    std::int32_t GetMainMenu() override { return entry_->GetMainMenu(); }
    std::int32_t GetContextMenu(const std::u16string& name) override {
        return entry_->GetContextMenu(name);
    }
    std::int32_t InvokeCommand(std::int32_t id, const std::u16string& location) override {
        return entry_->InvokeCommand(id, location);
    }
    std::int32_t QueryCommandState(const std::u16string& menuId, std::int32_t id,
                                   std::uint8_t& state) override {
        return entry_->QueryCommandState(menuId, id, state);
    }
    std::int32_t Notify(std::int32_t kind, const std::u16string& location) override {
        return entry_->Notify(kind, location);
    }
    std::int32_t Call(const std::u16string& method,
                      const std::vector<std::u16string>& args) override {
        if (method == u"RebuildCommands")
            return entry_->RebuildCommands();
        return entry_->CallMethod(method, std::span<const std::u16string>(args));
    }

private:
    std::unique_ptr<PluginEntry> entry_;
    kf::automation::PluginHost& host_;
};

} // namespace

std::unique_ptr<HostedPlugin> LoadPluginModule(const std::filesystem::path& module,
                                               kf::automation::PluginHost& host,
                                               std::string& error) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load the plug-in module " + module.string() + ": " + (why ? why : "");
        return nullptr;
    }
    auto create = reinterpret_cast<kf::automation::CreatePluginFunction>(
        dlsym(handle, kf::automation::kPluginEntryName));
    PluginEntry* entry = create ? create(&host) : nullptr;
    if (!entry) {
        error = "the plug-in module " + module.string() +
                (create ? " made no plug-in"
                        : std::string(" has no entry ") + kf::automation::kPluginEntryName);
        dlclose(handle);
        return nullptr;
    }
    return std::make_unique<ModulePlugin>(entry, host);
}

} // namespace kf::kfhost
