// menus_bench [--plugin <module>]
// What the user waits for when the IDE starts and whenever an editor becomes active: the
// plug-in's main and repository menus described and handed over (GetMainMenu; 22 images
// under Wine), and an object-oriented diagram editor's menu set built from the tool's
// descriptions, described and handed over (8 menus, 4 toolbars). The plug-in is hosted as
// kfhost hosts it (the module in memory on Linux, the registered plug-in through COM under
// Wine); the editor set is built over the hosted tool's layout adapter and described with the
// portable description for an in-memory menu service, and under Wine also through menu handles
// for the host's own menu service. Median of 50 after a warm-up; figures
// with their targets (held under Wine, printed in memory), exit code 1 when one is missed, 2
// when the plug-in cannot be hosted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <xercesc/util/PlatformUtils.hpp>

#include "benchhost.h"
#include "handlemenus.h"
#include "kf/automation/automation.h"
#include "kf/model/ui/describinghost.h"
#include "kf/model/ui/editorsets.h"
#include "kf/pluginhost/memoryhost.h"
#include "kf/pluginhost/services.h"

namespace {

using kf::automation::ObjectRef;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 50;

double MedianMs(const std::function<void()>& run) {
    run(); // warm-up
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + kRuns / 2, samples.end());
    return samples[kRuns / 2];
}

} // namespace

int main(int argc, char** argv) {
    const auto pluginFile = kf::bench::PluginArgument(argc, argv, "menus_bench");
    if (!pluginFile)
        return 2;
    const bool wine = pluginFile->empty();

    int misses = 0;
    auto report = [&](const char* what, double ms, double target) {
        const bool met = !wine || ms <= target;
        misses += met ? 0 : 1;
        std::printf("  %-62s %8.2f ms (target <= %g under Wine) %s\n", what, ms, target,
                    wine ? (met ? "ok" : "MISSED") : "");
    };
    {
        kf::bench::BenchHost run("menus-bench", *pluginFile);
        std::string error;
        if (!run.Start("journal off\nrefresh off\n", error)) {
            std::fprintf(stderr, "menus_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = run.Plugin();
        std::printf("menus, %s\n",
                    wine ? "the registered plug-in through COM" : "the plug-in module in memory");
        report("GetMainMenu: main and repository menus described, handed over",
               MedianMs([&] { plugin.GetMainMenu(); }), 10);

        const ObjectRef application =
            kf::automation::Get(run.Platform().ToolPlugout(), u"Application").AsObject();
        kf::model::ui::AdapterLayout layout(
            kf::automation::Get(
                kf::automation::Get(application, u"ExternalClientAdapter").AsObject(),
                u"ExternalLayoutManagerAdapter")
                .AsObject());
        // The parser library of this program (under Wine the plug-in's is its own).
        xercesc::XMLPlatformUtils::Initialize();
        kf::pluginhost::Transcript quiet;
        kf::pluginhost::HostServices editorHost(quiet);
        kf::pluginhost::MemoryPluginHost memory(editorHost, [] { return ObjectRef(); });
        const auto describing = kf::model::ui::DescribingHost(memory);
        const kf::model::ui::EditorSetInput input{
            kf::model::ui::EditorKind::ObjectDiagram, {10, 1056}, 0, {}};
        std::size_t entries = 0;
        const double set = MedianMs([&] {
            const auto built = kf::model::ui::BuildEditorSet(input, layout);
            entries = built.entries.size();
            std::unique_ptr<kf::automation::HostMenuService> service;
            kf::model::ui::HandOverEditorSet(*describing, built, service);
            editorHost.FreeMenus();
        });
        std::printf("  the diagram editor's set: %zu menus and toolbars\n", entries);
        report("diagram editor's set: the tool's XML parsed, described, handed over", set, 40);
        // Under Wine the same set through menu handles: real menus and bitmaps, the host's
        // menu service over COM, every handed-over menu freed by the host after each round.
        std::string handlesError;
        if (const auto handles = kf::bench::OpenHandleMenus(handlesError)) {
            kf::automation::Status status = kf::automation::kOk;
            const double handed = MedianMs([&] {
                const auto built = kf::model::ui::BuildEditorSet(input, layout);
                std::unique_ptr<kf::automation::HostMenuService> service;
                status = kf::model::ui::HandOverEditorSet(handles->Create(), built, service);
                service.reset();
                handles->FreeHandedOver();
            });
            if (kf::automation::Failed(status)) {
                std::printf("  the set through menu handles was not handed over: 0x%08X\n",
                            static_cast<unsigned>(status));
                ++misses;
            }
            report("diagram editor's set through menu handles and the host's COM service", handed,
                   40);
        } else if (!handlesError.empty()) {
            std::fprintf(stderr, "menus_bench: %s\n", handlesError.c_str());
            ++misses;
        }
        xercesc::XMLPlatformUtils::Terminate();
        plugin.Terminate();
    }
    return misses ? 1 : 0;
}
