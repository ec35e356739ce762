/*
 * Shows the model's name in one edit limited to kRenameNameLimit characters. OK hands the edit's
 * text to the model and closes whatever Ok returns. Cancel tells the model and closes.
 */
#include "renamewindow.h"

#include "kf/model/ui/controls.h"

namespace kf::model::ui {

void RenameWindow::OnInit() {
    SendMessageW(Control(kValueEdit), EM_LIMITTEXT, kRenameNameLimit, 0);
    SetText(Control(kValueEdit), model_.Name());
}

void RenameWindow::OnCommand(int control, int code) {
    if (code != BN_CLICKED)
        return;
    switch (control) {
    case kOkButton:
        model_.Type(WindowText(Control(kValueEdit)));
        model_.Ok();
        End(IDOK);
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
