// dialog_bench: how long the user waits for the plug-in's settings dialogs under Wine. Hosts
// the registered plug-in through COM as kfhost does and, for Plug-in Options (command 30012)
// and Plug-in Attributes (30005), times from InvokeCommand to the dialog ready for input
// (initialised and first painted: its modal loop has nothing left to do and tells its owner
// so) and the whole round trip ended with Cancel. Median of 20 after one warm-up; prints each
// figure with its target; exit code 1 when one is missed, 2 when the plug-in cannot be hosted.
// Run by scripts/bench with a display and its windows unmanaged (see cmake/wine-run).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchhost.h"
#include "dialogtimer.h"
#include "figures.h"

namespace {

namespace fs = std::filesystem;
using kf::bench::Milliseconds;

constexpr int kRuns = 20;
constexpr double kReadyTargetMs = 100;
constexpr double kRoundTripTargetMs = 150;
constexpr UINT kGiveUpMs = 10000;

kf::bench::Targets targets;

// Times one command, Cancel pressed as soon as its dialog is ready; false when a run did not
// show its dialog.
bool Measure(kf::kfhost::HostedPlugin& plugin, kf::bench::DialogTimer& timer, const char* name,
             std::int32_t command, const std::u16string& location) {
    std::vector<double> ready;
    std::vector<double> roundTrip;
    for (int i = 0; i <= kRuns; ++i) {
        std::int32_t status = 0;
        const auto moments = timer.Time([&] { status = plugin.InvokeCommand(command, location); },
                                        [](HWND) { return IDCANCEL; });
        if (status != 0 || !moments.dialog) {
            std::fprintf(stderr, "dialog_bench: %s (%d) showed no dialog (0x%08x)\n", name, command,
                         static_cast<unsigned>(status));
            return false;
        }
        if (i == 0)
            continue; // the warm-up loads the common controls and the fonts
        ready.push_back(Milliseconds(moments.ready - moments.start));
        roundTrip.push_back(Milliseconds(moments.end - moments.start));
    }
    targets.Report(std::string(name) + ": ready for input", kf::bench::Median(ready),
                   kReadyTargetMs);
    targets.Report(std::string(name) + ": round trip ended with Cancel",
                   kf::bench::Median(roundTrip), kRoundTripTargetMs);
    return true;
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost run("dialog-bench", {});
        const fs::path work = run.Folder();
        // A target linked to a model, for the Attributes dialog.
        std::ofstream(work / "bench.kft", std::ios::binary)
            << "Save Format v3.0(19990112)\nappname \"bench\";\ntype \"kf\";\n"
               "attribute \"oompath\" \"bench.oom\";\n";
        std::string error;
        if (!run.Start("journal off\nrefresh off\n", error)) {
            std::fprintf(stderr, "dialog_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = run.Plugin();
        std::printf("plug-in dialogs under Wine, median of %d after one warm-up\n", kRuns);
        const std::string target = (work / "bench.kft").string();
        bool shown = false;
        {
            kf::bench::DialogTimer timer(kGiveUpMs);
            shown = Measure(plugin, timer, "Plug-in Options", 30012, u"") &&
                    Measure(plugin, timer, "Plug-in Attributes", 30005,
                            u"kfl://?path=" + std::u16string(target.begin(), target.end()));
        }
        plugin.Terminate();
        status = !shown ? 2 : targets.Misses() ? 1 : 0;
    }
    return status;
}
