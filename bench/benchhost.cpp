#include "benchhost.h"

#include <cstdio>
#include <fstream>

#include "kf/pluginhost/services.h"

namespace kf::bench {

namespace fs = std::filesystem;

std::optional<fs::path> PluginArgument(int argc, char** argv, const char* program) {
    fs::path plugin;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plugin" && i + 1 < argc) {
            plugin = fs::absolute(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--plugin <module>]\n", program);
            return std::nullopt;
        }
    }
    return plugin;
}

// In this order: the plug-in, which the platform holds, calls the host until it goes.
struct BenchHost::Run {
    kf::pluginhost::Transcript transcript;
    kf::pluginhost::HostServices host{transcript};
    std::unique_ptr<kf::kfhost::RunPlatform> platform = kf::kfhost::MakeRunPlatform();
};

BenchHost::BenchHost(const std::string& name, fs::path plugin)
    : folder_(fs::temp_directory_path() / ("kf-" + name)) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The platform names some of the run's files after the scenario, in the current folder.
    fs::current_path(folder_);
    files_.scenario = folder_ / (name + ".scenario");
    files_.transcript = folder_ / (name + ".transcript");
    files_.toolFixture = folder_ / (name + ".tool-fixture");
    files_.plugin = std::move(plugin);
    // The stand-ins' logs are not what is timed: the IDE's stand-in keeps its lines in memory,
    // as the tool's fixture line "journal off" keeps the tool's.
    files_.hostLinesInFile = false;
}

BenchHost::~BenchHost() {
    run_.reset();
    std::error_code ignored;
    fs::current_path(folder_.parent_path(), ignored);
    fs::remove_all(folder_, ignored);
}

bool BenchHost::Start(const std::string& toolFixture, std::string& error) {
    std::ofstream(files_.toolFixture, std::ios::binary) << toolFixture;
    run_ = std::make_unique<Run>();
    run_->platform->NameFiles(files_);
    run_->transcript.WriteTo(files_.transcript);
    if (!run_->platform->Start(files_, run_->transcript, run_->host, error))
        return false;
    if (Plugin().SetSite() != 0 || Plugin().Initialize() != 0) {
        error = "the plug-in does not start (is it built and registered?)";
        return false;
    }
    return true;
}

kf::kfhost::HostedPlugin& BenchHost::Plugin() {
    return run_->platform->Plugin();
}

kf::kfhost::RunPlatform& BenchHost::Platform() {
    return *run_->platform;
}

} // namespace kf::bench
