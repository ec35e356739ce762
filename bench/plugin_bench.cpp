// plugin_bench [--plugin <module>]
// Hosts the plug-in as kfhost does (on Linux the module in memory, under Wine the registered
// plug-in through COM) and times what the IDE asks of it most: the state of every item of a
// menu it opens, a tool command run through the plug-in, the refresh of the tool's command
// map, and the parsing of a check-model link. Each plug-in call is set beside the bare tool
// call it makes, timed in the same rounds. Prints every figure with its target; exit code 1
// when one is missed, 2 when the plug-in cannot be hosted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "benchhost.h"
#include "benchmodel.h"
#include "kf/automation/automation.h"
#include "kf/kfhost/runner.h"
#include "kf/model/location.h"

namespace {

namespace fs = std::filesystem;
using kf::automation::ObjectRef;
using kf::automation::Value;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 31;
constexpr int kToolCommands = 500; // in the tool's menus and toolbar, numbered from 50000
constexpr std::int32_t kMappedCommand = 50001;

// The tool's menu description: 500 commands over toolbar "View" and menus "&Repository" and
// "&File", the three the plug-in reads when it refreshes its command map.
std::string MenuDescription() {
    std::string xml = "<Layout>";
    const char* parts[][2] = {
        {"ToolBar", "View"}, {"Popup", "&amp;Repository"}, {"Popup", "&amp;File"}};
    int number = 50000;
    for (int part = 0; part < 3; ++part) {
        xml += std::string("<") + parts[part][0] + " Caption=\"" + parts[part][1] + "\">";
        const int count = part == 0 ? 100 : 200;
        for (int i = 0; i < count; ++i, ++number)
            xml += "<Command Caption=\"Command " + std::to_string(number) + "\" StaticID=\"" +
                   std::to_string(number) + ":Cmd" + std::to_string(number) + "\" DynamicID=\"Cmd" +
                   std::to_string(number) + "\" Enabled=\"1\"/>";
        xml += std::string("</") + parts[part][0] + ">";
    }
    return xml + "</Layout>";
}

// Nanoseconds per call of each variant: the median over rounds of the mean of `calls` calls,
// the variants alternating within each round so that drift of the machine hits them alike.
std::vector<double> Time(const std::vector<std::function<void()>>& variants, int calls) {
    std::vector<std::vector<double>> samples(variants.size());
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const auto start = Clock::now();
            for (int i = 0; i < calls; ++i)
                variants[v]();
            const std::chrono::duration<double, std::nano> took = Clock::now() - start;
            samples[v].push_back(took.count() / calls);
        }
    std::vector<double> medians;
    for (auto& s : samples) {
        std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
        medians.push_back(s[s.size() / 2]);
    }
    return medians;
}

int misses = 0;

void Report(const char* what, double value, const char* unit, double target) {
    const bool met = value <= target;
    misses += met ? 0 : 1;
    std::printf("  %-58s %10.2f %-3s (target <= %g) %s\n", what, value, unit, target,
                met ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const auto pluginFile = kf::bench::PluginArgument(argc, argv, "plugin_bench");
    if (!pluginFile)
        return 2;
    const bool inMemory = !pluginFile->empty();

    int status = 0;
    {
        kf::bench::BenchHost run("plugin-bench", *pluginFile);
        const fs::path work = run.Folder();
        std::ofstream(work / "menus.xml", std::ios::binary) << MenuDescription();
        // A diagram is active, so that a tool command on a context menu is enabled.
        kf::bench::ModelShape model;
        model.language = false;
        model.diagram = "ClassDiagram_1";
        model.packages = 0;
        kf::bench::WriteModel(work / "bench.oom", model);
        // The tool's journal off and its fixture read once: a benchmark measures the plug-in,
        // not the stand-in's recording and watching.
        std::string error;
        if (!run.Start("journal off\nrefresh off\nmenus " + (work / "menus.xml").string() +
                           "\nactive-diagram " + (work / "bench.oom").string() + "\n",
                       error)) {
            std::fprintf(stderr, "plugin_bench: %s\n", error.c_str());
            return 2;
        }
        auto& plugin = run.Plugin();
        if (plugin.Call(u"RebuildCommands", {}) != 0) {
            std::fprintf(stderr, "plugin_bench: the plug-in does not refresh its commands\n");
            return 2;
        }
        const ObjectRef application =
            kf::automation::Get(run.Platform().ToolPlugout(), u"Application").AsObject();
        const ObjectRef layout =
            kf::automation::Get(
                kf::automation::Get(application, u"ExternalClientAdapter").AsObject(),
                u"ExternalLayoutManagerAdapter")
                .AsObject();
        const std::u16string targetMenu = kf::kfhost::MenuId(u"target");
        std::uint8_t state = 0xFF;
        if (plugin.QueryCommandState(targetMenu, kMappedCommand, state) != 0 || state != 0 ||
            !layout) {
            std::fprintf(stderr, "plugin_bench: command %d is not mapped and enabled (state %d)\n",
                         kMappedCommand, state);
            return 2;
        }

        std::printf("plug-in service, %s\n", !inMemory ? "the registered plug-in through COM"
                                                       : "the plug-in module in memory");
        const std::u16string dynamicId = u"Cmd" + std::u16string(u"50001");
        auto t = Time({[&] { plugin.QueryCommandState(targetMenu, kMappedCommand, state); },
                       [&] { kf::automation::Get(application, u"ActiveDiagram"); },
                       [&] { plugin.InvokeCommand(kMappedCommand, u""); },
                       [&] { kf::automation::Call(layout, u"DoCommand", {Value(dynamicId)}); }},
                      200);
        std::printf("  state of a mapped tool command, context menu: %.2f us; bare ActiveDiagram "
                    "get: %.2f us\n",
                    t[0] / 1000, t[1] / 1000);
        std::printf("  mapped tool command run: %.2f us; bare DoCommand: %.2f us\n", t[2] / 1000,
                    t[3] / 1000);
        Report("QueryCommandState / bare ActiveDiagram get", t[0] / t[1], "x", 2.0);
        Report("InvokeCommand / bare DoCommand", t[2] / t[3], "x", 2.0);
        Report("QueryCommandState per call", t[0] / 1000, "us", 30);
        Report("InvokeCommand per call", t[2] / 1000, "us", 30);

        const auto rebuild = Time({[&] { plugin.Call(u"RebuildCommands", {}); }}, 1);
        Report("RebuildCommands over 500 tool commands", rebuild[0] / 1e6, "ms", 10);

        // A check-model finding's link as the result list hands it back.
        const std::u16string link = kf::model::PluginLinkLocation(
            30007,
            u"C:\\Users\\developer\\Documents\\Kestrelforge\\Projects\\Order Entry\\Models\\"
            u"OrderEntry Application Object Oriented Model (2026 revision).oom",
            u"order_entry_business_objects_and_their_windows",
            u"n_cst_order_entry_customer_account_maintenance");
        std::size_t keys = 0;
        const auto parse = Time({[&] { keys = kf::model::ParseLocation(link).size(); }}, 2000);
        std::printf("  a %zu-character check-model link, %zu keys\n", link.size(), keys);
        // In memory: what the IDE's own process pays (Wine's heap adds its cost on top).
        if (inMemory)
            Report("ParseLocation of the link", parse[0] / 1000, "us", 2);
        else
            std::printf("  %-58s %10.2f us\n", "ParseLocation of the link", parse[0] / 1000);

        plugin.Terminate();
        status = misses ? 1 : 0;
    }
    return status;
}
