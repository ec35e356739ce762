// generate_bench: how long the user waits for code generation under Wine. Hosts the registered
// plug-in through COM as kfhost does, over a model of 2,000 classes in 200 packages that names
// no target (the dialog offers one beside the model), with the tool's journal off. Calls
// CodeGeneration, presses OK as soon as the generation dialog is ready for input, and times OK
// to CodeGeneration's return: the generation run, the workspace's refresh and the rebuild.
// First into a new target (target and libraries removed before each run), then into the
// existing one in the dialog's preselected mode, "Replace selected Kestrelforge Objects".
// Median of 5 after one warm-up; prints each figure with its target; exit code 1 when one is
// missed, 2 when the plug-in cannot be hosted or a run does not generate. Run by scripts/bench
// with a display and its windows unmanaged (see there).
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

constexpr int kRuns = 5;
constexpr int kPackages = 200;
constexpr int kClassesPerPackage = 10;
constexpr double kNewTargetMs = 3000;
constexpr double kExistingTargetMs = 3000;
constexpr UINT kGiveUpMs = 60000;

struct Run {
    Clock::time_point ok;
    HWND dialog = nullptr;
};
Run run;
HHOOK hook = nullptr;

// The first idle of the dialog's modal loop is the moment the user can act: OK is pressed.
LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_ENTERIDLE &&
        message->wParam == MSGF_DIALOGBOX && !run.dialog) {
        run.dialog = reinterpret_cast<HWND>(message->lParam);
        run.ok = Clock::now();
        PostMessageW(run.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// A dialog that stays open after OK (a message was shown) is cancelled.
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

// Every kind in each package, the application class first; no package names its library, so
// each goes beside the target.
void WriteModel(const fs::path& file) {
    static const char* const kinds[] = {"application", "window",      "userObject", "function",
                                        "structure",   "proxyObject", "menu",       "gridSheet",
                                        "query",       "window"};
    std::ofstream out(file, std::ios::binary);
    out << "draftora-model 1\nmodel Name=\"Bench\" Code=\"BENCH\"\n"
           "  language Name=\"Kestrelforge\"\n  diagram Name=\"Top\"\n";
    int id = 1;
    for (int p = 0; p < kPackages; ++p) {
        const int package = id++;
        out << "  package id=" << package << " Name=\"P" << p << "\" Code=\"p" << p << "\"\n";
        out << "    diagram Name=\"D" << p << "\"\n";
        for (int c = 0; c < kClassesPerPackage; ++c)
            out << "      symbol ref=" << (id + c) << "\n";
        for (int c = 0; c < kClassesPerPackage; ++c) {
            const std::string code = "c" + std::to_string(p) + "_" + std::to_string(c);
            out << "    class id=" << id++ << " Name=\"" << code << "\" Code=\"" << code
                << "\" Stereotype=\"" << kinds[c] << "\" Generated=true\n"
                << "      attribute Name=\"a\" Code=\"a\" DataType=\"integer\"\n"
                << "      operation Name=\"f\" Code=\"f\" ReturnType=\"integer\"\n";
        }
    }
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
double Generate(kf::kfhost::HostedPlugin& plugin, const fs::path& target) {
    run = Run{};
    const UINT_PTR timer = SetTimer(nullptr, 0, kGiveUpMs, GiveUp);
    const std::int32_t result = plugin.Call(u"CodeGeneration", {});
    const auto end = Clock::now();
    KillTimer(nullptr, timer);
    if (result != 0 || !run.dialog || !fs::exists(target)) {
        std::fprintf(stderr, "generate_bench: no generation (0x%08x%s%s)\n",
                     static_cast<unsigned>(result), run.dialog ? "" : ", no dialog",
                     fs::exists(target) ? "" : ", no target");
        return -1;
    }
    return Ms(end - run.ok);
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("generate-bench", {});
        const fs::path model = host.Folder() / "bench.oom";
        const fs::path target = host.Folder() / "bench.kft";
        WriteModel(model);
        std::string error;
        if (!host.Start("journal off\nrefresh off\nactive-model \"" + model.generic_string() +
                            "\"\n",
                        error)) {
            std::fprintf(stderr, "generate_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        hook = SetWindowsHookExW(WH_CALLWNDPROC, OnMessage, nullptr, GetCurrentThreadId());
        std::printf("code generation under Wine, %d classes in %d packages, median of %d after "
                    "one warm-up\n",
                    kPackages * kClassesPerPackage, kPackages, kRuns);
        bool generated = true;
        std::vector<double> created;
        for (int i = 0; i <= kRuns && generated; ++i) {
            RemoveGenerated(host.Folder());
            const double ms = Generate(plugin, target);
            generated = ms >= 0;
            if (generated && i > 0)
                created.push_back(ms);
        }
        // The last run left the target: it now exists, and the dialog preselects mode 4.
        std::vector<double> replaced;
        for (int i = 0; i <= kRuns && generated; ++i) {
            const double ms = Generate(plugin, target);
            generated = ms >= 0;
            if (generated && i > 0)
                replaced.push_back(ms);
        }
        if (generated) {
            Report("new target: OK to CodeGeneration's return", Median(created), kNewTargetMs);
            Report("existing target, mode 4: OK to CodeGeneration's return", Median(replaced),
                   kExistingTargetMs);
        }
        UnhookWindowsHookEx(hook);
        plugin.Terminate();
        status = !generated ? 2 : misses ? 1 : 0;
    }
    return status;
}
