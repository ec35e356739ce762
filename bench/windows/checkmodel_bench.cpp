// checkmodel_bench: how long the user waits for the model check under Wine. Hosts the
// registered plug-in through COM as kfhost does, over a model of 2,000 classes in 200
// packages (every kind, a few faults in each package), with the tool's journal off. Times
// command 30013 to the check dialog ready for input (initialised and first painted: its modal
// loop is idle), and OK with the root checked to the command's return, which comes after the
// result list's End. Median of 5 after one warm-up; prints each figure with its target; exit
// code 1 when one is missed, 2 when the plug-in cannot be hosted. Run by scripts/bench with a
// display and its windows unmanaged (see cmake/wine-run).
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
using kf::bench::Milliseconds;

constexpr int kRuns = 5;
constexpr double kReadyTargetMs = 1000;
constexpr double kCheckTargetMs = 500;
constexpr UINT kGiveUpMs = 30000;

kf::bench::Targets targets;

// Every kind in each package; a badly named window, a second application class and an empty
// menu script in each, so the check has findings everywhere.
kf::bench::ModelShape Model() {
    kf::bench::ModelShape shape;
    shape.diagram = "Top";
    shape.cls = [](int p, int c) {
        const std::string code =
            (c == 1 ? "1w" : "c") + std::to_string(p) + "_" + std::to_string(c);
        return kf::bench::ModelClass{
            code, code, c < 9 ? kf::bench::kKinds[c] : "application", {}, {}};
    };
    return shape;
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("checkmodel-bench", {});
        const fs::path model = host.Folder() / "bench.oom";
        const kf::bench::ModelShape shape = Model();
        kf::bench::WriteModel(model, shape);
        std::string error;
        if (!host.Start("journal off\nrefresh off\nactive-model \"" + model.generic_string() +
                            "\"\n",
                        error)) {
            std::fprintf(stderr, "checkmodel_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        std::printf("model check under Wine, %d classes in %d packages, median of %d after one "
                    "warm-up\n",
                    shape.packages * shape.classesPerPackage, shape.packages, kRuns);
        std::vector<double> ready;
        std::vector<double> check;
        bool shown = true;
        {
            kf::bench::DialogTimer timer(kGiveUpMs);
            for (int i = 0; i <= kRuns && shown; ++i) {
                std::int32_t result = 0;
                const auto moments = timer.Time([&] { result = plugin.InvokeCommand(30013, u""); },
                                                [](HWND) { return IDOK; });
                if (result != 0 || !moments.dialog) {
                    std::fprintf(stderr, "checkmodel_bench: no check dialog (0x%08x)\n",
                                 static_cast<unsigned>(result));
                    shown = false;
                    break;
                }
                if (i == 0)
                    continue;
                ready.push_back(Milliseconds(moments.ready - moments.start));
                check.push_back(Milliseconds(moments.end - moments.ready));
            }
        }
        if (shown) {
            targets.Report("KFCheckModel: dialog ready for input", kf::bench::Median(ready),
                           kReadyTargetMs);
            targets.Report("OK with the root checked to the result list's End",
                           kf::bench::Median(check), kCheckTargetMs);
        }
        plugin.Terminate();
        status = !shown ? 2 : targets.Misses() ? 1 : 0;
    }
    return status;
}
