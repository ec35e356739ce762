/*
 * Mirrors a ReverseDialog model: the model file in an edit, the modes in a drop-down whose item
 * data carries each mode's number, and the selection tree the base class fills. The mode box's
 * index goes to the model on every change and again on OK. Browse lets the model change the file,
 * after which the file and modes are shown anew.
 */
#include "reversedialogwindow.h"

#include <string>

#include "kf/model/ui/controls.h"

namespace kf::model::ui {

namespace {

// The smallest size the user may drag the dialog to, in pixels.
constexpr int kMinimumWidth = 394;
constexpr int kMinimumHeight = 360;

} // namespace

// The model file and the modes it allows, as the model holds them now.
void ReverseDialogWindow::ShowModelFile() {
    std::u16string text = model_.ModelFile();
    SetWindowTextW(Control(kModelFileEdit), reinterpret_cast<const wchar_t*>(text.c_str()));
    HWND modes = Control(kModeList);
    // The box is emptied first, so showing the file again after Browse does not double the
    // entries; the model's selected index then picks the item.
    SendMessageW(modes, CB_RESETCONTENT, 0, 0);
    for (const ReverseDialog::Mode& mode : model_.Modes()) {
        text = mode.text;
        const LRESULT at =
            SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // CB_ADDSTRING returns the index where the text went, so each mode's number is attached to
        // the right item.
        SendMessageW(modes, CB_SETITEMDATA, static_cast<WPARAM>(at), mode.number);
    }
    SendMessageW(modes, CB_SETCURSEL, static_cast<WPARAM>(model_.SelectedMode()), 0);
}

void ReverseDialogWindow::OnInit() {
    ShowModelFile();
    FillTree();

    AnchorControl(kModelFileEdit, kLeft | kTop | kRight);
    AnchorControl(kBrowseButton, kTop | kRight);
    AnchorControl(kModeList, kLeft | kTop | kRight);
    AnchorControl(kReverseTree, kLeft | kTop | kRight | kBottom);
    AnchorControl(kOkButton, kRight | kBottom);
    AnchorControl(kCancelButton, kRight | kBottom);
    AnchorControl(kHelpButton, kRight | kBottom);
    SetMinimumTrackingSize(kMinimumWidth, kMinimumHeight);
}

void ReverseDialogWindow::OnCommand(int control, int code) {
    if (control == kModeList && code == CBN_SELCHANGE) {
        model_.SelectMode(static_cast<int>(SendMessageW(Control(kModeList), CB_GETCURSEL, 0, 0)));
        return;
    }
    if (code != BN_CLICKED)
        return;
    switch (control) {
    case kOkButton:
        // The index is read again before Ok, so the model holds the shown choice even when no
        // selection change was reported.
        model_.SelectMode(static_cast<int>(SendMessageW(Control(kModeList), CB_GETCURSEL, 0, 0)));
        model_.Ok();
        End(IDOK);
        break;
    case kCancelButton:
        model_.Cancel();
        End(IDCANCEL);
        break;
    case kBrowseButton:
        model_.Browse();
        ShowModelFile();
        break;
    case kHelpButton:
        model_.Help();
        break;
    default:
        break;
    }
}

} // namespace kf::model::ui
