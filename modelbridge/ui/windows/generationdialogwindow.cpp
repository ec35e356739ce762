#include "generationdialogwindow.h"

#include <string>

#include "kf/model/selection/kinds.h"
#include "kf/model/ui/controls.h"

namespace kf::model::ui {

using selection::SelectionTree;

namespace {

// The model's checks reach the tree again once the tree control has finished with the
// click or key that changed them.
constexpr UINT kShowChecks = WM_APP + 1;

// The smallest size the user may drag the dialog to, in pixels.
constexpr int kMinimumWidth = 394;
constexpr int kMinimumHeight = 360;

const wchar_t* Wide(std::u16string_view text, std::u16string& keep) {
    keep.assign(text);
    return reinterpret_cast<const wchar_t*>(keep.c_str());
}

UINT CheckState(const SelectionTree::Item& item) {
    if (!item.hasCheckBox)
        return 0;
    return INDEXTOSTATEIMAGEMASK(item.checked ? 2 : 1);
}

} // namespace

GenerationDialogWindow::~GenerationDialogWindow() {
    if (images_)
        ImageList_Destroy(images_);
}

void GenerationDialogWindow::OnInit() {
    std::u16string text;
    SetWindowTextW(Window(), Wide(model_.Title(), text));
    SetWindowTextW(Control(kTargetPathEdit), Wide(model_.TargetPath(), text));
    EnableWindow(Control(kBackupBox), model_.BackupEnabled());
    EnableWindow(Control(kOkButton), model_.OkEnabled());
    CheckDlgButton(Window(), kCheckModelBox,
                   model_.CheckModelChecked() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Window(), kBackupBox, model_.BackupChecked() ? BST_CHECKED : BST_UNCHECKED);

    HWND modes = Control(kModeList);
    for (const GenerationDialog::Mode& mode : model_.Modes()) {
        const LRESULT at =
            SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(mode.text, text)));
        SendMessageW(modes, CB_SETITEMDATA, static_cast<WPARAM>(at), mode.number);
    }
    SendMessageW(modes, CB_SETCURSEL, static_cast<WPARAM>(model_.SelectedMode()), 0);
    HWND packages = Control(kMainPackageList);
    for (const GenerationDialog::Package& package : model_.Packages())
        SendMessageW(packages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(package.name, text)));
    SendMessageW(packages, CB_SETCURSEL, static_cast<WPARAM>(model_.SelectedPackage()), 0);
    EnableWindow(packages, model_.MainPackageEnabled());
    for (const std::int32_t hidden : model_.HiddenControls())
        ShowWindow(Control(hidden), SW_HIDE);

    FillTree();

    AnchorControl(kTargetLabel, kLeft | kTop | kRight);
    AnchorControl(kTargetPathEdit, kLeft | kTop | kRight);
    AnchorControl(kBrowseButton, kTop | kRight);
    AnchorControl(kModeList, kLeft | kTop | kRight);
    AnchorControl(kMainPackageList, kLeft | kTop | kRight);
    AnchorControl(kSelectionTree, kLeft | kTop | kRight | kBottom);
    AnchorControl(kOkButton, kRight | kBottom);
    AnchorControl(kCancelButton, kRight | kBottom);
    AnchorControl(kHelpButton, kRight | kBottom);
    SetMinimumTrackingSize(kMinimumWidth, kMinimumHeight);
}

// The check boxes are given after creation and before the items: with the style in the
// template, Wine drops the checks set while the dialog initialises.
void GenerationDialogWindow::FillTree() {
    HWND tree = Control(kSelectionTree);
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
    images_ = ImageList_LoadImageW(instance_, MAKEINTRESOURCEW(selection::kTreeStrip), 16, 0,
                                   static_cast<COLORREF>(selection::kTreeMaskColour), IMAGE_BITMAP,
                                   LR_CREATEDIBSECTION);
    if (images_)
        SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));

    const SelectionTree& model = model_.Tree();
    items_.assign(model.Size(), nullptr);
    std::u16string text;
    // Items are numbered parents first, so each parent is in the tree before its children.
    for (SelectionTree::ItemId id = 0; id < model.Size(); ++id) {
        const SelectionTree::Item& item = model.At(id);
        TVINSERTSTRUCTW insert{};
        insert.hParent = item.parent == SelectionTree::kNone ? TVI_ROOT : items_[item.parent];
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<wchar_t*>(Wide(item.text, text));
        insert.item.iImage = item.image;
        insert.item.iSelectedImage = item.image;
        insert.item.lParam = static_cast<LPARAM>(id);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        insert.item.state = CheckState(item);
        items_[id] = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    ShowChecks();
    if (!items_.empty())
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items_.front()));
}

void GenerationDialogWindow::ShowChecks() {
    HWND tree = Control(kSelectionTree);
    const SelectionTree& model = model_.Tree();
    for (SelectionTree::ItemId id = 0; id < model.Size() && id < items_.size(); ++id) {
        TVITEMW item{};
        item.mask = TVIF_STATE;
        item.hItem = items_[id];
        item.stateMask = TVIS_STATEIMAGEMASK;
        item.state = CheckState(model.At(id));
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void GenerationDialogWindow::UserSetChecked(HTREEITEM handle) {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    if (!SendMessageW(Control(kSelectionTree), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return;
    const auto id = static_cast<SelectionTree::ItemId>(item.lParam);
    if (id >= model_.Tree().Size())
        return;
    // The new state is the other one than the model holds, whether or not the control has
    // already toggled its own box.
    model_.UserSetChecked(id, !model_.Tree().IsChecked(id));
    PostMessageW(Window(), kShowChecks, 0, 0);
}

bool GenerationDialogWindow::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message != kShowChecks)
        return false;
    ShowChecks();
    return true;
}

void GenerationDialogWindow::TakeChoices() {
    model_.SelectMode(static_cast<int>(SendMessageW(Control(kModeList), CB_GETCURSEL, 0, 0)));
    model_.SelectPackage(
        static_cast<int>(SendMessageW(Control(kMainPackageList), CB_GETCURSEL, 0, 0)));
    model_.SetCheckModel(IsDlgButtonChecked(Window(), kCheckModelBox) == BST_CHECKED);
    model_.SetBackup(IsDlgButtonChecked(Window(), kBackupBox) == BST_CHECKED);
}

void GenerationDialogWindow::OnCommand(int control, int code) {
    if (code != BN_CLICKED)
        return;
    switch (control) {
    case kOkButton:
        TakeChoices();
        switch (model_.Ok()) {
        case selection::OkOutcome::Ok:
            End(IDOK);
            break;
        case selection::OkOutcome::Cancel:
            End(IDCANCEL);
            break;
        case selection::OkOutcome::StayOpen:
            break;
        }
        break;
    case kCancelButton:
        model_.Cancel();
        End(IDCANCEL);
        break;
    case kHelpButton:
        model_.Help();
        break;
    default:
        break;
    }
}

void GenerationDialogWindow::OnNotify(const NMHDR& header) {
    if (header.idFrom != static_cast<UINT_PTR>(kSelectionTree))
        return;
    HWND tree = header.hwndFrom;
    if (header.code == NM_CLICK) {
        // The click's place is where the cursor was when the click was posted.
        const DWORD position = GetMessagePos();
        TVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ScreenToClient(tree, &hit.pt);
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON))
            UserSetChecked(hit.hItem);
    } else if (header.code == TVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMTVKEYDOWN&>(header);
        if (key.wVKey == VK_SPACE)
            if (HTREEITEM selected =
                    reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)))
                UserSetChecked(selected);
    }
}

} // namespace kf::model::ui
