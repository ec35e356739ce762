// The Windows dialog over a PropertyDialog model: the report list of names and values, and
// the editor the model opens laid over the selected row's value cell.
#pragma once

#include "dialogwindow.h"
#include "kf/model/ui/propertydialog.h"

namespace kf::model::ui {

class PropertyDialogWindow final : public DialogWindow {
public:
    // Both outlive the window.
    PropertyDialogWindow(PropertyDialog& model, SaveFileChooser& chooser)
        : model_(model), chooser_(chooser) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR& header) override;

    // The edit's text into the model, when the edit is in use.
    void TakeEditText();
    // The row's value cell as the model holds it.
    void ShowRow(int row);
    // The editor the model chose, over the selected row's value cell; the others hidden.
    void ShowEditor();
    void ApplyRequests();

    PropertyDialog& model_;
    SaveFileChooser& chooser_;
    bool showing_ = false; // the window itself changes the list or editors
};

} // namespace kf::model::ui
