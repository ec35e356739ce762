/*
 * Copies each of the model's fields into the control of the same id. OK types them all back; when
 * Ok refuses, the dialog stays open and focuses the control the model requests, if any.
 */
#include "testcodegenwindow.h"

#include <string>

namespace kf::model::ui {

void TestCodeGenWindow::OnInit() {
    for (const std::int32_t field : TestCodeGenDialog::kFields)
        SetWindowTextW(Control(field),
                       reinterpret_cast<const wchar_t*>(model_.Field(field).c_str()));
}

void TestCodeGenWindow::OnCommand(int control, int code) {
    if (code != BN_CLICKED)
        return;
    if (control == kOkButton) {
        for (const std::int32_t field : TestCodeGenDialog::kFields)
            model_.Type(field, WindowText(Control(field)));
        if (model_.Ok()) {
            End(IDOK);
            return;
        }
        // A focus of 0 means no request.
        if (const std::int32_t focus = model_.TakeRequests().focus)
            FocusControl(focus);
    } else if (control == kCancelButton) {
        model_.Cancel();
        End(IDCANCEL);
    }
}

} // namespace kf::model::ui
