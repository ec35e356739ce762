// Without COM: the modelling tool's core in memory and a plug-in whose every call is not
// implemented; the plug-in's portable service logic plugs in here.
#include <cstdlib>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runplatform.h"

namespace kf::kfhost {
namespace {

class InMemoryPlatform final : public RunPlatform {
public:
    void NameFiles(RunFiles& files) override {
        setenv("KF_DRAFTORA_FIXTURE", files.toolFixture.c_str(), 1);
    }
    bool Start(const RunFiles&, pluginhost::Transcript&, std::string&) override {
        tool_ = std::make_unique<kf::draftora::Tool>();
        plugin_ = NotImplementedPlugin();
        return true;
    }
    HostedPlugin& Plugin() override { return *plugin_; }
    std::function<std::vector<std::string>()> ToolJournal() override {
        return [this] { return tool_->journal().Lines(); };
    }
    void Attach(Runner&, const RunFiles&) override {}

private:
    std::unique_ptr<kf::draftora::Tool> tool_;
    std::unique_ptr<HostedPlugin> plugin_;
};

} // namespace

std::unique_ptr<RunPlatform> MakeRunPlatform() {
    return std::make_unique<InMemoryPlatform>();
}

} // namespace kf::kfhost
