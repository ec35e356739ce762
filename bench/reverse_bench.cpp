// reverse_bench
// What the user waits for around reverse engineering, in memory (the core called directly, as
// the dialog's OK and the IDE's notifications call it): the reverse of a target of 20
// libraries and 2,000 entries into a new model, mode 4 ("Replace selected Classes") of one
// library of 100 entries, the synchronisation of one saved object, and finding an object's
// class in its diagram. The tool's stand-in reads the libraries and writes the model, the
// IDE's stand-in reads the target; the tool's journal is off. Medians of 5 with their targets,
// and the memory the large reverse and 200 synchronisations add; exit code 1 on a miss.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "benchtarget.h"
#include "figures.h"
#include "kf/automation/automation.h"
#include "kf/draftora/tool.h"
#include "kf/model/navigation.h"
#include "kf/model/reverse/reverse.h"
#include "kf/model/selection/descriptions.h"
#include "kf/pluginhost/memoryhost.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;
using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::automation::Value;

constexpr int kRuns = 5;

std::u16string U16(const fs::path& p) {
    return p.u16string();
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("kf_reverse_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto libraries = kf::bench::WriteTarget(dir, "big", {});
    const std::u16string target = U16(dir / "big.kft");
    const fs::path modelFile = dir / "big.oom";

    kf::draftora::Tool tool;
    tool.ApplyFixture(kf::draftora::ParseFixture("journal off\nrefresh off\n", "bench"));
    kf::pluginhost::Transcript transcript;
    kf::pluginhost::HostServices services(transcript);
    kf::pluginhost::MemoryPluginHost host(services, nullptr);
    kf::bench::Targets targets;
    std::printf("reverse engineering (memory), 20 libraries of 100 entries\n");

    // The whole target into a new model, as the dialog's OK hands it over.
    std::u16string whole = u"<KFTarget path='" + target + u"'>";
    for (const auto& l : libraries)
        whole += u"<KFLibrary path='" + U16(l) + u"'/>";
    whole += u"</KFTarget>";
    kf::model::reverse::ReverseRequest request{target, U16(modelFile), whole,
                                               kf::model::reverse::kModeNewModel};
    auto closeModel = [&] {
        if (auto open = tool.FindModel(U16(modelFile)))
            tool.CloseModel(open);
        fs::remove(modelFile);
    };
    const double residentBefore = kf::bench::ProcessMemoryMb();
    const double newModel = kf::bench::MedianMs(kRuns, 0, closeModel, [&] {
        return kf::model::reverse::RunReverse(host, tool.Application(), request) ==
               kf::automation::kOk;
    });
    targets.Report("OK to the new model saved (2,000 entries)", newModel, 1000);
    targets.ReportValue("memory the 2,000-entry reverse adds",
                        kf::bench::ProcessMemoryMb() - residentBefore, 64, "MB");

    // Mode 4 of one library of 100 entries in the model just saved.
    request.mode = kf::model::reverse::kModeReplaceClasses;
    request.description = u"<KFTarget path='" + target + u"'><KFLibrary path='" +
                          U16(libraries[3]) + u"'/></KFTarget>";
    const double mode4 = kf::bench::MedianMs(
        kRuns, 0, [] {},
        [&] {
            return kf::model::reverse::RunReverse(host, tool.Application(), request) ==
                   kf::automation::kOk;
        });
    targets.Report("mode 4 of one library of 100 entries", mode4, 300);

    // One saved object synchronised: its class removed and read again.
    const ObjectRef model = tool.FindModel(U16(modelFile));
    Call(model, u"SetExtendedAttribute", {Value(u"TargetPath"), Value(target)});
    const std::u16string library = U16(libraries[7]);
    const std::u16string single = kf::model::selection::SingleObjectDescription(
        target, library, u"n_7_50.sru", u"userObject");
    auto synchronise = [&] {
        kf::model::reverse::RemoveObjectClass(tool.Application(), target, library, u"n_7_50.sru");
        return Call(model, u"KestrelforgeReverse", {Value(single)}).AsBool();
    };
    targets.Report("a saved object synchronised",
                   kf::bench::MedianMs(
                       kRuns, 0, [] {}, synchronise),
                   20);
    for (int i = 0; i < 20; ++i)
        synchronise();
    const double warm = kf::bench::ProcessMemoryMb();
    for (int i = 0; i < 200; ++i)
        synchronise();
    targets.ReportValue("memory 200 synchronisations add", kf::bench::ProcessMemoryMb() - warm, 1,
                        "MB");

    // An object's class found in its package's diagram.
    const double find = kf::bench::MedianMs(
        kRuns, 0, [] {},
        [&] {
            transcript = {};
            return kf::model::FindInDiagram(host, tool.Application(), U16(modelFile), library,
                                            u"n_7_99.sru") != nullptr;
        });
    targets.Report("an object's class found in its diagram", find, 20);

    fs::remove_all(dir);
    return targets.Misses() ? 1 : 0;
}
