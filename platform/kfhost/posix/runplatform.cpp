// Without COM: the modelling tool's core in memory, the host framework's services in memory
// (MemoryPluginHost over the runner's host services) and the plug-in from the shared module
// `--plugin` names; without one, a plug-in whose every call is not implemented.
#include <cstdlib>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runplatform.h"
#include "kf/pluginhost/memoryhost.h"
#include "pluginmodule.h"

namespace kf::kfhost {
namespace {

class InMemoryPlatform final : public RunPlatform {
public:
    void NameFiles(RunFiles& files) override {
        setenv("KF_DRAFTORA_FIXTURE", files.toolFixture.c_str(), 1);
        // The tool's registry: the plug-in's registry reader opens this file.
        registryFile_ = std::filesystem::absolute(
            std::filesystem::path(files.scenario.stem()).replace_extension(".reg"));
        setenv("KF_REGISTRY_FILE", registryFile_.c_str(), 1);
    }
    bool Start(const RunFiles& files, pluginhost::Transcript&, pluginhost::HostServices& services,
               std::string& error) override {
        tool_ = std::make_unique<kf::draftora::Tool>();
        // The host opens documents' models through the tool and takes back only the view
        // objects the tool handed out.
        services.toolPlugout = [tool = tool_.get()] {
            return kf::automation::ObjectRef(tool->Plugout());
        };
        services.isViewObject = [tool = tool_.get()](std::uint64_t number) {
            return tool->FindViewObject(number) != nullptr;
        };
        if (files.plugin.empty()) {
            plugin_ = NotImplementedPlugin();
            return true;
        }
        host_ = std::make_unique<pluginhost::MemoryPluginHost>(
            services, [tool = tool_.get()] { return kf::automation::ObjectRef(tool->Plugout()); });
        plugin_ = LoadPluginModule(files.plugin, *host_, error);
        return plugin_ != nullptr;
    }
    HostedPlugin& Plugin() override { return *plugin_; }
    kf::automation::ObjectRef ToolPlugout() override { return tool_->Plugout(); }
    std::function<std::vector<std::string>()> ToolJournal() override {
        return [this] { return tool_->journal().Lines(); };
    }
    void Attach(Runner& runner, const RunFiles&) override {
        toolRegistry_ = MakeToolRegistry(registryFile_);
        runner.SetToolRegistry(toolRegistry_.get());
    }

private:
    // In this order: the plug-in goes first, since it holds the tool's objects and calls the
    // host until it is gone.
    std::unique_ptr<kf::draftora::Tool> tool_;
    std::unique_ptr<pluginhost::MemoryPluginHost> host_;
    std::unique_ptr<HostedPlugin> plugin_;
    std::filesystem::path registryFile_;
    std::unique_ptr<ToolRegistry> toolRegistry_;
};

} // namespace

std::unique_ptr<RunPlatform> MakeRunPlatform() {
    return std::make_unique<InMemoryPlatform>();
}

} // namespace kf::kfhost
