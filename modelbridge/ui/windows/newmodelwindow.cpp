#include "newmodelwindow.h"

#include <array>
#include <cstdint>

#include "kf/model/ui/controls.h"

namespace kf::model::ui {

namespace {

constexpr std::array<int, 4> kFields = {kAppNameEdit, kPackageNameEdit, kModelNameEdit,
                                        kModelFileNameEdit};

} // namespace

void NewModelWindow::ReadFields() {
    for (const int field : kFields)
        model_.Type(field, WindowText(Control(field)));
}

// Only a field whose text differs is written, so that the caret of the field being typed in
// stays where it is.
void NewModelWindow::ShowFields() {
    for (const int field : kFields)
        if (WindowText(Control(field)) != model_.Field(field))
            SetText(Control(field), model_.Field(field));
    SetText(Control(kMessageLine), model_.Message());
}

void NewModelWindow::OnInit() {
    SendMessageW(Control(kAppNameEdit), EM_LIMITTEXT, kNewModelNameLimit, 0);
    ShowFields();
    FocusControl(model_.Focus());
}

void NewModelWindow::OnCommand(int control, int code) {
    if (code == EN_KILLFOCUS) {
        // Every edit's text as it stands: a text put into another field without a leave of
        // its own (pasted by a tool, set by a program) is not overwritten by the fields that
        // follow.
        for (const int field : kFields)
            if (field == control) {
                ReadFields();
                model_.Leave(field);
                ShowFields();
            }
        return;
    }
    if (code != BN_CLICKED)
        return;
    switch (control) {
    case kOkButton:
        ReadFields();
        if (model_.Ok()) {
            End(IDOK);
            return;
        }
        ShowFields();
        FocusControl(model_.Focus());
        break;
    case kCancelButton:
        model_.Cancel();
        End(IDCANCEL);
        break;
    case kBrowseButton:
        ReadFields();
        model_.Browse(chooser_, reinterpret_cast<std::uintptr_t>(Window()));
        ShowFields();
        break;
    case kHelpButton:
        model_.Help();
        break;
    default:
        break;
    }
}

} // namespace kf::model::ui
