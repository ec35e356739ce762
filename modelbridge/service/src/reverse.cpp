// Reverse engineering from a target's context menu, and the automatic synchronisation of a
// script object the IDE saved.
#include "kf/model/reverse/reverse.h"
#include "edge.h"
#include "kf/model/selection/descriptions.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/service.h"
#include "kf/model/ui/reversedialog.h"

namespace kf::model {

using automation::Call;
using automation::Get;
using automation::kOk;
using automation::Value;

namespace {

// The message shown when the model's reverse call answers false.
constexpr std::int32_t kReverseFailedText = 40200;

} // namespace

Status Service::ReverseEngineer(std::u16string_view targetPath) {
    return AtEdge(*this, [&]() -> Status {
        ui::ReverseDialog dialog(host_, std::u16string(targetPath));
        // Lets the dialog open the attributes dialog for its current target. The callback reports
        // true only when that dialog ended with Ok.
        dialog.SetEditAttributes([this, &dialog] {
            ui::DialogEnd end = ui::DialogEnd::Cancel;
            OpenAttributesDialog(dialog.TargetPath(), &end);
            return end == ui::DialogEnd::Ok;
        });
        dialog.Initialize();
        // Cancelling is not an error, so the caller gets kOk.
        if (dialogs_->RunReverseDialog(dialog, DialogOwner()) != ui::DialogEnd::Ok)
            return kOk;
        reverse::ReverseRequest request;
        // The target comes from the caller. The model file, description and mode come from what
        // the user chose in the dialog.
        request.targetPath = targetPath;
        request.modelFile = dialog.ModelFile();
        request.description = dialog.Description();
        request.mode = dialog.ModeValue();
        return reverse::RunReverse(host_, application_, request);
    });
}

Status Service::SynchronizeObject(std::u16string_view modelFile, std::u16string_view targetPath,
                                  std::u16string_view libraryPath, std::u16string_view entry,
                                  std::u16string_view type, std::int32_t kind) {
    ObjectRef diagram;
    // A diagram that fails to open, or opens as null, ends the synchronisation quietly with kOk.
    if (automation::Failed(OpenDiagram(modelFile, libraryPath, &diagram)) || !diagram)
        return kOk;
    // Type texts are the three letters of a source extension ("srw").
    if (type.size() != 3)
        return kOk;
    // The existing class is removed for every kind. Only kind 0 goes on to read the object back
    // in.
    reverse::RemoveObjectClass(application_, targetPath, libraryPath, entry);
    if (kind != 0)
        return kOk;
    // An unknown type gives an empty kind name in the description instead of failing.
    const selection::ObjectKind* objectKind = selection::KindOfSynchronisationType(type);
    const std::u16string description = selection::SingleObjectDescription(
        targetPath, libraryPath, entry, objectKind ? objectKind->name : std::u16string_view());
    // A diagram that names no model has nothing to read the object into.
    const ObjectRef model = Get(diagram, u"Model").AsObject();
    if (!model)
        return kOk;
    // Only a false answer from the model shows the message. The caller still gets kOk.
    if (!Call(model, u"KestrelforgeReverse", {Value(description)}).AsBool())
        ShowMessage(kReverseFailedText);
    return kOk;
}

} // namespace kf::model
