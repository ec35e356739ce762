// The plug-in's dialogs on Windows: each runs modally over the active window (else the owner
// the service names) from the module's resources.
#pragma once

#include <windows.h>

#include "kf/model/ui/dialogs.h"

namespace kf::model::ui {

class WindowsDialogRunner final : public DialogRunner {
public:
    // `instance`: the module holding the dialog resources.
    explicit WindowsDialogRunner(HINSTANCE instance) : instance_(instance) {}
    DialogEnd RunPropertyDialog(PropertyDialog& dialog, std::uint64_t owner) override;
    DialogEnd RunTestCodeGenDialog(TestCodeGenDialog& dialog, std::uint64_t owner) override;
    DialogEnd RunGenerationDialog(GenerationDialog& dialog, std::uint64_t owner) override;
    DialogEnd RunReverseDialog(ReverseDialog& dialog, std::uint64_t owner) override;
    DialogEnd RunNewModelDialog(NewModelDialog& dialog, std::uint64_t owner) override;
    DialogEnd RunRenameDialog(RenameDialog& dialog, std::uint64_t owner) override;

private:
    HINSTANCE instance_;
};

} // namespace kf::model::ui
