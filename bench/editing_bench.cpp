// editing_bench
// What the user waits for while drawing, in memory (the core called directly, as the dialogs'
// OK and the modelling view call it, without the dialogs): a new model built, saved and shown;
// the jump from a selected class to its painter and to its place in the workspace, in a target
// of 50 libraries of 200 entries; a window class's defaults; a rename. Medians of 20 after a
// warm-up, each against a tenth of the figure the user meets under Wine with the dialogs; then
// the memory 50 New Model dialogs ended with Cancel and 1,000 rounds of lookup, defaults and
// rename on a class then removed add. Exit code 1 on a miss.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchtarget.h"
#include "figures.h"
#include "kf/automation/automation.h"
#include "kf/automation/toolcontract.h"
#include "kf/draftora/node.h"
#include "kf/draftora/tool.h"
#include "kf/model/editing/editing.h"
#include "kf/model/filesystem.h"
#include "kf/model/scriptobject.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/newmodeldialog.h"
#include "kf/pluginhost/memoryhost.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;
using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::automation::Value;

constexpr int kRuns = 20;

ObjectRef NewClass(const ObjectRef& package, const std::u16string& code,
                   const std::u16string& kind) {
    const ObjectRef cls = Call(package, u"CreateObject",
                               {Value(kf::automation::kClassClass), Value(u""),
                                Value(std::int32_t(-1)), Value(std::int32_t(1))})
                              .AsObject();
    kf::automation::Put(cls, u"Name", Value(code));
    kf::automation::Put(cls, u"Code", Value(code));
    kf::automation::Put(cls, u"Stereotype", Value(kind));
    return cls;
}

void RemoveClass(const ObjectRef& package, const ObjectRef& cls) {
    Call(Get(package, u"Classes").AsObject(), u"Remove", {Value(cls)});
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("kf_editing_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto libraries = kf::bench::WriteTarget(dir, "big", {50, 200});
    const std::u16string target = (dir / "big.kft").u16string();

    kf::draftora::Tool tool;
    tool.ApplyFixture(kf::draftora::ParseFixture("journal off\nrefresh off\n", "bench"));
    kf::pluginhost::Transcript transcript;
    kf::pluginhost::HostServices services(transcript);
    kf::pluginhost::MemoryPluginHost host(services, nullptr);
    const ObjectRef application = tool.Application();
    kf::bench::Targets targets;
    std::printf("editing (memory), a target of 50 libraries of 200 entries\n");

    // A new model built, saved and its package diagram opened, as OK hands it over.
    const fs::path newFile = dir / "new.oom";
    const kf::model::editing::NewModelNames names{u"order_app", u"orders", u"Order Entry",
                                                  newFile.u16string()};
    auto dropNewModel = [&] {
        if (auto open = tool.FindModel(newFile.u16string()))
            tool.CloseModel(open);
        fs::remove(newFile);
    };
    targets.Report(
        "OK to the package diagram opened",
        kf::bench::MedianMs(
            kRuns, 1, dropNewModel,
            [&] { return kf::model::editing::BuildNewModel(application, names) != nullptr; }),
        30);

    // The class of the last entry of the last library, selected in a model linked to both.
    const ObjectRef model = kf::model::editing::BuildNewModel(
        application, {u"app", u"lib49", u"Big", (dir / "big.oom").u16string()});
    Call(model, u"SetExtendedAttribute", {Value(u"TargetPath"), Value(target)});
    const ObjectRef package =
        Get(Get(model, u"Packages").AsObject(), u"Item", {Value(std::int32_t(0))}).AsObject();
    Call(package, u"SetExtendedAttribute",
         {Value(u"LibraryPath"), Value(libraries.back().u16string())});
    const ObjectRef selected = NewClass(package, u"n_49_199", u"userObject");
    auto select = [&](const ObjectRef& cls) {
        tool.Application()->selection = {std::dynamic_pointer_cast<kf::draftora::Node>(cls)};
    };
    select(selected);
    auto quiet = [&] { transcript = {}; };
    // The lookup must find the entry, or the figures time a miss.
    kf::model::OpenSelectedPainter(host, application, true);
    const std::vector<std::string>& lines = transcript.Lines();
    if (lines.empty() || lines.back().find("OpenLocation") == std::string::npos) {
        std::printf("  the selected class's entry was not found: %s\n",
                    lines.empty() ? "nothing happened" : lines.back().c_str());
        return 1;
    }
    targets.Report("open painter (entry 10,000 of 10,000)",
                   kf::bench::MedianMs(kRuns, 1, quiet,
                                       [&] {
                                           kf::model::OpenSelectedPainter(host, application, true);
                                           return true;
                                       }),
                   10);
    targets.Report("find in workspace (entry 10,000 of 10,000)",
                   kf::bench::MedianMs(kRuns, 1, quiet,
                                       [&] {
                                           kf::model::FindSelectedInWorkspace(host, application);
                                           return true;
                                       }),
                   10);

    // A window class's eleven attributes, and a rename of it.
    ObjectRef window;
    targets.Report("window defaults",
                   kf::bench::MedianMs(
                       kRuns, 1, [&] { window = NewClass(package, u"w_main", u"window"); },
                       [&] {
                           kf::model::editing::AddDefaultMembers(window, u"window");
                           return true;
                       }),
                   2);
    int renamed = 0;
    targets.Report("rename from its OK",
                   kf::bench::MedianMs(
                       kRuns, 1, [] {},
                       [&] {
                           return kf::model::editing::Rename(
                               window, u"w main " + std::u16string(1, u'a' + (++renamed % 2)));
                       }),
                   2);

    // Memory: New Model dialogs ended with Cancel, then rounds on a class then removed.
    auto dialogs = [&] {
        kf::model::ui::NewModelDialog dialog(host, kf::model::RealFileSystem());
        dialog.Initialize();
        dialog.Type(kf::model::ui::kAppNameEdit, u"sales");
        dialog.Leave(kf::model::ui::kAppNameEdit);
        dialog.Cancel();
    };
    for (int i = 0; i < 5; ++i)
        dialogs();
    double before = kf::bench::ProcessMemoryMb();
    for (int i = 0; i < 50; ++i)
        dialogs();
    targets.ReportValue("memory 50 New Model round trips add",
                        kf::bench::ProcessMemoryMb() - before, 1, "MB");

    auto round = [&] {
        const ObjectRef cls = NewClass(package, u"f_tax", u"function");
        select(cls);
        kf::model::OpenSelectedPainter(host, application, false);
        kf::model::editing::AddDefaultMembers(cls, u"function");
        kf::model::editing::Rename(cls, u"f levy");
        RemoveClass(package, cls);
        quiet();
    };
    for (int i = 0; i < 50; ++i)
        round();
    before = kf::bench::ProcessMemoryMb();
    for (int i = 0; i < 1000; ++i)
        round();
    targets.ReportValue("memory 1,000 lookup, defaults and rename rounds add",
                        kf::bench::ProcessMemoryMb() - before, 1, "MB");

    tool.Application()->selection.clear();
    fs::remove_all(dir);
    return targets.Misses() ? 1 : 0;
}
