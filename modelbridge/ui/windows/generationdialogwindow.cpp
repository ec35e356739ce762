/*
 * Fills the generation dialog's controls from its model when it opens, declares how they follow a
 * resize, and on a button click writes the user's choices back to the model before asking it
 * whether to close. OnInit reads the model once. TakeChoices copies the combo selections and box
 * states back. OnCommand acts only on BN_CLICKED and ends the dialog as the model's Ok outcome
 * decides.
 */
#include "generationdialogwindow.h"

#include <string>

#include "kf/model/ui/controls.h"

namespace kf::model::ui {

namespace {

// The smallest size the user may drag the dialog to, in pixels.
constexpr int kMinimumWidth = 394;
constexpr int kMinimumHeight = 360;

// Copies the text into `keep` and returns its buffer as wide characters, relying on wchar_t being
// 16 bits on Windows; the pointer is valid only until `keep` is assigned again, so each result is
// used before the next call.
const wchar_t* Wide(std::u16string_view text, std::u16string& keep) {
    keep.assign(text);
    return reinterpret_cast<const wchar_t*>(keep.c_str());
}

} // namespace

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
    // Each mode's number is stored as item data at the index CB_ADDSTRING returned, so the item
    // keeps its number wherever the list placed it.
    for (const GenerationDialog::Mode& mode : model_.Modes()) {
        const LRESULT at =
            SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(mode.text, text)));
        SendMessageW(modes, CB_SETITEMDATA, static_cast<WPARAM>(at), mode.number);
    }
    // The selection is set by list position, the same index TakeChoices later reads back with
    // CB_GETCURSEL.
    SendMessageW(modes, CB_SETCURSEL, static_cast<WPARAM>(model_.SelectedMode()), 0);
    HWND packages = Control(kMainPackageList);
    for (const GenerationDialog::Package& package : model_.Packages())
        SendMessageW(packages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(package.name, text)));
    SendMessageW(packages, CB_SETCURSEL, static_cast<WPARAM>(model_.SelectedPackage()), 0);
    EnableWindow(packages, model_.MainPackageEnabled());
    // Controls the model lists are hidden after filling, so they keep their contents but are not
    // shown.
    for (const std::int32_t hidden : model_.HiddenControls())
        ShowWindow(Control(hidden), SW_HIDE);

    FillTree();

    // Anchors are declared once the controls are filled; the tree, with all four edges, stretches
    // both ways, while the buttons, with right and bottom, follow the lower right corner.
    AnchorControl(kTargetLabel, kLeft | kTop | kRight);
    AnchorControl(kTargetPathEdit, kLeft | kTop | kRight);
    AnchorControl(kBrowseButton, kTop | kRight);
    AnchorControl(kModeList, kLeft | kTop | kRight);
    AnchorControl(kMainPackageList, kLeft | kTop | kRight);
    AnchorControl(kSelectionTree, kLeft | kTop | kRight | kBottom);
    AnchorControl(kOkButton, kRight | kBottom);
    AnchorControl(kCancelButton, kRight | kBottom);
    AnchorControl(kHelpButton, kRight | kBottom);
    // 394 by 360 pixels of the whole window, not dialog units.
    SetMinimumTrackingSize(kMinimumWidth, kMinimumHeight);
}

void GenerationDialogWindow::TakeChoices() {
    // CB_GETCURSEL gives -1 when nothing is selected, and that value reaches the model unchanged.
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
        // The choices are taken first so the model judges Ok on what the controls show; StayOpen
        // leaves the dialog running with those choices already stored.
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

} // namespace kf::model::ui
