// generate_bench: how long the user waits for code generation under Wine. Hosts the registered
// plug-in through COM as kfhost does, over a model of 2,000 classes in 200 packages that names
// no target (the dialog offers one beside the model), with the tool's journal off. Calls
// CodeGeneration, presses OK as soon as the generation dialog is ready for input, and times OK
// to CodeGeneration's return: the generation run, the workspace's refresh and the rebuild.
// First into a new target (target and libraries removed before each run), then into the
// existing one in the dialog's preselected mode, "Replace selected Kestrelforge Objects".
// Median of 5 after one warm-up; prints each figure with its target; exit code 1 when one is
// missed, 2 when the plug-in cannot be hosted or a run does not generate. Run by scripts/bench
// with a display and its windows unmanaged (see cmake/wine-run).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchhost.h"
#include "benchmodel.h"
#include "dialogtimer.h"
#include "figures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr double kNewTargetMs = 3000;
constexpr double kExistingTargetMs = 3000;
constexpr UINT kGiveUpMs = 60000;

kf::bench::Targets targets;

// Every kind in each package, the application class first; no package names its library, so
// each goes beside the target.
kf::bench::ModelShape Model() {
    kf::bench::ModelShape shape;
    shape.diagram = "Top";
    shape.cls = [](int p, int c) {
        const std::string code = "c" + std::to_string(p) + "_" + std::to_string(c);
        return kf::bench::ModelClass{code,
                                     code,
                                     c < 9 ? kf::bench::kKinds[c] : "window",
                                     {},
                                     {"attribute Name=\"a\" Code=\"a\" DataType=\"integer\"",
                                      "operation Name=\"f\" Code=\"f\" ReturnType=\"integer\""}};
    };
    return shape;
}

// Removes what a generation wrote, so that the next one creates the target again.
void RemoveGenerated(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path extension = entry.path().extension();
        if (extension == ".kft" || extension == ".kfl" || extension == ".kf_")
            fs::remove(entry.path());
    }
}

// One CodeGeneration with OK as soon as the dialog is ready: OK to the return, or a negative
// figure when the call failed, the dialog did not show or the target was not written.
double Generate(kf::kfhost::HostedPlugin& plugin, kf::bench::DialogTimer& timer,
                const fs::path& target) {
    std::int32_t result = 0;
    const auto moments =
        timer.Time([&] { result = plugin.Call(u"CodeGeneration", {}); }, [](HWND) { return IDOK; });
    if (result != 0 || !moments.dialog || !fs::exists(target)) {
        std::fprintf(stderr, "generate_bench: no generation (0x%08x%s%s)\n",
                     static_cast<unsigned>(result), moments.dialog ? "" : ", no dialog",
                     fs::exists(target) ? "" : ", no target");
        return -1;
    }
    return kf::bench::Milliseconds(moments.end - moments.ready);
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("generate-bench", {});
        const fs::path model = host.Folder() / "bench.oom";
        const fs::path target = host.Folder() / "bench.kft";
        const kf::bench::ModelShape shape = Model();
        kf::bench::WriteModel(model, shape);
        std::string error;
        if (!host.Start("journal off\nrefresh off\nactive-model \"" + model.generic_string() +
                            "\"\n",
                        error)) {
            std::fprintf(stderr, "generate_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        kf::bench::DialogTimer timer(kGiveUpMs);
        std::printf("code generation under Wine, %d classes in %d packages, median of %d after "
                    "one warm-up\n",
                    shape.packages * shape.classesPerPackage, shape.packages, kRuns);
        bool generated = true;
        std::vector<double> created;
        for (int i = 0; i <= kRuns && generated; ++i) {
            RemoveGenerated(host.Folder());
            const double ms = Generate(plugin, timer, target);
            generated = ms >= 0;
            if (generated && i > 0)
                created.push_back(ms);
        }
        // The last run left the target: it now exists, and the dialog preselects mode 4.
        std::vector<double> replaced;
        for (int i = 0; i <= kRuns && generated; ++i) {
            const double ms = Generate(plugin, timer, target);
            generated = ms >= 0;
            if (generated && i > 0)
                replaced.push_back(ms);
        }
        if (generated) {
            targets.Report("new target: OK to CodeGeneration's return", kf::bench::Median(created),
                           kNewTargetMs);
            targets.Report("existing target, mode 4: OK to CodeGeneration's return",
                           kf::bench::Median(replaced), kExistingTargetMs);
        }
        plugin.Terminate();
        status = !generated ? 2 : targets.Misses() ? 1 : 0;
    }
    return status;
}
