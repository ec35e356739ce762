// testcodegen_bench: how long the user waits for a test code generation under Wine. Hosts the
// registered plug-in through COM as kfhost does, over a library of 500 classes whose model
// has the same 500 classes (every other one changed), runs command 30014, types the three
// fields into the dialog when it is ready for input and presses OK; timed from OK to the
// command's return (export, the model's sources, the comparison and the log). Median of 5
// after one warm-up; prints the figure with its target; exit code 1 when it is missed, 2
// when the plug-in cannot be hosted or the run writes no complete log. Run by scripts/bench
// with a display and its windows unmanaged (see cmake/wine-run).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchhost.h"
#include "benchmodel.h"
#include "dialogtimer.h"
#include "figures.h"
#include "kf/support/quoting.h"

namespace {

namespace fs = std::filesystem;
using kf::support::Quote;

constexpr int kRuns = 5;
constexpr int kClasses = 500;
constexpr double kTargetMs = 1500;
constexpr UINT kGiveUpMs = 30000;

// The dialog's fields, typed when it is ready.
std::wstring exported, generated, logFile;

std::string Source(int i, bool changed) {
    return "global type w_" + std::to_string(i) +
           " from window\r\n  integer width = " + std::to_string(changed ? 2 : 1) +
           "\r\n  string title = \"Bench\"\r\n"
           "  event open ( )\r\n  f ( a , b )\r\nend type\r\n";
}

void WriteFiles(const fs::path& work, const std::string& library, const std::string& model) {
    std::ofstream(work / "bench.kft", std::ios::binary)
        << "Save Format v3.0(19990112)\r\nappname \"bench\";\r\ntype \"kf\";\r\n"
        << "attribute \"oompath\" " << Quote(model) << ";\r\n";
    std::ofstream kfl(work / "bench.kfl", std::ios::binary);
    kfl << "kf-library 1\r\n";
    for (int i = 0; i < kClasses; ++i)
        kfl << "entry \"w_" << i << ".srw\" \"window\" " << Quote(Source(i, false)) << "\r\n";
    kf::bench::ModelShape shape;
    shape.diagram = "D";
    shape.packages = 1;
    shape.classesPerPackage = kClasses;
    shape.package = [&](int) {
        return kf::bench::ModelPackage{
            "Main", "main", {"ext name=\"LibraryPath\" value=" + Quote(library)}, "D"};
    };
    shape.cls = [](int, int i) {
        std::string source = Source(i, i % 2 == 1);
        source.erase(source.size() - 2); // the template's text ends without a line break
        return kf::bench::ModelClass{"W " + std::to_string(i),
                                     "w_" + std::to_string(i),
                                     "window",
                                     {},
                                     {"ext name=\"definition\" value=" + Quote(source)}};
    };
    kf::bench::WriteModel(work / "bench.oom", shape);
}

} // namespace

int main() {
    int status = 0;
    {
        kf::bench::BenchHost host("testcodegen-bench", {});
        const fs::path work = host.Folder();
        const std::string library = (work / "bench.kfl").string();
        const std::string model = (work / "bench.oom").string();
        const std::string target = (work / "bench.kft").string();
        WriteFiles(work, library, model);
        exported = (work / "orig").wstring();
        generated = (work / "gen").wstring();
        logFile = (work / "bench.log").wstring();
        std::string error;
        if (!host.Start("journal off\nrefresh off\n", error)) {
            std::fprintf(stderr, "testcodegen_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = host.Plugin();
        const std::u16string location = u"kfl://?path=" +
                                        std::u16string(library.begin(), library.end()) +
                                        u"&target=" + std::u16string(target.begin(), target.end());
        // The dialog's fields are typed as soon as it is ready, and OK pressed.
        const auto typeFields = [&](HWND dialog) {
            SetDlgItemTextW(dialog, 20018, exported.c_str());
            SetDlgItemTextW(dialog, 20019, generated.c_str());
            SetDlgItemTextW(dialog, 20020, logFile.c_str());
            return IDOK;
        };
        std::vector<double> times;
        {
            kf::bench::DialogTimer timer(kGiveUpMs);
            for (int i = 0; i <= kRuns && status == 0; ++i) {
                fs::remove(work / "bench.log");
                std::int32_t result = 0;
                const auto moments =
                    timer.Time([&] { result = plugin.InvokeCommand(30014, location); }, typeFields);
                std::error_code ec;
                // Each class a line: name, " - Different" for every other one, CR LF, in UTF-16.
                const auto size = fs::file_size(work / "bench.log", ec);
                if (result != 0 || !moments.dialog || ec || size < kClasses * 2 * 10) {
                    std::fprintf(stderr, "testcodegen_bench: no complete log (0x%08x)\n",
                                 static_cast<unsigned>(result));
                    status = 2;
                } else if (i > 0) {
                    times.push_back(kf::bench::Milliseconds(moments.end - moments.ready));
                }
            }
        }
        plugin.Terminate();
        if (status == 0) {
            std::printf("test code generation under Wine, %d classes, median of %d after one "
                        "warm-up\n",
                        kClasses, kRuns);
            kf::bench::Targets targets;
            targets.Report("OK to the log written", kf::bench::Median(times), kTargetMs);
            status = targets.Misses() ? 1 : 0;
        }
    }
    return status;
}
