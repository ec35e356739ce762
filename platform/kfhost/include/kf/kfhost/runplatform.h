// What a kfhost run takes from the platform: where the plug-in comes from, the tool's
// journal, and the runner's platform parts (dialogs, the host framework's own lines). The
// program is the same everywhere; CMake picks the edge (windows/ or posix/).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/kfhost/runner.h"

namespace kf::kfhost {

// The files of one run.
struct RunFiles {
    std::filesystem::path scenario;   // its stem names the files a run writes itself
    std::filesystem::path transcript; // empty: standard output, where the platform allows
    std::filesystem::path toolFixture;
    // The plug-in's shared module (Linux; empty: a plug-in that implements nothing). On
    // Windows the registered plug-in is hosted and this is not used.
    std::filesystem::path plugin;
    // Whether the IDE stand-in's own lines go to the transcript file too. Off for benchmarks:
    // there the stand-in keeps them in memory, since appending each line to a file costs
    // more under Wine than most of the calls timed (as the tool's "journal off" does).
    bool hostLinesInFile = true;
};

class RunPlatform {
public:
    virtual ~RunPlatform() = default;
    // Names the run's files to the modules that read or write them; may choose a transcript
    // file when another module writes lines into it too.
    virtual void NameFiles(RunFiles& files) = 0;
    // Loads the plug-in; false with `error` set when it cannot be had. `host` is the
    // runner's; an in-memory host serves the plug-in over it.
    virtual bool Start(const RunFiles& files, pluginhost::Transcript& transcript,
                       pluginhost::HostServices& host, std::string& error) = 0;
    virtual HostedPlugin& Plugin() = 0;
    // The tool's plug-out as the plug-in gets it, for callers that drive the tool directly
    // (the benchmark's bare tool calls). Valid after Start.
    virtual kf::automation::ObjectRef ToolPlugout() = 0;
    // The lines the tool journaled so far.
    virtual std::function<std::vector<std::string>()> ToolJournal() = 0;
    // Gives the runner what this platform adds: a dialog driver, the host side, lines other
    // modules wrote to the transcript.
    virtual void Attach(Runner& runner, const RunFiles& files) = 0;
};

std::unique_ptr<RunPlatform> MakeRunPlatform();

// The tool's registry of this platform (runner.h). Away from Windows `file` is the registry
// file, started empty, that the run's modules are told of (KF_REGISTRY_FILE); Windows writes
// the registry and does not use it.
std::unique_ptr<ToolRegistry> MakeToolRegistry(const std::filesystem::path& file);

} // namespace kf::kfhost
