// The Windows dialog over a ReverseDialog model: the model file, the modes and the selection
// tree of the target's libraries and entries, mirrored from the model; "..." reads the model
// file and modes again after the Plug-in Attributes dialog.
#pragma once

#include <windows.h>

#include "dialogwindow.h"
#include "kf/model/ui/reversedialog.h"
#include "selectiontreecontrol.h"

namespace kf::model::ui {

class ReverseDialogWindow final : public DialogWindow {
public:
    // `instance` holds the tree's image strip; the model outlives the window.
    ReverseDialogWindow(ReverseDialog& model, HINSTANCE instance)
        : model_(model), instance_(instance) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR& header) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowModelFile();

    ReverseDialog& model_;
    HINSTANCE instance_;
    SelectionTreeControl tree_;
};

} // namespace kf::model::ui
