// reverse_bench (Wine): how long the user waits around reverse engineering, hosting the
// registered plug-in through COM as kfhost does, over a target of 20 libraries of 100
// entries, with the tool's journal off: command 30003 to the dialog ready; OK to the command's
// return into a new model; mode 4 ("Replace selected Classes") of one library of 100 entries
// (a second target lists that library alone and links the model); with AutoSync on, the
// notification of one saved object; and Find in Class Diagram on one object. Medians of 5
// after one warm-up with their targets, and the private bytes the large reverse adds and 200
// notifications after a warm-up add. Exit code 1 on a miss, 2 when a run does not do its
// work. Run by scripts/bench with a display and its windows unmanaged (see cmake/wine-run).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchhost.h"
#include "benchtarget.h"
#include "dialogtimer.h"
#include "figures.h"
#include "kf/automation/automation.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr UINT kGiveUpMs = 60000;
constexpr wchar_t kSettingsKey[] = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Draftora 10";

void SetAutoSync(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"AutoSync", REG_DWORD, &value, sizeof(value));
}

std::u16string Text(const fs::path& p) {
    return p.u16string();
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("reverse-bench", {});
        const auto libraries = kf::bench::WriteTarget(host.Folder(), "big", {});
        const fs::path target = host.Folder() / "big.kft";
        const fs::path model = host.Folder() / "big.oom";
        // A target of the fourth library alone, linked to the same model.
        const fs::path one = host.Folder() / "one.kft";
        std::string modelText = model.string();
        std::string escaped;
        for (char c : modelText)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::ofstream(one, std::ios::binary)
            << "Save Format v3.0(19990112)\r\nappname \"one\";\r\napplib \"lib3.kfl\";\r\n"
            << "liblist \"lib3.kfl\";\r\ntype \"kf\";\r\nattribute \"oompath\" \"" << escaped
            << "\";\r\n";
        std::string error;
        if (!host.Start("journal off\nrefresh off\n", error)) {
            std::fprintf(stderr, "reverse_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        kf::bench::DialogTimer timer(kGiveUpMs);
        kf::bench::Targets targets;
        std::printf("reverse engineering under Wine, 20 libraries of 100 entries, median of %d "
                    "after one warm-up (memory: %.1f MB at the start)\n",
                    kRuns, kf::bench::ProcessMemoryMb());
        const std::u16string whole = u"kft://?path=" + Text(target);

        const double ready = kf::bench::MedianOf(kRuns, 1, [&](int) {
            const auto m = timer.Time([&] { plugin.InvokeCommand(30003, whole); },
                                      [](HWND) { return IDCANCEL; });
            return m.dialog ? kf::bench::Milliseconds(m.ready - m.start) : -1.0;
        });
        const double before = kf::bench::ProcessMemoryMb();
        const double created = kf::bench::MedianOf(kRuns, 1, [&](int) {
            std::error_code ignored;
            fs::remove(model, ignored);
            std::int32_t result = -1;
            const auto m = timer.Time([&] { result = plugin.InvokeCommand(30003, whole); },
                                      [](HWND) { return IDOK; });
            if (!m.dialog || result != 0 || !fs::exists(model))
                return -1.0;
            return kf::bench::Milliseconds(m.end - m.ready);
        });
        const double reverseMb = kf::bench::ProcessMemoryMb() - before;
        const double mode4 = kf::bench::MedianOf(kRuns, 1, [&](int) {
            std::int32_t result = -1;
            const auto m = timer.Time(
                [&] { result = plugin.InvokeCommand(30003, u"kft://?path=" + Text(one)); },
                [](HWND dialog) {
                    // "Replace selected Classes", the fourth mode of an existing model.
                    SendMessageW(GetDlgItem(dialog, 20015), CB_SETCURSEL, 3, 0);
                    return IDOK;
                });
            return m.dialog && result == 0 ? kf::bench::Milliseconds(m.end - m.ready) : -1.0;
        });

        SetAutoSync(1);
        const std::u16string saved = u"kfl://?path=" + Text(libraries[7]) + u"&target=" +
                                     Text(target) + u"&entry=n_7_50.sru&type=sru";
        auto notify = [&] {
            const auto start = std::chrono::steady_clock::now();
            if (plugin.Notify(0, saved) != 0)
                return -1.0;
            return kf::bench::Milliseconds(std::chrono::steady_clock::now() - start);
        };
        const double notified = kf::bench::MedianOf(kRuns, 1, [&](int) { return notify(); });
        for (int i = 0; i < 20; ++i)
            notify();
        const double warm = kf::bench::ProcessMemoryMb();
        for (int i = 0; i < 200; ++i)
            notify();
        const double notifyMb = kf::bench::ProcessMemoryMb() - warm;
        SetAutoSync(0);

        const std::u16string object = u"kfo://?path=" + Text(libraries[7]) + u"&target=" +
                                      Text(target) + u"&object=n_7_99.sru";
        // The tool's selection shows the class was centred (a miss only shows 40408).
        const kf::automation::ObjectRef application =
            kf::automation::Get(host.Platform().ToolPlugout(), u"Application").AsObject();
        const double found = kf::bench::MedianOf(kRuns, 1, [&](int) {
            const auto start = std::chrono::steady_clock::now();
            if (plugin.InvokeCommand(30007, object) != 0)
                return -1.0;
            const double ms = kf::bench::Milliseconds(std::chrono::steady_clock::now() - start);
            const auto selection = kf::automation::Get(application, u"ActiveSelection").AsObject();
            return kf::automation::Get(selection, u"Count").AsInt() == 1 ? ms : -1.0;
        });

        if (ready < 0 || created < 0 || mode4 < 0 || notified < 0 || found < 0) {
            std::fprintf(stderr, "reverse_bench: a run did not do its work\n");
            status = 2;
        } else {
            targets.Report("30003 to the dialog ready", ready, 1000);
            targets.Report("OK to the return, a new model of 2,000 classes", created, 3000);
            targets.Report("mode 4 of one library of 100 entries", mode4, 1000);
            targets.Report("Notify kind 0 (AutoSync on)", notified, 100);
            targets.Report("Find in Class Diagram", found, 100);
            targets.ReportValue("private bytes the 2,000-entry reverse adds", reverseMb, 64, "MB");
            targets.ReportValue("private bytes 200 notifications add", notifyMb, 1, "MB");
            status = targets.Misses() ? 1 : 0;
        }
        plugin.Terminate();
    }
    return status;
}
