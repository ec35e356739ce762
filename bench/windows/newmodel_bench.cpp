// newmodel_bench (Wine): how long the user waits for a new model, hosting the registered
// plug-in through COM as kfhost does, with the tool's journal off: NewModel to the New Model
// dialog ready for input; OK (the four names filled in) to the call's return, the model saved
// and its package diagram opened. Medians of 20 after one warm-up with their targets, and the
// private bytes 50 round trips ended with Cancel add after a warm-up. Exit code 1 on a miss, 2
// when a run does not do its work. Run by scripts/bench with a display and its windows
// unmanaged (see cmake/wine-run).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "benchhost.h"
#include "dialogtimer.h"
#include "figures.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr UINT kGiveUpMs = 60000;
const std::u16string kModelClass = u"403775584";

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("newmodel-bench", {});
        std::string error;
        if (!host.Start("journal off\nrefresh off\n", error)) {
            std::fprintf(stderr, "newmodel_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        kf::bench::DialogTimer timer(kGiveUpMs);
        kf::bench::Targets targets;
        std::printf("New Model under Wine, median of %d after one warm-up\n", kRuns);
        auto newModel = [&] { plugin.Call(u"NewModel", {kModelClass}); };

        const double ready = kf::bench::MedianOf(kRuns, 1, [&](int) {
            const auto m = timer.Time(newModel, [](HWND) { return IDCANCEL; });
            return m.dialog ? kf::bench::Milliseconds(m.ready - m.start) : -1.0;
        });
        const double built = kf::bench::MedianOf(kRuns, 1, [&](int run) {
            const fs::path file = host.Folder() / ("model" + std::to_string(run) + ".oom");
            const auto m = timer.Time(newModel, [&](HWND dialog) {
                // As a user types: the application name, left for the file name, which
                // is typed over.
                SetFocus(GetDlgItem(dialog, 20008));
                SetDlgItemTextW(dialog, 20008, L"order_app");
                SetFocus(GetDlgItem(dialog, 20002));
                SetDlgItemTextW(dialog, 20002, file.wstring().c_str());
                return IDOK;
            });
            if (!m.dialog || !fs::exists(file)) {
                std::fprintf(stderr, "run %d: %s\n", run,
                             m.dialog ? "the model file is missing" : "no dialog");
                return -1.0;
            }
            return kf::bench::Milliseconds(m.end - m.ready);
        });
        for (int i = 0; i < 5; ++i)
            timer.Time(newModel, [](HWND) { return IDCANCEL; });
        const double before = kf::bench::ProcessMemoryMb();
        for (int i = 0; i < 50; ++i)
            timer.Time(newModel, [](HWND) { return IDCANCEL; });
        const double roundTripsMb = kf::bench::ProcessMemoryMb() - before;

        if (ready < 0 || built < 0) {
            std::fprintf(stderr, "newmodel_bench: a run did not do its work (%s)\n",
                         ready < 0 ? "no dialog became ready" : "OK saved no model");
            status = 2;
        } else {
            targets.Report("NewModel to the dialog ready", ready, 100);
            targets.Report("OK to the package diagram opened", built, 300);
            targets.ReportValue("private bytes 50 round trips ended with Cancel add", roundTripsMb,
                                1, "MB");
            status = targets.Misses() ? 1 : 0;
        }
        plugin.Terminate();
    }
    return status;
}
