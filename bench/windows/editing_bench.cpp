// editing_bench (Wine): the entry points the modelling view calls while the user draws, in
// process against draftora.dll through COM (registered, created by class), with the IDE's
// target read by the host framework's core: open painter and find in workspace on the last
// entry of a target of 50 libraries of 200 entries, a window class's defaults, and a rename.
// Medians of 20 after one warm-up with their targets, and the private bytes 1,000 rounds of
// lookup, defaults and rename on a class then removed add after a warm-up. Exit code 1 on a
// miss, 2 when the tool cannot be had or a lookup finds nothing.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "benchtarget.h"
#include "figures.h"
#include "kf/automation/automation.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/editing/editing.h"
#include "kf/model/scriptobject.h"
#include "kf/pluginhost/memoryhost.h"
#include "processmemory.h"

namespace {

namespace fs = std::filesystem;
using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::automation::Value;

constexpr int kRuns = 20;

// Creates the tool's plug-out in process from the kPlugoutClsid text, widened for CLSIDFromString;
// null when the text does not parse or the class cannot be created.
ObjectRef Plugout() {
    CLSID plugout{};
    const std::wstring clsid(kf::automation::kPlugoutClsid.begin(),
                             kf::automation::kPlugoutClsid.end());
    IDispatch* dispatch = nullptr;
    if (FAILED(CLSIDFromString(clsid.c_str(), &plugout)) ||
        FAILED(CoCreateInstance(plugout, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    ObjectRef object = kf::automation::FromDispatch(dispatch);
    // Drops the reference CoCreateInstance handed out; the returned ObjectRef is what callers use
    // from here on.
    dispatch->Release();
    return object;
}

// Makes a class in package through CreateObject with the class kind and the fixed arguments shown,
// then sets code as both Name and Code and kind as its Stereotype.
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

} // namespace

int main() {
    // COM must be initialised on this thread before Plugout's CoCreateInstance; the block below
    // ends before CoUninitialize, so every ObjectRef in it is gone by then.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    {
        const fs::path dir = fs::temp_directory_path() / "kf-editing-bench";
        // Starts from an empty folder so that files from an earlier run do not end up in the new
        // target.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto libraries = kf::bench::WriteTarget(dir, "big", {50, 200});
        const std::u16string target = (dir / "big.kft").u16string();
        // The tool's fixture: no journal, read once.
        const fs::path fixture = dir / "editing-bench.tool-fixture";
        {
            FILE* out = _wfopen(fixture.c_str(), L"wb");
            std::fputs("journal off\nrefresh off\n", out);
            std::fclose(out);
        }
        // Set before the tool is created on the next line, so that the tool can find the fixture
        // when it starts.
        SetEnvironmentVariableW(L"KF_DRAFTORA_FIXTURE", fixture.c_str());
        const ObjectRef application = Get(Plugout(), u"Application").AsObject();
        if (!application) {
            std::fprintf(stderr, "editing_bench: draftora.dll cannot be had\n");
            return 2;
        }
        // The in-memory host records the plug-in's requests to the IDE in transcript; its last
        // line is how the bench tells that a lookup found its entry.
        kf::pluginhost::Transcript transcript;
        kf::pluginhost::HostServices services(transcript);
        kf::pluginhost::MemoryPluginHost host(services, nullptr);
        kf::bench::Targets targets;
        std::printf("editing entry points under Wine against draftora.dll, a target of 50 "
                    "libraries of 200 entries, median of %d after one warm-up\n",
                    kRuns);

        const ObjectRef model = kf::model::editing::BuildNewModel(
            application, {u"app", u"lib49", u"Big", (dir / "big.oom").u16string()});
        // The model names the target and its first package names the target's last library, so
        // class n_49_199 is looked up at library 49, entry 199: 49 × 200 + 199 + 1 = entry 10,000
        // of 10,000.
        Call(model, u"SetExtendedAttribute", {Value(u"TargetPath"), Value(target)});
        const ObjectRef package =
            Get(Get(model, u"Packages").AsObject(), u"Item", {Value(std::int32_t(0))}).AsObject();
        Call(package, u"SetExtendedAttribute",
             {Value(u"LibraryPath"), Value(libraries.back().u16string())});
        const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
        // The tool selects what its view centres.
        auto select = [&](const ObjectRef& cls) {
            // Attaching the class gives it a symbol on the default diagram; centring on that
            // symbol at scale 100 makes the class the selection the lookups act on.
            const ObjectRef symbol = Call(diagram, u"AttachObject", {Value(cls)}).AsObject();
            Call(diagram, u"CenterAndScaleView", {Value(symbol), Value(std::int32_t(100))});
        };
        select(NewClass(package, u"n_49_199", u"userObject"));
        // Empties the transcript so it does not grow with every timed run or memory round.
        auto quiet = [&] { transcript = {}; };
        // One untimed lookup first: a last line without OpenLocation means the entry was not
        // found, and timing would then only measure a failed search.
        kf::model::OpenSelectedPainter(host, application, true);
        if (transcript.Lines().empty() ||
            transcript.Lines().back().find("OpenLocation") == std::string::npos) {
            std::fprintf(stderr, "editing_bench: the selected class's entry was not found\n");
            return 2;
        }
        targets.Report("open painter (entry 10,000 of 10,000)",
                       kf::bench::MedianMs(kRuns, 1, quiet,
                                           [&] {
                                               kf::model::OpenSelectedPainter(host, application,
                                                                              true);
                                               return true;
                                           }),
                       100);
        targets.Report("find in workspace (entry 10,000 of 10,000)",
                       kf::bench::MedianMs(kRuns, 1, quiet,
                                           [&] {
                                               kf::model::FindSelectedInWorkspace(host,
                                                                                  application);
                                               return true;
                                           }),
                       100);
        ObjectRef window;
        // The setup builds a new w_main window class, so the timed AddDefaultMembers works on a
        // class just made rather than one that already has its defaults.
        targets.Report("window defaults",
                       kf::bench::MedianMs(
                           kRuns, 1, [&] { window = NewClass(package, u"w_main", u"window"); },
                           [&] {
                               kf::model::editing::AddDefaultMembers(window, u"window");
                               return true;
                           }),
                       20);
        int renamed = 0;
        targets.Report("rename from its OK",
                       kf::bench::MedianMs(
                           kRuns, 1, [] {},
                           [&] {
                               // ++renamed % 2 alternates the suffix: 1 gives 'b', 2 gives 'a', so
                               // each call renames to a name other than the current one; Rename's
                               // result is the run's result.
                               return kf::model::editing::Rename(
                                   window, u"w main " + std::u16string(1, u'a' + (++renamed % 2)));
                           }),
                       20);

        // One cycle on a throwaway function class, removed from the package's Classes at the end,
        // so the package holds the same classes after every round and the memory figure counts
        // only what the cycle leaves behind.
        auto round = [&] {
            const ObjectRef cls = NewClass(package, u"f_tax", u"function");
            select(cls);
            kf::model::OpenSelectedPainter(host, application, false);
            kf::model::editing::AddDefaultMembers(cls, u"function");
            kf::model::editing::Rename(cls, u"f levy");
            Call(Get(package, u"Classes").AsObject(), u"Remove", {Value(cls)});
            // Clearing the transcript each round keeps 1,000 rounds of recorded requests out of
            // the memory figure.
            quiet();
        };
        // Untimed rounds first, so one-time allocations are made before the baseline is read.
        for (int i = 0; i < 50; ++i)
            round();
        const double before = kf::bench::ProcessMemoryMb();
        for (int i = 0; i < 1000; ++i)
            round();
        // The difference between the readings before and after the 1,000 rounds, reported against
        // a 1 MB target.
        targets.ReportValue("private bytes 1,000 lookup, defaults and rename rounds add",
                            kf::bench::ProcessMemoryMb() - before, 1, "MB");
        status = targets.Misses() ? 1 : 0;
        std::error_code ignored;
        // The error_code overload does not throw, so a failed cleanup cannot change the exit
        // status.
        fs::remove_all(dir, ignored);
    }
    CoUninitialize();
    return status;
}
