// views_bench: how long the user waits for the dockable panes under Wine. Hosts the
// registered plug-in through COM as kfhost does, with pluginhost.dll's frame and the tool's
// views. Times InvokeCommand 30008 to the browser shown and painted (the view made anew each
// time), hiding and showing an existing browser, and reopening ten remembered models against
// the tool's own OpenModel of the same files; then the memory that 100 show-and-close
// cycles of the three panes add. Median of 20 after one warm-up; prints each figure with its
// target; exit code 1 when one is missed, 2 when the plug-in cannot be hosted. Run by
// scripts/bench with a display and its windows unmanaged (see cmake/wine-run).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchhost.h"
#include "benchmodel.h"
#include "dialogtimer.h"
#include "figures.h"
#include "kf/automation/automation.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kf::bench::Milliseconds;
using kf::bench::Settle;

constexpr int kRuns = 20;
constexpr int kModels = 10;
constexpr double kOpenTargetMs = 200;
constexpr double kToggleTargetMs = 30;
constexpr double kReopenRatio = 1.2;
constexpr double kMemoryTargetMb = 1;

using CloseViewFn = HRESULT(__stdcall*)(LONG);
using SettingFn = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*);

// Ten models of 500 classes each, in the tool's format.
std::vector<fs::path> Models(const fs::path& folder) {
    std::vector<fs::path> files;
    for (int i = 0; i < kModels; ++i) {
        kf::bench::ModelShape shape;
        shape.name = "Model" + std::to_string(i);
        shape.code = "M" + std::to_string(i);
        shape.packages = 50;
        shape.classesPerPackage = 10;
        shape.cls = [](int p, int c) {
            const std::string code = "c" + std::to_string(p) + "_" + std::to_string(c);
            return kf::bench::ModelClass{code, code, kf::bench::kKinds[c % 9], {}, {}};
        };
        files.push_back(folder / ("model" + std::to_string(i) + ".oom"));
        kf::bench::WriteModel(files.back(), shape);
    }
    return files;
}

} // namespace

int main() {
    kf::bench::Targets targets;
    kf::bench::BenchHost host("views-bench", {});
    const std::vector<fs::path> files = Models(host.Folder());
    std::string error;
    if (!host.Start("journal off\nrefresh off\n", error)) {
        std::fprintf(stderr, "views_bench: %s\n", error.c_str());
        return 2;
    }
    HMODULE pluginHost = GetModuleHandleW(L"pluginhost.dll");
    auto closeView = reinterpret_cast<CloseViewFn>(
        reinterpret_cast<void*>(GetProcAddress(pluginHost, "KFHostCloseView")));
    auto setting = reinterpret_cast<SettingFn>(
        reinterpret_cast<void*>(GetProcAddress(pluginHost, "KFHostSetting")));
    if (!closeView || !setting) {
        std::fprintf(stderr,
                     "views_bench: pluginhost.dll lacks KFHostCloseView or KFHostSetting\n");
        return 2;
    }
    auto& plugin = host.Plugin();
    auto timed = [&](auto&& step) {
        const auto start = Clock::now();
        step();
        Settle();
        return Milliseconds(Clock::now() - start);
    };
    std::printf("dockable panes under Wine, median of %d after one warm-up\n", kRuns);

    // The browser made anew each time, nothing to reopen.
    setting(L"dword", L"AutoOpenFiles", L"0");
    std::vector<double> open, hide, show;
    for (int i = 0; i <= kRuns; ++i) {
        const double made = timed([&] { plugin.InvokeCommand(30008, u""); });
        const double hidden = timed([&] { plugin.InvokeCommand(30008, u""); });
        const double shown = timed([&] { plugin.InvokeCommand(30008, u""); });
        closeView(2100);
        Settle();
        if (i == 0)
            continue;
        open.push_back(made);
        hide.push_back(hidden);
        show.push_back(shown);
    }
    targets.Report("InvokeCommand 30008 to the browser shown and painted", kf::bench::Median(open),
                   kOpenTargetMs);
    targets.Report("hiding the browser", kf::bench::Median(hide), kToggleTargetMs);
    targets.Report("showing it again", kf::bench::Median(show), kToggleTargetMs);

    // Reopening ten remembered models at the browser's first activation, against the tool's
    // OpenModel of the same files. Each run starts from an empty workspace.
    const auto application =
        kf::automation::Get(host.Platform().ToolPlugout(), u"Application").AsObject();
    const auto workspace = kf::automation::Get(application, u"ActiveWorkspace").AsObject();
    auto remember = [&] {
        setting(L"dword", L"ModelCount", std::to_wstring(kModels).c_str());
        for (int i = 0; i < kModels; ++i)
            setting(L"string", (L"Model" + std::to_wstring(i + 1)).c_str(),
                    files[static_cast<std::size_t>(i)].wstring().c_str());
    };
    std::vector<double> withReopen, withoutReopen, toolOpen;
    for (int i = 0; i <= kRuns; ++i) {
        setting(L"dword", L"AutoOpenFiles", L"0");
        kf::automation::Call(workspace, u"Close");
        const double plain = timed([&] { plugin.InvokeCommand(30008, u""); });
        closeView(2100);
        setting(L"dword", L"AutoOpenFiles", L"1");
        remember();
        kf::automation::Call(workspace, u"Close");
        const double reopening = timed([&] { plugin.InvokeCommand(30008, u""); });
        setting(L"dword", L"AutoOpenFiles", L"0"); // closing remembers nothing
        closeView(2100);
        kf::automation::Call(workspace, u"Close");
        const double own = timed([&] {
            for (int m = 0; m < kModels; ++m) {
                const auto file = files[static_cast<std::size_t>(m)].u16string();
                kf::automation::Call(workspace, u"AddDocument",
                                     {kf::automation::Value(file), kf::automation::Value(m)});
            }
        });
        if (i == 0)
            continue;
        withoutReopen.push_back(plain);
        withReopen.push_back(reopening);
        toolOpen.push_back(own);
    }
    const double reopen = kf::bench::Median(withReopen) - kf::bench::Median(withoutReopen);
    const double own = kf::bench::Median(toolOpen);
    targets.Report("reopening ten remembered models (the browser's opening taken off)", reopen,
                   own * kReopenRatio);
    std::printf("    the tool's own opening of the same files: %.1f ms\n", own);

    // Memory: 100 show-and-close cycles of the three panes after a warm-up.
    setting(L"dword", L"AutoOpenFiles", L"0");
    auto cycle = [&] {
        for (const auto& [command, view] : {std::pair{30008, 2100}, {30009, 2102}, {30010, 2101}}) {
            plugin.InvokeCommand(command, u"");
            Settle();
            closeView(view);
        }
        Settle();
    };
    for (int i = 0; i < 5; ++i)
        cycle();
    const double before = kf::bench::ProcessMemoryMb();
    for (int i = 0; i < 100; ++i)
        cycle();
    const double added = kf::bench::ProcessMemoryMb() - before;
    targets.ReportValue("memory 100 show-and-close cycles of the three panes add", added,
                        kMemoryTargetMb, "MB");
    plugin.Terminate();
    return targets.Misses() ? 1 : 0;
}
