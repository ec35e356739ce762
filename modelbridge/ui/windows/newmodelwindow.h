// The Windows dialog over a NewModelDialog model: the edits mirror the model's fields, each
// leave (EN_KILLFOCUS) hands the typed text back and shows the fields that followed, OK's
// refusals go to the message line.
#pragma once

#include <windows.h>

#include "dialogwindow.h"
#include "kf/model/ui/newmodeldialog.h"
#include "kf/model/ui/savefile.h"

namespace kf::model::ui {

class NewModelWindow final : public DialogWindow {
public:
    // Both outlive the window.
    NewModelWindow(NewModelDialog& model, SaveFileChooser& chooser)
        : model_(model), chooser_(chooser) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR&) override {}

    void ReadFields();
    void ShowFields();

    NewModelDialog& model_;
    SaveFileChooser& chooser_;
};

} // namespace kf::model::ui
