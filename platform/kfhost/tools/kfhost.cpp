// kfhost <scenario> [--transcript <file>] [--tool-fixture <file>]
// Runs a scenario against the plug-in and writes the transcript (standard output when no
// file is named). Exit code: 0 all steps held, 1 an expectation failed, 2 bad input.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "kf/draftora/tool.h"
#include "kf/kfhost/runner.h"
#include "kf/kfhost/runplatform.h"

int main(int argc, char** argv) {
    kf::kfhost::RunFiles files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--transcript" || a == "--tool-fixture") && i + 1 < argc)
            (a == "--transcript" ? files.transcript : files.toolFixture) = argv[++i];
        else if (files.scenario.empty() && a.rfind("--", 0) != 0)
            files.scenario = a;
        else {
            std::cerr << "usage: kfhost <scenario> [--transcript <file>] [--tool-fixture <file>]\n";
            return 2;
        }
    }
    if (files.scenario.empty()) {
        std::cerr << "usage: kfhost <scenario> [--transcript <file>] [--tool-fixture <file>]\n";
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
    std::ofstream(files.toolFixture, std::ios::trunc);

    // The transcript outlives the platform's modules, which may write to it until they go.
    kf::pluginhost::Transcript transcript;
    auto platform = kf::kfhost::MakeRunPlatform();
    const bool print = files.transcript.empty();
    platform->NameFiles(files);
    if (!files.transcript.empty())
        transcript.WriteTo(files.transcript);
    kf::pluginhost::HostServices host(transcript);
    std::string error;
    if (!platform->Start(files, transcript, error)) {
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
