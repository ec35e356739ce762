// kfhost under Wine against the registered plug-in.
// The test set-up registers draftora.dll and pluginhost.dll; modelbridge.dll is registered
// here again, since other tests of the prefix unregister it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kf/wintest/process.h"

namespace {

using kf::wintest::Beside;
using kf::wintest::ReadFile;
using kf::wintest::RunProcess;
using kf::wintest::WinePath;

std::wstring Scenario() {
    return WinePath(KF_KFHOST_SCENARIO);
}
const std::wstring kKfhost = WinePath(KF_KFHOST_EXE);
const std::wstring kModelbridge = WinePath(KF_MODELBRIDGE_DLL);

std::size_t Count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// kfhost on a scenario with the plug-in registered (and unregistered again afterwards): its
// exit code and transcript, the files named after `name` beside the test.
struct Run {
    int rc;
    std::string text;
};
Run RunRegistered(const std::wstring& scenario, const std::wstring& name) {
    EXPECT_EQ(RunProcess(L"regsvr32.exe /s \"" + kModelbridge + L"\""), 0);
    const auto transcript = Beside(name + L".transcript");
    DeleteFileW(transcript.c_str());
    const int rc =
        RunProcess(L"\"" + kKfhost + L"\" \"" + scenario + L"\" --transcript \"" + transcript +
                   L"\" --tool-fixture \"" + Beside(name + L".tool-fixture") + L"\"");
    Run run{rc, ReadFile(transcript)};
    EXPECT_EQ(RunProcess(L"regsvr32.exe /s /u \"" + kModelbridge + L"\""), 0);
    return run;
}

TEST(KfHost, StartsAndStopsTheRegisteredPlugin) {
    const auto [rc, text] = RunRegistered(Scenario(), L"start-stop");
    EXPECT_EQ(rc, 0) << text;
    for (const char* line :
         {"host: SetSite -> 0x00000000\n", "host: Initialize -> 0x00000000\n",
          "host: GetMainMenu -> 0x00000000\n", "host: GetContextMenu \"Target\" -> 0x00000000\n",
          "host: GetContextMenu \"KFObject\" -> 0x00000000\n", "host: Terminate -> 0x00000000\n",
          "host: Release\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // Menus are printed and freed once (by pluginhost.dll), not by kfhost as well: the main
    // and repository menus, and one of each context menu kind asked for at the start.
    EXPECT_EQ(Count(text, "host: RegisterMenu {4D7E0101-AE48-48AC-AEDF-B84887CE5CE8} "), 1u)
        << text;
    EXPECT_EQ(Count(text, "host: FreeMenus 5\n"), 1u) << text;
}

// kfhost.exe plays dialog steps: the plug-in shows no dialog yet, so they are never used.
TEST(KfHost, DialogStepsThatMeetNoDialogFailTheRun) {
    const auto [rc, text] = RunRegistered(WinePath(KF_KFHOST_DIALOG_SCENARIO), L"test-dialog");
    EXPECT_EQ(rc, 1) << text;
    EXPECT_NE(text.find("test-dialog.scenario:3 (wait \"Test Dialog\")\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("no dialogs in this build"), std::string::npos) << text;
}

// Window steps naming what is not there each fail with their line; nothing stops the run.
TEST(KfHost, WindowStepsThatCannotBePlayedFailWithTheirLine) {
    const auto [rc, text] =
        RunRegistered(WinePath(KF_KFHOST_WINDOW_SCENARIO), L"window-step-errors");
    EXPECT_EQ(rc, 1) << text;
    for (const char* line : {
             "host: InvokeCommand 30008 \"\" -> 0x00000000\n",
             "window-step-errors.scenario:5: no window \"frame/Nowhere\"\n",
             "window-step-errors.scenario:6: no window \"frame/Static/Nowhere\"\n",
             "window-step-errors.scenario:7: unknown message \"WM_NOSUCH\"\n",
             "window-step-errors.scenario:8: the window has no pop-up \"&Nothing\"\n",
             "window-step-errors.scenario:9: no window \"frame/Nowhere\"\n",
             // No editor is open: the frame shows no toolbars.
             "window-step-errors.scenario:10: no toolbar 000D shown\n",
             "host: CloseView 2999 -> 0x00000001\n",
             "window-step-errors.scenario:13: the plug-in has stopped\n",
             "window-step-errors.scenario:14: no window \"frame/Static/Nowhere\"\n",
             "toolbar: none shown\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST(KfHost, WithoutARegisteredPluginItSaysSo) {
    auto transcript = Beside(L"none.transcript");
    const int rc = RunProcess(L"\"" + kKfhost + L"\" \"" + Scenario() + L"\" --transcript \"" +
                              transcript + L"\"");
    EXPECT_EQ(rc, 2);
}

} // namespace
