// The Windows dialog over a GenerationDialog model: the target path, modes, boxes, main
// package list and the selection tree with its check boxes and images, mirrored from the
// model; clicks on a check box and Space on the selected item go to the model's rules, and
// the tree shows the model's checks again afterwards.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "dialogwindow.h"
#include "kf/model/ui/generationdialog.h"

namespace kf::model::ui {

class GenerationDialogWindow final : public DialogWindow {
public:
    // `instance` holds the tree's image strip; the model outlives the window.
    GenerationDialogWindow(GenerationDialog& model, HINSTANCE instance)
        : model_(model), instance_(instance) {}
    ~GenerationDialogWindow() override;

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR& header) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillTree();
    // The user set that item's box: the model's rules, then the tree shows them (after the
    // tree control's own toggle, which follows the notification).
    void UserSetChecked(HTREEITEM item);
    void ShowChecks();
    void TakeChoices();

    GenerationDialog& model_;
    HINSTANCE instance_;
    HIMAGELIST images_ = nullptr;
    std::vector<HTREEITEM> items_; // by the model's item id
};

} // namespace kf::model::ui
