// The model check as the user waits for it: a model of 2,000 classes in 200 packages (every
// kind, some faults in each package) read by the in-memory tool with its journal off, checked
// whole over the in-memory host. Median of 5 runs; prints the figure with its target and
// exits with 1 when it is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchmodel.h"
#include "kf/automation/automation.h"
#include "kf/draftora/fixture.h"
#include "kf/draftora/tool.h"
#include "kf/model/check/check.h"
#include "kf/model/selection/kinds.h"
#include "kf/pluginhost/memoryhost.h"
#include "kf/support/utf16.h"

namespace {

using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::automation::Value;
using kf::model::selection::SelectionTree;

constexpr int kPackages = 200;
// The last two class indices of each package, 8 and 9, are the deliberate faults, so this count
// also decides which classes fail.
constexpr int kClassesPerPackage = 10;
constexpr double kTargetSeconds = 0.1;

// What a class of the kind needs to pass.
kf::bench::ModelClass PassingClass(const std::string& code, const std::string& stereotype) {
    kf::bench::ModelClass cls{code, code, stereotype, {}, {}};
    // These stereotypes get a forward header on the class line; every other class line stays as
    // Generated=true.
    if (stereotype == "menu" || stereotype == "gridSheet" || stereotype == "query" ||
        stereotype == "pipeline" || stereotype == "project")
        cls.more = " Header=\"forward\"";
    if (stereotype == "application")
        cls.members.push_back("attribute Name=\"appname\" InitialValue=\"\\\"" + code + "\\\"\"");
    if (stereotype == "function")
        cls.members.push_back("operation Name=\"" + code + "\"");
    if (stereotype == "gridSheet")
        cls.members.push_back("ext name=\"definition\" value=\"release 10;\\r\\ntable(" + code +
                              ")\"");
    return cls;
}

// Each package: eight classes of the kinds in turn (all eleven over every two packages), then
// three faults: a function with two operations, a binary class and an illegal code.
kf::bench::ModelShape Model() {
    kf::bench::ModelShape shape;
    shape.code = "bench";
    // An empty string gives a model diagram without a name, and diagramShowsPackages adds one
    // symbol per package to it.
    shape.diagram = "";
    shape.diagramShowsPackages = true;
    shape.packages = kPackages;
    shape.classesPerPackage = kClassesPerPackage;
    shape.package = [](int p) {
        const std::string n = std::to_string(p);
        // Each package gets an unnamed diagram that shows its ten classes; TreeOf reads these
        // symbols back as the tree's class items.
        return kf::bench::ModelPackage{"P" + n, "p" + n, {}, ""};
    };
    shape.cls = [](int p, int c) {
        const auto kinds = kf::model::selection::Kinds();
        const std::string code = "c_" + std::to_string(p) + "_" + std::to_string(c);
        std::string stereotype;
        if (c < kClassesPerPackage - 2) {
            // p*8+c numbers the kind-taking classes consecutively across packages: package 1,
            // class 0 continues at 8, where package 0 stopped at 7.
            const auto& kind = kinds[static_cast<std::size_t>(p * 8 + c) % kinds.size()];
            stereotype = kf::support::Utf16ToUtf8(kind.name);
        } else {
            // Class 8 is a function and class 9 is a binary class.
            stereotype = c == kClassesPerPackage - 2 ? "function" : "binary";
        }
        // Class 0's code (and so its name) gets an '@', which is the illegal code fault.
        auto cls = PassingClass(c == 0 ? code + "@" : code, stereotype);
        // The function already has an operation named after its code, so this second one is the
        // two-operations fault; with the '@' code and the binary class, that makes three faults
        // per package, 600 in all.
        if (c == kClassesPerPackage - 2)
            cls.members.push_back("operation Name=\"extra\"");
        return cls;
    };
    return shape;
}

ObjectRef Item(const ObjectRef& collection, std::int32_t i) {
    return Call(collection, u"Item", {Value(i)}).AsObject();
}

// The generation tree as the dialog fills it, the root checked.
SelectionTree TreeOf(const ObjectRef& model) {
    SelectionTree tree;
    // The root stands for the whole model, labelled with its file name.
    tree.AddRoot(Get(model, u"FileName").AsString(), kf::model::selection::kModelImage, model);
    const auto packages = Get(model, u"Packages").AsObject();
    for (std::int32_t p = 0; p < Get(packages, u"Count").AsInt(); ++p) {
        const auto package = Item(packages, p);
        const auto item = tree.Add(SelectionTree::kRoot, Get(package, u"Name").AsString(),
                                   kf::model::selection::kPackageImage, package);
        // Classes enter the tree through the package's default diagram, one item per symbol by its
        // Code.
        const auto symbols = Get(Get(package, u"DefaultDiagram").AsObject(), u"Symbols").AsObject();
        for (std::int32_t s = 0; s < Get(symbols, u"Count").AsInt(); ++s) {
            const auto symbol = Item(symbols, s);
            tree.Add(item, Get(symbol, u"Code").AsString(), 2, symbol);
        }
    }
    // Checking the root with its descendants selects every package and class, so the whole model
    // is checked.
    tree.CheckWithDescendants(SelectionTree::kRoot, true);
    return tree;
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "kf-check-bench";
    fs::create_directories(folder);
    const fs::path file = folder / "bench.oom";
    kf::bench::WriteModel(file, Model());

    int status = 0;
    try {
        kf::draftora::Tool tool;
        tool.ApplyFixture(kf::draftora::ParseFixture("journal off\nrefresh off\n", "bench"));
        // The model is opened once and shared by every timed run; if the path cannot be converted,
        // value() throws and the catch below reports it.
        const ObjectRef model = tool.OpenModel(kf::support::Utf8ToUtf16(file.string()).value());
        const SelectionTree tree = TreeOf(model);

        std::vector<double> seconds;
        std::size_t findings = 0;
        for (int run = 0; run < 5; ++run) {
            // A fresh transcript and host for each run make the findings count that run's AddItem
            // lines only.
            kf::pluginhost::Transcript transcript;
            kf::pluginhost::HostServices services(transcript);
            kf::pluginhost::MemoryPluginHost host(services, nullptr);
            const auto start = std::chrono::steady_clock::now();
            const bool passed = kf::model::check::CheckModel(host, model, tree, true);
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            findings = static_cast<std::size_t>(
                std::count_if(transcript.Lines().begin(), transcript.Lines().end(),
                              [](const std::string& l) { return l.find("AddItem") != l.npos; }));
            // The check must fail and report exactly three findings per package; a wrong count
            // sets status 1 but the remaining runs are still timed.
            if (passed || findings != 3u * kPackages) {
                std::fprintf(stderr, "check_bench: %zu findings, expected %d\n", findings,
                             3 * kPackages);
                status = 1;
            }
        }
        std::sort(seconds.begin(), seconds.end());
        // With 5 runs, the median is the third time after sorting.
        const double median = seconds[seconds.size() / 2];
        const bool met = median <= kTargetSeconds;
        std::printf("model check, in memory: %d classes in %d packages, %zu findings\n",
                    kPackages * kClassesPerPackage, kPackages, findings);
        std::printf("  %-58s %10.3f s   (target <= %g) %s\n",
                    "check of the whole model (median of 5)", median, kTargetSeconds,
                    met ? "met" : "MISSED");
        if (!met)
            status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "check_bench: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(folder);
    return status;
}
