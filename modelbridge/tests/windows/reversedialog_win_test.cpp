// The reverse dialog's window over the module's resources: the model file, the modes with
// their item data, the tree of libraries and entries with check boxes, and the sizes: never
// smaller than 394 x 360 pixels, the controls following their anchors when it grows.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "dialogwindowtest.h"
#include "fakehost.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/reversedialog.h"

namespace kf::model::ui {
namespace {

using test::FakeHost;

class ReverseDialogWindowTest : public DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        host.targets[u"c:\\work\\app.kft"][u"oompath"] = u"";
        host.libraries[u"c:\\work\\app.kft"] = {
            {u"c:\\work\\orders.kfl", {{u"w_order.srw", u"w window"}, {u"z.txt", u"z other"}}}};
    }

    // Runs the dialog, `inspect` on its window once it is up, then cancels it.
    DialogEnd Run(ReverseDialog& dialog, std::function<void(HWND)> inspect) {
        return RunAndAct(
            [&](WindowsDialogRunner& runner) { return runner.RunReverseDialog(dialog, 0); },
            std::move(inspect));
    }

    FakeHost host;
};

TEST_F(ReverseDialogWindowTest, ShowsTheModelAndTreeAndKeepsItsSizes) {
    ReverseDialog dialog(host, u"c:\\work\\app.kft");
    dialog.Initialize();
    bool inspected = false;
    const DialogEnd end = Run(dialog, [&](HWND window) {
        inspected = true;
        EXPECT_EQ(TextOf(window), L"Reverse Engineer");
        EXPECT_EQ(TextOf(GetDlgItem(window, kModelFileEdit)), L"c:\\work\\app.oom");
        HWND modes = GetDlgItem(window, kModeList);
        EXPECT_EQ(SendMessageW(modes, CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageW(modes, CB_GETITEMDATA, 0, 0), 0);
        EXPECT_EQ(SendMessageW(modes, CB_GETCURSEL, 0, 0), 0);

        HWND tree = GetDlgItem(window, kReverseTree);
        EXPECT_TRUE(GetWindowLongW(tree, GWL_STYLE) & TVS_CHECKBOXES);
        // Root, the library and its one entry of a known kind.
        EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 3);

        MINMAXINFO limits{};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, 394);
        EXPECT_EQ(limits.ptMinTrackSize.y, 360);

        // Larger: the tree grows, the buttons keep to the corner, "..." to the right edge.
        const RECT before = RectOf(window);
        const RECT treeBefore = RectOf(tree);
        const RECT okBefore = RectOf(GetDlgItem(window, kOkButton));
        const RECT browseBefore = RectOf(GetDlgItem(window, kBrowseButton));
        const RECT editBefore = RectOf(GetDlgItem(window, kModelFileEdit));
        SetWindowPos(window, nullptr, 0, 0, before.right - before.left + 100,
                     before.bottom - before.top + 60, SWP_NOMOVE | SWP_NOZORDER);
        const RECT treeAfter = RectOf(tree);
        const RECT okAfter = RectOf(GetDlgItem(window, kOkButton));
        const RECT browseAfter = RectOf(GetDlgItem(window, kBrowseButton));
        const RECT editAfter = RectOf(GetDlgItem(window, kModelFileEdit));
        EXPECT_EQ(treeAfter.right - treeAfter.left, treeBefore.right - treeBefore.left + 100);
        EXPECT_EQ(treeAfter.bottom - treeAfter.top, treeBefore.bottom - treeBefore.top + 60);
        EXPECT_EQ(okAfter.left - okBefore.left, 100);
        EXPECT_EQ(okAfter.top - okBefore.top, 60);
        EXPECT_EQ(browseAfter.left - browseBefore.left, 100);
        EXPECT_EQ(browseAfter.top, browseBefore.top);
        EXPECT_EQ(editAfter.right - editAfter.left, editBefore.right - editBefore.left + 100);

        // Smaller than the minimum: the dialog stays 394 x 360.
        SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
        const RECT small = RectOf(window);
        EXPECT_EQ(small.right - small.left, 394);
        EXPECT_EQ(small.bottom - small.top, 360);
    });
    EXPECT_TRUE(inspected);
    EXPECT_EQ(end, DialogEnd::Cancel);
}

} // namespace
} // namespace kf::model::ui
