// The generation dialog's window over the module's resources: the tree mirrored from the model
// with its check boxes and image strip, the minimum tracking size and the anchored controls,
// the check-only mode's hidden controls and title.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "dialogwindowtest.h"
#include "fakehost.h"
#include "faketool.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/generationdialog.h"

namespace kf::model::ui {
namespace {

using test::FakeHost;
using test::Tool;

// Each test builds a fresh model. It has package Orders holding w_order and n_app, and package
// Stock, which is marked as not generated.
class GenerationDialogWindowTest : public DialogWindowTest {
protected:
    void SetUp() override {
        // The base class loads the module with the dialog resources before the model is filled in.
        DialogWindowTest::SetUp();
        const auto orders = tool.Package(u"Orders");
        tool.Symbol(orders, u"w_order", u"window");
        tool.Symbol(orders, u"n_app : 1", u"application");
        // Setting Stock's Generated field to false is what leaves it without a check box in the
        // tree.
        tool.Package(u"Stock")->fields[u"Generated"] = automation::Value(false);
    }

    // Runs the dialog, `inspect` on its window once it is up, then cancels it.
    DialogEnd Run(GenerationDialog& dialog, std::function<void(HWND)> inspect) {
        // Then::Cancel is left as the default, so the dialog is cancelled after inspect, and a
        // completed run ends with DialogEnd::Cancel.
        return RunAndAct(
            [&](WindowsDialogRunner& runner) { return runner.RunGenerationDialog(dialog, 0); },
            std::move(inspect));
    }

    // Both members are built before SetUp; the dialogs in the tests read tool.application.
    Tool tool;
    FakeHost host;
};

// 0 no box, 1 unchecked, 2 checked.
UINT CheckImage(HWND tree, HTREEITEM item) {
    // The state image index sits in bits 12 to 15 of the item state. For example, state 0x2000
    // masks to 0x2000 and shifts to 2, which means checked.
    return (static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                           TVIS_STATEIMAGEMASK)) &
            TVIS_STATEIMAGEMASK) >>
           12;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

TEST_F(GenerationDialogWindowTest, TreeChecksImagesAndSizes) {
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();
    bool inspected = false;
    const DialogEnd end = Run(dialog, [&](HWND window) {
        inspected = true;
        EXPECT_EQ(TextOf(window), L"Kestrelforge Generation");
        EXPECT_EQ(TextOf(GetDlgItem(window, kTargetPathEdit)), L"c:\\models\\sales.kft");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, kBrowseButton)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, kModeList)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kBackupBox)));

        HWND tree = GetDlgItem(window, kSelectionTree);
        EXPECT_TRUE(GetWindowLongW(tree, GWL_STYLE) & TVS_CHECKBOXES);
        const auto images =
            reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
        ASSERT_TRUE(images);
        // The tree's normal image list must hold 15 images.
        EXPECT_EQ(ImageList_GetImageCount(images), 15);
        // Root and packages checked after the dialog initialised; a package that is not
        // generated has no box; classes in kind order.
        HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
        EXPECT_EQ(CheckImage(tree, root), 2u);
        EXPECT_TRUE(
            SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) &
            TVIS_EXPANDED);
        HTREEITEM orders = Next(tree, root, TVGN_CHILD);
        HTREEITEM stock = Next(tree, orders, TVGN_NEXT);
        EXPECT_EQ(CheckImage(tree, orders), 2u);
        EXPECT_EQ(CheckImage(tree, stock), 0u);
        // n_app is the first child of Orders even though it was added after w_order, because
        // classes are listed in kind order.
        HTREEITEM first = Next(tree, orders, TVGN_CHILD);
        wchar_t text[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_IMAGE;
        item.hItem = first;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(text), L"n_app");
        EXPECT_EQ(item.iImage, 2);
        EXPECT_EQ(CheckImage(tree, first), 2u);

        // The smallest size the user may drag it to, in pixels.
        MINMAXINFO limits{};
        // Sent directly, so the dialog's own WM_GETMINMAXINFO handling fills in the minimum size
        // it allows.
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, 394);
        EXPECT_EQ(limits.ptMinTrackSize.y, 360);

        // Growing the dialog grows the tree and moves the buttons with the corner.
        const RECT before = RectOf(window);
        const RECT treeBefore = RectOf(tree);
        const RECT okBefore = RectOf(GetDlgItem(window, kOkButton));
        const RECT modesBefore = RectOf(GetDlgItem(window, kModeList));
        // Grows the dialog by 100 by 60 pixels without moving it. The tree must take the full
        // growth both ways, OK must shift by the same amounts, and the mode list must widen but
        // keep its top.
        SetWindowPos(window, nullptr, 0, 0, before.right - before.left + 100,
                     before.bottom - before.top + 60, SWP_NOMOVE | SWP_NOZORDER);
        const RECT treeAfter = RectOf(tree);
        const RECT okAfter = RectOf(GetDlgItem(window, kOkButton));
        const RECT modesAfter = RectOf(GetDlgItem(window, kModeList));
        EXPECT_EQ(treeAfter.right - treeAfter.left, treeBefore.right - treeBefore.left + 100);
        EXPECT_EQ(treeAfter.bottom - treeAfter.top, treeBefore.bottom - treeBefore.top + 60);
        EXPECT_EQ(okAfter.left - okBefore.left, 100);
        EXPECT_EQ(okAfter.top - okBefore.top, 60);
        EXPECT_EQ(modesAfter.top, modesBefore.top);
        EXPECT_EQ(modesAfter.right - modesAfter.left, modesBefore.right - modesBefore.left + 100);
    });
    // Fails if the timer never found an active window, because the lambda would then never have
    // run.
    EXPECT_TRUE(inspected);
    EXPECT_EQ(end, DialogEnd::Cancel);
}

