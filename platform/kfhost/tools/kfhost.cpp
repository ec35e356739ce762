// kfhost <scenario> [--transcript <file>] [--tool-fixture <file>] [--plugin <module>]
// Runs a scenario against the plug-in and writes the transcript (standard output when no
// file is named); on Linux the plug-in is the shared module --plugin names. Exit code: 0 all
// steps held, 1 an expectation failed, 2 bad input.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runner.h"
#include "kf/kfhost/runplatform.h"

namespace {

const char kUsage[] = "usage: kfhost <scenario> [--transcript <file>] [--tool-fixture <file>] "
                      "[--plugin <module>]\n";

} // namespace

int main(int argc, char** argv) {
    kf::kfhost::RunFiles files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--transcript" && i + 1 < argc)
            files.transcript = argv[++i];
        else if (a == "--tool-fixture" && i + 1 < argc)
            files.toolFixture = argv[++i];
        else if (a == "--plugin" && i + 1 < argc)
            files.plugin = argv[++i];
        else if (files.scenario.empty() && a.rfind("--", 0) != 0)
            files.scenario = a;
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (files.scenario.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<kf::kfhost::Step> steps;
    try {
        steps = kf::kfhost::ParseScenario(kf::draftora::ReadTextFile(files.scenario),
                                          files.scenario.string());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (files.toolFixture.empty())
        files.toolFixture =
            std::filesystem::path(files.scenario.stem()).replace_extension(".tool-fixture");
    // Every file of the run by its full name: a dialog the plug-in shows may move the current
    // folder while the run writes to them.
    for (auto* file : {&files.transcript, &files.toolFixture})
        if (!file->empty())
            *file = std::filesystem::absolute(*file);
    std::ofstream(files.toolFixture, std::ios::trunc);

    // The transcript and the host's services outlive the platform's modules, which may use
    // them until they go.
    kf::pluginhost::Transcript transcript;
    kf::pluginhost::HostServices host(transcript);
    auto platform = kf::kfhost::MakeRunPlatform();
    const bool print = files.transcript.empty();
    platform->NameFiles(files);
    if (!files.transcript.empty())
        transcript.WriteTo(files.transcript);
    std::string error;
    if (!platform->Start(files, transcript, host, error)) {
        std::cerr << "kfhost: " << error << "\n";
        return 2;
    }
    kf::kfhost::Runner runner(host, transcript, platform->Plugin(), files.toolFixture,
                              platform->ToolJournal());
    platform->Attach(runner, files);

    int failures = 0;
    try {
        failures = runner.Run(steps, files.scenario.string());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (print) {
        if (files.transcript.empty())
            for (const auto& l : transcript.Lines())
                std::cout << l << "\n";
        else
            std::cout << kf::draftora::ReadTextFile(files.transcript);
    }
    return failures ? 1 : 0;
}
