#include "testcodegenwindow.h"

#include <string>

namespace kf::model::ui {

namespace {

std::u16string TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int read = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

} // namespace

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
            model_.Type(field, TextOf(Control(field)));
        if (model_.Ok()) {
            End(IDOK);
            return;
        }
        if (const std::int32_t focus = model_.TakeRequests().focus)
            FocusControl(focus);
    } else if (control == kCancelButton) {
        model_.Cancel();
        End(IDCANCEL);
    }
}

} // namespace kf::model::ui