// The messages the dialog posted to itself, handled.
void Pump() {
    MSG message;
    // Drains this thread's queue inside the dialog's own loop, so the updates the dialog posted
    // run before the checks.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST_F(GenerationDialogWindowTest, SpaceOnTheSelectedItemAppliesTheRules) {
    GenerationDialog dialog(host, tool.application, false);
    dialog.Initialize();
    bool inspected = false;
    Run(dialog, [&](HWND window) {
        inspected = true;
        HWND tree = GetDlgItem(window, kSelectionTree);
        HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
        HTREEITEM orders = Next(tree, root, TVGN_CHILD);
        HTREEITEM application = Next(tree, orders, TVGN_CHILD);
        // The w_order item, the sibling after n_app.
        HTREEITEM window2 = Next(tree, application, TVGN_NEXT);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(window2));
        SetFocus(tree);
        // The full key sequence a real space press produces, sent while the item holds the caret
        // and the tree has focus.
        SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(tree, WM_CHAR, L' ', 0);
        SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
        Pump();
        // Model ids: 0 root, 1 Orders, 2 n_app, 3 w_order, 4 Stock.
        EXPECT_FALSE(dialog.Tree().IsChecked(3));
        EXPECT_FALSE(dialog.Tree().IsChecked(1));
        EXPECT_FALSE(dialog.Tree().IsChecked(0));
        EXPECT_TRUE(dialog.Tree().IsChecked(2));
        EXPECT_EQ(CheckImage(tree, window2), 1u);
        EXPECT_EQ(CheckImage(tree, orders), 1u);
        EXPECT_EQ(CheckImage(tree, root), 1u);
        EXPECT_EQ(CheckImage(tree, application), 2u);
    });
    EXPECT_TRUE(inspected);
}

TEST_F(GenerationDialogWindowTest, CheckOnlyModeHidesTheGenerationControls) {
    GenerationDialog dialog(host, tool.application, true);
    dialog.Initialize();
    bool inspected = false;
    Run(dialog, [&](HWND window) {
        inspected = true;
        EXPECT_EQ(TextOf(window), L"Check Model for Kestrelforge");
        // In check-only mode the target, backup, mode and main-package controls must all be
        // hidden, while the tree and the dialog buttons stay visible.
        for (const int id : {kTargetPathEdit, kBrowseButton, kCheckModelBox, kBackupBox, kModeList,
                             kMainPackageList})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, id))) << id;
        for (const int id : {kTargetLabel, kSelectionTree, kOkButton, kCancelButton, kHelpButton})
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, id))) << id;
    });
    EXPECT_TRUE(inspected);
}

} // namespace
} // namespace kf::model::ui
