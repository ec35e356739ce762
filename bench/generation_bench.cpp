// generation_bench
// What the user waits for from the generation dialog's OK to the target written: the run
// after OK (source control, file names, the target and its application library, library
// lists, the link to the model, the tool writing every class) over a model of 2,000 classes
// in 200 packages, in memory: the modelling tool's stand-in reads the model file and writes
// the libraries, the IDE's stand-in writes the target. The tool's journal is off. Median of 5
// for a new target and for an existing target in mode 4 ("Replace selected Kestrelforge
// Objects"); figures with their targets, exit code 1 when one is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchmodel.h"
#include "kf/automation/automation.h"
#include "kf/draftora/tool.h"
#include "kf/model/generation/generation.h"
#include "kf/model/selection/kinds.h"
#include "kf/pluginhost/memoryhost.h"

namespace {

namespace fs = std::filesystem;
using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::model::selection::OkOutcome;
using kf::model::selection::SelectionTree;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kTargetMs = 1000.0;

struct Figure {
    double ms = -1;    // wall clock, what the user waits
    double cpuMs = -1; // the process's processor time, for a machine shared with others
};

Figure Median(const std::function<void()>& prepare, const std::function<bool()>& run) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        if (!run())
            return {};
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(wall.begin(), wall.begin() + kRuns / 2, wall.end());
    std::nth_element(cpu.begin(), cpu.begin() + kRuns / 2, cpu.end());
    return {wall[kRuns / 2], cpu[kRuns / 2]};
}

// The model file: package p0 holds the application class, every package its classes, each
// with attributes and an operation for the tool's definition to write.
kf::bench::ModelShape Model() {
    kf::bench::ModelShape shape;
    shape.name = "Big";
    shape.code = "big";
    shape.package = [](int p) {
        const std::string n = std::to_string(p);
        return kf::bench::ModelPackage{"p" + n, "p" + n, {}, std::nullopt};
    };
    shape.cls = [](int p, int c) {
        const bool application = p == 0 && c == 0;
        const std::string n = std::to_string(p) + "_" + std::to_string(c);
        return kf::bench::ModelClass{"c" + n,
                                     application ? "big" : "n_c" + n,
                                     application ? "application" : "userObject",
                                     {},
                                     {"attribute Name=\"a\" Code=\"a\" DataType=\"string\"",
                                      "operation Name=\"f\" Code=\"f\" ReturnType=\"integer\""}};
    };
    return shape;
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("kf_generation_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path modelFile = dir / "big.oom";
    kf::bench::WriteModel(modelFile, Model());
    std::ofstream(dir / "tool.fixture") << "journal off\nrefresh off\n";

    kf::draftora::Tool tool;
    tool.LoadFixture(dir / "tool.fixture");
    const ObjectRef model = tool.OpenModel(modelFile.u16string());

    // The tree the dialog fills, everything checked.
    SelectionTree tree;
    tree.AddRoot(modelFile.u16string(), kf::model::selection::kModelImage, model);
    const ObjectRef packages = Get(model, u"Packages").AsObject();
    for (std::int32_t i = 0; i < Get(packages, u"Count").AsInt(); ++i) {
        const ObjectRef package = Get(packages, u"Item", {i}).AsObject();
        const auto item = tree.Add(SelectionTree::kRoot, Get(package, u"Name").AsString(),
                                   kf::model::selection::kPackageImage, package);
        const ObjectRef classes = Call(package, u"GetCollection", {u"Classes"}).AsObject();
        for (std::int32_t c = 0; c < Get(classes, u"Count").AsInt(); ++c) {
            const ObjectRef cls = Get(classes, u"Item", {c}).AsObject();
            const auto* kind = kf::model::selection::FindKind(Get(cls, u"Stereotype").AsString());
            tree.Add(item, Get(cls, u"Code").AsString(), kind->image, cls);
        }
    }
    tree.CheckWithDescendants(SelectionTree::kRoot, true);

    kf::pluginhost::Transcript transcript;
    kf::model::selection::GenerationChoices choices;
    choices.model = model;
    choices.tree = &tree;
    choices.targetPath = (dir / "big.kft").u16string();
    choices.mainPackage = Get(packages, u"Item", {0}).AsObject();

    // Each run with a host of its own, as each OK meets the IDE afresh.
    auto run = [&] {
        transcript = {};
        kf::pluginhost::HostServices services(transcript);
        kf::pluginhost::MemoryPluginHost host(services, nullptr);
        return kf::model::generation::RunGeneration(host, choices) == OkOutcome::Ok;
    };
    auto clear = [&] {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext == ".kft" || ext == ".kfl")
                fs::remove(entry.path());
        }
    };

    choices.mode = kf::model::selection::kModeNewTarget;
    const Figure newTarget = Median(clear, run);
    choices.mode = kf::model::selection::kModeReplaceObjects;
    const Figure existing = Median([] {}, run);
    fs::remove_all(dir);

    bool ok = true;
    auto report = [&](const char* what, const Figure& f) {
        const bool met = f.ms >= 0 && f.ms <= kTargetMs;
        ok = ok && met;
        std::printf(
            "generation (memory), %-34s %8.1f ms  (target <= %.0f ms; processor %.1f ms)%s\n", what,
            f.ms, kTargetMs, f.cpuMs, met ? "" : (f.ms < 0 ? "  FAILED" : "  MISSED"));
    };
    report("OK to target written, new target:", newTarget);
    report("OK to target written, mode 4:", existing);
    return ok ? 0 : 1;
}
