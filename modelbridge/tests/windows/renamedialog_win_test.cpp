// The Rename dialog's window over the module's resources (its title and font): it starts with the
// old name, takes at most 40 characters, hands back what the user typed (trimmed) on OK and nothing
// on Cancel, and its Help button asks the host for the dialog's topic.
#include <windows.h>

#include <functional>
#include <string>

#include "dialogwindowtest.h"
#include "fakehost.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/renamedialog.h"

namespace kf::model::ui {
namespace {

using test::FakeHost;

class RenameWindowTest : public DialogWindowTest {
protected:
    // `act` ends the dialog.
    DialogEnd Run(RenameDialog& dialog, std::function<void(HWND)> act) {
        return RunAndAct(
            [&](WindowsDialogRunner& runner) { return runner.RunRenameDialog(dialog, 0); },
            std::move(act), Then::Nothing);
    }

    FakeHost host;
};

TEST_F(RenameWindowTest, ShowsTheOldNameAndHandsBackTheTypedOneOnOk) {
    RenameDialog dialog(host, u"w_order");
    std::wstring title, font, shown;
    LRESULT limit = 0;
    const DialogEnd end = Run(dialog, [&](HWND window) {
        title = TextOf(window);
        LOGFONTW face{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof face,
                   &face);
        font = face.lfFaceName;
        HWND edit = GetDlgItem(window, kValueEdit);
        shown = TextOf(edit);
        limit = SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
        Click(window, kHelpButton);
        SetWindowTextW(edit, L"  w_order_entry ");
        Click(window, IDOK);
    });
    EXPECT_EQ(end, DialogEnd::Ok);
    EXPECT_EQ(title, L"Rename");
    EXPECT_EQ(font, L"Tahoma");
    EXPECT_EQ(shown, L"w_order");
    EXPECT_EQ(limit, static_cast<LRESULT>(kRenameNameLimit));
    EXPECT_EQ(dialog.Result(), u"w_order_entry");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], "ShowHelp 676");
}

TEST_F(RenameWindowTest, CancelHandsBackNothing) {
    RenameDialog dialog(host, u"w_order");
    const DialogEnd end = Run(dialog, [&](HWND window) {
        SetWindowTextW(GetDlgItem(window, kValueEdit), L"w_other");
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(end, DialogEnd::Cancel);
    EXPECT_TRUE(dialog.Result().empty());
}

} // namespace
} // namespace kf::model::ui
