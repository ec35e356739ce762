// editor_bench: how long the user waits for a model's editor under Wine, and for the states the
// IDE asks of it at each idle moment. Hosts the registered plug-in through COM as kfhost does,
// with pluginhost.dll's frame and draftora.dll's diagram views. Times the IDE's opening of a
// 200-class model to its diagram hosted and painted (the tool's model closed again between
// runs), QueryStatus of the "Standard" toolbar's group (14 commands) per call, and the diagram
// window's "&Edit" pop-up edited by the editor; then the memory 50 open-and-close cycles
// add. Median of 20 after one warm-up; prints each figure with its target; exit code 1 when
// one is missed, 2 when the plug-in cannot be hosted. Run by scripts/bench with a display and
// its windows unmanaged (see cmake/wine-run).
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
constexpr double kOpenTargetMs = 300;
constexpr double kQueryStatusTargetUs = 30;
constexpr double kPopupTargetMs = 1;
constexpr double kMemoryTargetMb = 2;
constexpr int kQueriesPerRun = 1000;
constexpr int kMemoryCycles = 50;

using OpenDocumentFn = HRESULT(__stdcall*)(const wchar_t*);
using QueryStatusFn = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, LONG, const LONG*, LONG*,
                                          HRESULT*);

// A window of this thread of the class that an editor hosts (it carries the plug-in's
// property), at any depth; null when there is none.
struct Search {
    const wchar_t* className;
    HWND found;
};
BOOL CALLBACK FindChild(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<Search*>(search);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, s->className) == 0 && GetPropW(window, L"PROP_KFPWND")) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}
BOOL CALLBACK FindBelow(HWND window, LPARAM search) {
    FindChild(window, search);
    auto* s = reinterpret_cast<Search*>(search);
    if (!s->found)
        EnumChildWindows(window, FindChild, search);
    return s->found ? FALSE : TRUE;
}
HWND ThreadWindow(const wchar_t* className) {
    Search search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBelow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// 200 classes in 20 packages, each package on the model's diagram, the one the IDE shows.
fs::path Model(const fs::path& folder) {
    kf::bench::ModelShape shape;
    shape.name = "Editor";
    shape.code = "EDITOR";
    shape.diagram = "ClassDiagram_1";
    shape.diagramShowsPackages = true;
    shape.packages = 20;
    shape.classesPerPackage = 10;
    shape.cls = [](int p, int c) {
        const std::string code = "c" + std::to_string(p) + "_" + std::to_string(c);
        return kf::bench::ModelClass{code, code, kf::bench::kKinds[c % 9], {}, {}};
    };
    fs::path file = folder / "editor.oom";
    kf::bench::WriteModel(file, shape);
    return file;
}

} // namespace

int main() {
    kf::bench::Targets targets;
    kf::bench::BenchHost host("editor-bench", {});
    const fs::path model = Model(host.Folder());
    std::string error;
    if (!host.Start("journal off\nrefresh off\n", error)) {
        std::fprintf(stderr, "editor_bench: %s\n", error.c_str());
        return 2;
    }
    HMODULE pluginHost = GetModuleHandleW(L"pluginhost.dll");
    auto open = reinterpret_cast<OpenDocumentFn>(
        reinterpret_cast<void*>(GetProcAddress(pluginHost, "KFHostOpenDocument")));
    auto query = reinterpret_cast<QueryStatusFn>(
        reinterpret_cast<void*>(GetProcAddress(pluginHost, "KFHostEditorQueryStatus")));
    if (!open || !query) {
        std::fprintf(stderr, "editor_bench: pluginhost.dll lacks the editor exports\n");
        return 2;
    }
    const auto application =
        kf::automation::Get(host.Platform().ToolPlugout(), u"Application").AsObject();
    const auto workspace = kf::automation::Get(application, u"ActiveWorkspace").AsObject();
    const std::wstring file = model.wstring();
    // The model closed in the tool, as the user closes it: the plug-in tells the IDE, which
    // closes its editor; the next opening reads the file again.
    auto close = [&] {
        kf::automation::Call(workspace, u"Close");
        Settle();
    };
    std::printf("the model editor under Wine, median of %d after one warm-up\n", kRuns);
    // The IDE's frame on screen, as the user has it, so that the editor is painted.
    open(file.c_str());
    if (HWND frame = FindWindowW(L"KFHostFrame", nullptr))
        ShowWindow(frame, SW_SHOW);
    close();

    // Opening: the IDE's OpenDocument to the diagram hosted in the editor and painted.
    const double opening = kf::bench::MedianOf(kRuns, 1, [&](int) {
        const auto start = Clock::now();
        open(file.c_str());
        Settle();
        const double ms = Milliseconds(Clock::now() - start);
        const bool shown = ThreadWindow(L"DraftoraDiagram") != nullptr;
        close();
        return shown ? ms : kf::bench::kFailedRun;
    });
    targets.Report("OpenDocument of a 200-class model to its diagram hosted and painted", opening,
                   kOpenTargetMs);

    // The states of the "Standard" toolbar's group, as the IDE asks them when idle.
    open(file.c_str());
    Settle();
    const LONG commands[14] = {50,    51,   105,  110,  57600, 57601, 57603,
                               57607, 2601, 2203, 2529, 2530,  107,   111};
    LONG states[14] = {};
    HRESULT answer = E_FAIL;
    const double perCall = kf::bench::MedianOf(kRuns, 1, [&](int) {
        const auto start = Clock::now();
        for (int i = 0; i < kQueriesPerRun; ++i)
            if (query(file.c_str(), L"{4D7E000D-AE48-48AC-AEDF-B84887CE5CE8}", 14, commands, states,
                      &answer) != S_OK ||
                FAILED(answer))
                return kf::bench::kFailedRun;
        return Milliseconds(Clock::now() - start) / kQueriesPerRun;
    });
    targets.ReportValue("QueryStatus of the \"Standard\" group (14 commands), a call",
                        perCall * 1000, kQueryStatusTargetUs, "us");

    // The diagram window's "&Edit" pop-up, edited as it opens.
    static const UINT request = RegisterWindowMessageW(L"KFToolViewPopup");
    HWND diagram = ThreadWindow(L"DraftoraDiagram");
    const double popup = kf::bench::MedianOf(kRuns, 1, [&](int) {
        auto menu = reinterpret_cast<HMENU>(
            SendMessageW(diagram, request, reinterpret_cast<WPARAM>(L"&Edit"), 0));
        if (!menu || !IsMenu(menu))
            return kf::bench::kFailedRun;
        const auto start = Clock::now();
        SendMessageW(diagram, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const double ms = Milliseconds(Clock::now() - start);
        DestroyMenu(menu);
        return ms;
    });
    targets.Report("the \"&Edit\" pop-up edited", popup, kPopupTargetMs);
    close();

    // Memory: open-and-close cycles after a warm-up.
    for (int i = 0; i < 5; ++i) {
        open(file.c_str());
        Settle();
        close();
    }
    const double before = kf::bench::ProcessMemoryMb();
    for (int i = 0; i < kMemoryCycles; ++i) {
        open(file.c_str());
        Settle();
        close();
    }
    const double added = kf::bench::ProcessMemoryMb() - before;
    targets.ReportValue("memory 50 open-and-close cycles of the editor add", added, kMemoryTargetMb,
                        "MB");
    host.Plugin().Terminate();
    return targets.Misses() ? 1 : 0;
}
