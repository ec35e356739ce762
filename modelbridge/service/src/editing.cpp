// The model-side operations of drawing, as the IDE and the modelling view reach them: a new
// model, the jump from a class to its script object, class defaults and renaming.
#include "kf/model/editing/editing.h"
#include "edge.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/scriptobject.h"
#include "kf/model/service.h"

namespace kf::model {

using automation::kOk;

Status Service::NewModel(std::int32_t modelKind) {
    // Any other model kind succeeds without opening the dialog.
    if (modelKind != automation::kModelClass)
        return kOk;
    // Each operation here runs inside AtEdge, so an automation error raised by the dialogs or the
    // editing helpers is shown to the user and answers kFail.
    return AtEdge(*this, [&]() -> Status {
        ui::NewModelDialog dialog(host_, *files_);
        dialog.Initialize();
        // Cancel or any end other than Ok returns kOk with nothing built.
        if (dialogs_->RunNewModelDialog(dialog, DialogOwner()) != ui::DialogEnd::Ok)
            return kOk;
        editing::NewModelNames names;
        names.application = dialog.ApplicationName();
        names.package = dialog.PackageName();
        names.model = dialog.ModelName();
        names.file = dialog.FileName();
        // The names are read from the dialog only after it closed with Ok.
        editing::BuildNewModel(application_, names);
        return kOk;
    });
}

Status Service::OpenSelectedPainter(bool reports) {
    return AtEdge(*this, [&] {
        model::OpenSelectedPainter(host_, application_, reports);
        return kOk;
    });
}

Status Service::FindSelectedInWorkspace() {
    return AtEdge(*this, [&] {
        model::FindSelectedInWorkspace(host_, application_);
        return kOk;
    });
}

Status Service::CheckSecondApplication(bool& found) {
    // Reset first, so it stays false when an automation error ends the call early.
    found = false;
    return AtEdge(*this, [&] {
        found = editing::WarnSecondApplication(host_, application_);
        return kOk;
    });
}

Status Service::AddClassDefaults(std::u16string_view kind) {
    return AtEdge(*this, [&] {
        // The defaults go to the last drawn class, not to the selection.
        editing::AddDefaultMembers(editing::LastDrawnClass(application_), kind);
        return kOk;
    });
}

Status Service::RenameSelected() {
    return AtEdge(*this, [&]() -> Status {
        // Only the first selected object is renamed; with nothing selected the command succeeds
        // without a dialog.
        const ObjectRef object = editing::FirstSelected(application_);
        if (!object)
            return kOk;
        // The dialog starts from the object's current Name.
        ui::RenameDialog dialog(host_, automation::Get(object, u"Name").AsString());
        if (dialogs_->RunRenameDialog(dialog, DialogOwner()) != ui::DialogEnd::Ok)
            return kOk;
        editing::Rename(object, dialog.Result());
        return kOk;
    });
}

} // namespace kf::model
