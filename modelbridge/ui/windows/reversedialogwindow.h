// The Windows dialog over a ReverseDialog model: the model file, the modes and the selection
// tree of the target's libraries and entries, mirrored from the model; "..." reads the model
// file and modes again after the Plug-in Attributes dialog.
#pragma once

#include <windows.h>

#include "kf/model/ui/controls.h"
#include "kf/model/ui/reversedialog.h"
#include "selectiontreedialog.h"

namespace kf::model::ui {

class ReverseDialogWindow final : public SelectionTreeDialog<ReverseDialog> {
public:
    // `instance` holds the tree's image strip; the model outlives the window.
    ReverseDialogWindow(ReverseDialog& model, HINSTANCE instance)
        : SelectionTreeDialog(model, instance, kReverseTree) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;

    void ShowModelFile();
};

} // namespace kf::model::ui
