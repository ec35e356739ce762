// The Windows dialog over the Test Code Generation model: three edits, OK and Cancel.
#pragma once

#include "dialogwindow.h"
#include "kf/model/ui/testcodegendialog.h"

namespace kf::model::ui {

class TestCodeGenWindow final : public DialogWindow {
public:
    // The model outlives the window.
    explicit TestCodeGenWindow(TestCodeGenDialog& model) : model_(model) {}

private:
    void OnInit() override;
    void OnCommand(int control, int code) override;
    void OnNotify(const NMHDR&) override {}

    TestCodeGenDialog& model_;
};

} // namespace kf::model::ui
