// Windows: the registered plug-in through COM, with pluginhost.dll as the host framework
// (its lines join the transcript file) and the tool in draftora.dll (its journal file joins
// the run).
#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <fstream>

#include "complugin.h"
#include "dialogdriver.h"
#include "hostdll.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/kfhost/runplatform.h"

namespace kf::kfhost {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& file,
                                   std::ios::openmode mode = std::ios::in) {
    std::vector<std::string> lines;
    std::ifstream in(file, mode);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class ComPlatform final : public RunPlatform {
public:
    void NameFiles(RunFiles& files) override {
        _putenv_s("KF_DRAFTORA_FIXTURE", files.toolFixture.string().c_str());
        // pluginhost.dll adds its own lines (messages, service calls) to the same file.
        if (files.transcript.empty())
            files.transcript = std::filesystem::absolute(
                std::filesystem::path(files.scenario.stem()).replace_extension(".transcript"));
        _putenv_s("KF_HOST_TRANSCRIPT",
                  files.hostLinesInFile ? files.transcript.string().c_str() : "");
    }
    bool Start(const RunFiles& files, pluginhost::Transcript& transcript, pluginhost::HostServices&,
               std::string& error) override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        HMODULE pluginHost = LoadPluginHost(error);
        hostSide_ = pluginHost ? PluginHostSide(pluginHost, error) : nullptr;
        plugin_ = hostSide_ ? LoadRegisteredPlugin(pluginHost, error) : nullptr;
        if (!plugin_)
            return false;
        journalFile_ = std::filesystem::absolute(
            std::filesystem::path(files.scenario.stem()).replace_extension(".journal"));
        std::ofstream(journalFile_, std::ios::trunc);
        _putenv_s("KF_DRAFTORA_JOURNAL", journalFile_.string().c_str());
        dialogs_ = std::make_unique<WindowsDialogDriver>(transcript);
        return true;
    }
    HostedPlugin& Plugin() override { return *plugin_; }
    // draftora.dll keeps one tool per process: a plug-out of our own reaches the plug-in's.
    kf::automation::ObjectRef ToolPlugout() override {
        const std::wstring id(kf::automation::kPlugoutClsid.begin(),
                              kf::automation::kPlugoutClsid.end());
        CLSID clsid;
        IDispatch* plugout = nullptr;
        if (FAILED(CLSIDFromString(id.c_str(), &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&plugout))))
            return nullptr;
        kf::automation::ObjectRef object = kf::automation::FromDispatch(plugout);
        plugout->Release();
        return object;
    }
    std::function<std::vector<std::string>()> ToolJournal() override {
        return [file = journalFile_] { return ReadLines(file); };
    }
    void Attach(Runner& runner, const RunFiles& files) override {
        runner.SetDialogDriver(dialogs_.get());
        // Host fixture lines and menus are pluginhost.dll's; its lines join the file, where
        // `expect` looks for them.
        runner.SetHostSide(hostSide_.get());
        toolRegistry_ = MakeToolRegistry({});
        runner.SetToolRegistry(toolRegistry_.get());
        runner.SetTranscriptLines(
            [file = files.transcript] { return ReadLines(file, std::ios::binary); });
    }

private:
    std::unique_ptr<HostSide> hostSide_;
    std::unique_ptr<ToolRegistry> toolRegistry_;
    std::unique_ptr<HostedPlugin> plugin_;
    std::unique_ptr<WindowsDialogDriver> dialogs_;
    std::filesystem::path journalFile_;
};

} // namespace

std::unique_ptr<RunPlatform> MakeRunPlatform() {
    return std::make_unique<ComPlatform>();
}

} // namespace kf::kfhost
