// The seam between the service and the platform's dialogs: the service builds a dialog model
// and hands it to a runner, which shows it modally over the owner window (Windows) or plays
// it without a window (tests). The plug-in module of the in-memory host has no windows: its
// runner answers every dialog as if the user cancelled it, so nothing is written.
#pragma once

#include <cstdint>

#include "kf/model/ui/generationdialog.h"
#include "kf/model/ui/newmodeldialog.h"
#include "kf/model/ui/propertydialog.h"
#include "kf/model/ui/renamedialog.h"
#include "kf/model/ui/reversedialog.h"
#include "kf/model/ui/testcodegendialog.h"

namespace kf::model::ui {

enum class DialogEnd { Ok, Cancel };

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the dialog modally over `owner` (the active window; 0 for none) until OK or Cancel
    // closes it.
    virtual DialogEnd RunPropertyDialog(PropertyDialog& dialog, std::uint64_t owner) = 0;

    // Test Code Generation; a runner without it ends the dialog as cancelled.
    virtual DialogEnd RunTestCodeGenDialog(TestCodeGenDialog& dialog, std::uint64_t) {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }

    // The generation dialog, initialised; a runner without windows cancels it.
    virtual DialogEnd RunGenerationDialog(GenerationDialog& dialog, std::uint64_t) {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }

    // The reverse dialog, initialised; a runner without windows cancels it.
    virtual DialogEnd RunReverseDialog(ReverseDialog& dialog, std::uint64_t) {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }

    // The New Model dialog, initialised; a runner without windows cancels it.
    virtual DialogEnd RunNewModelDialog(NewModelDialog& dialog, std::uint64_t) {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }

    // The Rename dialog; a runner without windows cancels it.
    virtual DialogEnd RunRenameDialog(RenameDialog& dialog, std::uint64_t) {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }
};

// A runner without windows: every dialog ends as if cancelled.
class CancellingDialogRunner final : public DialogRunner {
public:
    DialogEnd RunPropertyDialog(PropertyDialog& dialog, std::uint64_t) override {
        dialog.Cancel();
        return DialogEnd::Cancel;
    }
};

} // namespace kf::model::ui
