// The Windows dialog over a RenameDialog model: one edit, its text handed back on OK.
#pragma once

#include <windows.h>

#include "dialogwindow.h"
#include "kf/model/ui/renamedialog.h"

namespace kf::model::ui {

class RenameWindow final : public DialogWindow {
public:
    explicit RenameWindow(RenameDialog& model) : model_(model) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR&) override {}

    RenameDialog& model_;
};

} // namespace kf::model::ui
