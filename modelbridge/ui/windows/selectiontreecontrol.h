// A tree control over a SelectionTree model, shared by the generation and reverse dialogs:
// the image strip, the items with their check boxes, and the user's clicks on a check box or
// Space on the selected item, which go to the model's rules; the control then shows the
// model's checks again.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <vector>

#include "kf/model/selection/selectiontree.h"

namespace kf::model::ui {

class SelectionTreeControl {
public:
    SelectionTreeControl() = default;
    ~SelectionTreeControl();
    SelectionTreeControl(const SelectionTreeControl&) = delete;
    SelectionTreeControl& operator=(const SelectionTreeControl&) = delete;

    // Fills the control from the model with the strip's images; the root is expanded.
    void Fill(HWND tree, HINSTANCE instance, const selection::SelectionTree& model);
    // Shows the model's checks.
    void ShowChecks(HWND tree, const selection::SelectionTree& model) const;
    // The user's step on the control, from its notification: `setChecked` gets the item and
    // its new state. False when the notification is none of them.
    bool OnNotify(const NMHDR& header, const selection::SelectionTree& model,
                  const std::function<void(selection::SelectionTree::ItemId, bool)>& setChecked);

private:
    HIMAGELIST images_ = nullptr;
    std::vector<HTREEITEM> items_; // by the model's item id
};

} // namespace kf::model::ui
