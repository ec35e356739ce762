// dialog_bench: how long the user waits for the plug-in's settings dialogs under Wine. Hosts
// the registered plug-in through COM as kfhost does and, for Plug-in Options (command 30012)
// and Plug-in Attributes (30005), times from InvokeCommand to the dialog ready for input
// (initialised and first painted: its modal loop has nothing left to do and tells its owner
// so) and the whole round trip ended with Cancel. Median of 20 after one warm-up; prints each
// figure with its target; exit code 1 when one is missed, 2 when the plug-in cannot be hosted.
// Run by scripts/bench with a display and its windows unmanaged (see there).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchhost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 20;
constexpr double kReadyTargetMs = 100;
constexpr double kRoundTripTargetMs = 150;
constexpr UINT kGiveUpMs = 10000;

// One run's moments, filled by the hook on the dialog's thread.
struct Run {
    Clock::time_point start;
    Clock::time_point ready;
    HWND dialog = nullptr;
};
Run run;
HHOOK hook = nullptr;

// The modal loop of a dialog box sends WM_ENTERIDLE to the owner when its queue is empty: the
// dialog has been initialised, shown and painted. The first one is the moment the user can
// act; Cancel is pressed then.
LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_ENTERIDLE &&
        message->wParam == MSGF_DIALOGBOX && !run.dialog) {
        run.ready = Clock::now();
        run.dialog = reinterpret_cast<HWND>(message->lParam);
        PostMessageW(run.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// A dialog that never reports idle would hang the benchmark: cancel whatever is active.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND active = GetActiveWindow())
        PostMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int misses = 0;
void Report(const std::string& what, double value, double target) {
    const bool ok = value <= target;
    if (!ok)
        ++misses;
    std::printf("  %-58s %8.2f ms (target <= %.0f ms)%s\n", what.c_str(), value, target,
                ok ? "" : "  MISSED");
}

// Times one command; false when a run did not show its dialog.
bool Measure(kf::kfhost::HostedPlugin& plugin, const char* name, std::int32_t command,
             const std::u16string& location) {
    std::vector<double> ready;
    std::vector<double> roundTrip;
    for (int i = 0; i <= kRuns; ++i) {
        run = Run{};
        const UINT_PTR timer = SetTimer(nullptr, 0, kGiveUpMs, GiveUp);
        run.start = Clock::now();
        const std::int32_t status = plugin.InvokeCommand(command, location);
        const auto end = Clock::now();
        KillTimer(nullptr, timer);
        if (status != 0 || !run.dialog) {
            std::fprintf(stderr, "dialog_bench: %s (%d) showed no dialog (0x%08x)\n", name, command,
                         static_cast<unsigned>(status));
            return false;
        }
        if (i == 0)
            continue; // the warm-up loads the common controls and the fonts
        ready.push_back(Ms(run.ready - run.start));
        roundTrip.push_back(Ms(end - run.start));
    }
    Report(std::string(name) + ": ready for input", Median(ready), kReadyTargetMs);
    Report(std::string(name) + ": round trip ended with Cancel", Median(roundTrip),
           kRoundTripTargetMs);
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
        hook = SetWindowsHookExW(WH_CALLWNDPROC, OnMessage, nullptr, GetCurrentThreadId());
        std::printf("plug-in dialogs under Wine, median of %d after one warm-up\n", kRuns);
        const std::string target = (work / "bench.kft").string();
        const bool shown = Measure(plugin, "Plug-in Options", 30012, u"") &&
                           Measure(plugin, "Plug-in Attributes", 30005,
                                   u"kfl://?path=" + std::u16string(target.begin(), target.end()));
        UnhookWindowsHookEx(hook);
        plugin.Terminate();
        status = !shown ? 2 : misses ? 1 : 0;
    }
    return status;
}
