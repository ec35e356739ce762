/*
 * Runs each plug-in dialog as a modal Windows dialog. It registers the common-control classes the
 * dialog needs, wraps the platform-neutral dialog model in its window class, runs it from the
 * module's resources, and reports Ok only for IDOK. Windows and save-file choosers are locals, so
 * they live exactly as long as the modal loop.
 */
#include "dialogrunner.h"

#include <commctrl.h>

#include <cstdint>

#include "generationdialogwindow.h"
#include "kf/model/ui/controls.h"
#include "newmodelwindow.h"
#include "propertydialogwindow.h"
#include "renamewindow.h"
#include "reversedialogwindow.h"
#include "savefilechooser.h"
#include "testcodegenwindow.h"

namespace kf::model::ui {

namespace {

// The calling thread's active window wins. owner is only a fallback, carried as a 64-bit number
// and turned back into a handle.
HWND OwnerWindow(std::uint64_t owner) {
    if (HWND active = GetActiveWindow())
        return active;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
}

} // namespace

DialogEnd WindowsDialogRunner::RunPropertyDialog(PropertyDialog& dialog, std::uint64_t owner) {
    // List-view classes must be registered before a dialog template that uses them is created.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WindowsSaveFileChooser chooser;
    PropertyDialogWindow window(dialog, chooser);
    // DialogBoxParamW returns -1 on failure, which also counts as Cancel.
    return window.Run(instance_, dialog.Resource(), OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                                : DialogEnd::Cancel;
}

DialogEnd WindowsDialogRunner::RunTestCodeGenDialog(TestCodeGenDialog& dialog,
                                                    std::uint64_t owner) {
    // No common-control classes are registered for this dialog.
    TestCodeGenWindow window(dialog);
    return window.Run(instance_, dialog.Resource(), OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                                : DialogEnd::Cancel;
}

DialogEnd WindowsDialogRunner::RunGenerationDialog(GenerationDialog& dialog, std::uint64_t owner) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    GenerationDialogWindow window(dialog, instance_);
    // These dialogs use fixed resource ids, whereas the property and test code dialogs ask their
    // model with Resource().
    return window.Run(instance_, kGenerationDialog, OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                                : DialogEnd::Cancel;
}

DialogEnd WindowsDialogRunner::RunReverseDialog(ReverseDialog& dialog, std::uint64_t owner) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ReverseDialogWindow window(dialog, instance_);
    return window.Run(instance_, kReverseDialog, OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                             : DialogEnd::Cancel;
}

DialogEnd WindowsDialogRunner::RunNewModelDialog(NewModelDialog& dialog, std::uint64_t owner) {
    // The chooser is declared before the window, so it is destroyed after the window that refers
    // to it.
    WindowsSaveFileChooser chooser;
    NewModelWindow window(dialog, chooser);
    return window.Run(instance_, kNewModelDialog, OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                              : DialogEnd::Cancel;
}

DialogEnd WindowsDialogRunner::RunRenameDialog(RenameDialog& dialog, std::uint64_t owner) {
    RenameWindow window(dialog);
    return window.Run(instance_, kRenameDialog, OwnerWindow(owner)) == IDOK ? DialogEnd::Ok
                                                                            : DialogEnd::Cancel;
}

} // namespace kf::model::ui
