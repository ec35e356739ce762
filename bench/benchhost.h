// The plug-in hosted for a benchmark as kfhost hosts it (the module in memory on Linux, the
// registered plug-in through COM under Wine), in a folder of its own that is current while the
// run lasts and removed afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "kf/kfhost/runner.h"
#include "kf/kfhost/runplatform.h"

namespace kf::bench {

// The benchmark's command line, "[--plugin <module>]": the module by its full name (empty:
// the registered plug-in); nothing, after printing the usage, for anything else.
std::optional<std::filesystem::path> PluginArgument(int argc, char** argv, const char* program);

class BenchHost {
public:
    // `name` names the folder (below the temporary folder) and the run's files.
    BenchHost(const std::string& name, std::filesystem::path plugin);
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // Where files the run needs go before Start.
    const std::filesystem::path& Folder() const { return folder_; }
    // Loads the plug-in with the tool fixture given as text and starts it (SetSite,
    // Initialize); false with `error` set when it cannot be had or does not start.
    bool Start(const std::string& toolFixture, std::string& error);
    kf::kfhost::HostedPlugin& Plugin();
    kf::kfhost::RunPlatform& Platform();

private:
    struct Run;
    std::filesystem::path folder_;
    kf::kfhost::RunFiles files_;
    std::unique_ptr<Run> run_;
};

} // namespace kf::bench
