// The Windows dialog over a GenerationDialog model: the target path, modes, boxes, main
// package list and the selection tree with its check boxes and images, mirrored from the
// model; clicks on a check box and Space on the selected item go to the model's rules, and
// the tree shows the model's checks again afterwards.
#pragma once

#include <windows.h>

#include "dialogwindow.h"
#include "kf/model/ui/generationdialog.h"
#include "selectiontreecontrol.h"

namespace kf::model::ui {

class GenerationDialogWindow final : public DialogWindow {
public:
    // `instance` holds the tree's image strip; the model outlives the window.
    GenerationDialogWindow(GenerationDialog& model, HINSTANCE instance)
        : model_(model), instance_(instance) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR& header) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void TakeChoices();

    GenerationDialog& model_;
    HINSTANCE instance_;
    SelectionTreeControl tree_;
};

} // namespace kf::model::ui
