// A dialog with a selection tree that mirrors a model's: the user's clicks on a check box and
// Space on the selected item go to the model's rules, and the tree shows the model's checks
// again once the tree control has finished with the click or key that changed them. Model:
// a dialog model with Tree() and UserSetChecked(item, checked).
#pragma once

#include <windows.h>

#include "dialogwindow.h"
#include "selectiontreecontrol.h"

namespace kf::model::ui {

template <class Model> class SelectionTreeDialog : public DialogWindow {
protected:
    // `instance` holds the tree's image strip; the model outlives the window.
    SelectionTreeDialog(Model& model, HINSTANCE instance, int treeControl)
        : model_(model), instance_(instance), treeControl_(treeControl) {}

    void FillTree() { tree_.Fill(Control(treeControl_), instance_, model_.Tree()); }

    bool OnMessage(UINT message, WPARAM, LPARAM) override {
        if (message != kShowChecks)
            return false;
        tree_.ShowChecks(Control(treeControl_), model_.Tree());
        return true;
    }

    void OnNotify(const NMHDR& header) override {
        if (header.idFrom != static_cast<UINT_PTR>(treeControl_))
            return;
        // The tree control's own toggle follows the notification.
        tree_.OnNotify(header, model_.Tree(),
                       [this](selection::SelectionTree::ItemId id, bool checked) {
                           model_.UserSetChecked(id, checked);
                           PostMessageW(Window(), kShowChecks, 0, 0);
                       });
    }

    Model& model_;

private:
    static constexpr UINT kShowChecks = WM_APP + 1;

    HINSTANCE instance_;
    int treeControl_;
    SelectionTreeControl tree_;
};

} // namespace kf::model::ui
