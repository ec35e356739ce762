// The Windows dialog over a GenerationDialog model: the target path, modes, boxes, main
// package list and the selection tree with its check boxes and images, mirrored from the
// model; clicks on a check box and Space on the selected item go to the model's rules, and
// the tree shows the model's checks again afterwards.
#pragma once

#include <windows.h>

#include "kf/model/ui/controls.h"
#include "kf/model/ui/generationdialog.h"
#include "selectiontreedialog.h"

namespace kf::model::ui {

class GenerationDialogWindow final : public SelectionTreeDialog<GenerationDialog> {
public:
    // `instance` holds the tree's image strip; the model outlives the window.
    GenerationDialogWindow(GenerationDialog& model, HINSTANCE instance)
        : SelectionTreeDialog(model, instance, kSelectionTree) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;

    void TakeChoices();
};

} // namespace kf::model::ui
