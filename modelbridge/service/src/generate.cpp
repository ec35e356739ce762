// The generation dialog's two commands: the model check (the dialog in check-only mode) and
// code generation into the workspace's target, with the modelling view's entry before it.
#include "edge.h"
#include "kf/model/generation/generation.h"
#include "kf/model/service.h"
#include "kf/model/ui/generationdialog.h"

namespace kf::model {

using automation::Failed;
using automation::kFail;
using automation::kOk;

namespace {

// Workspace commands.
constexpr std::int32_t kRefreshWorkspace = 1033;
constexpr std::int32_t kOpenPainters = 1084;

constexpr std::int32_t kPaintersOpenText = 40100;
constexpr std::int32_t kNoWorkspaceText = 40103;

} // namespace

Status Service::KFCheckModel() {
    return AtEdge(*this, [&] {
        ui::GenerationDialog dialog(host_, application_, true);
        dialog.Initialize();
        // The check's dialog end is ignored; the command answers kOk unless an automation error
        // ends it.
        dialogs_->RunGenerationDialog(dialog, DialogOwner());
        return kOk;
    });
}

Status Service::CodeGeneration() {
    return AtEdge(*this, [&]() -> Status {
        std::unique_ptr<automation::HostWorkspace> workspace;
        // The workspace is fetched before the dialog opens, so without one no dialog appears; a
        // failing host status is passed back as it is.
        if (const Status status = host_.GetWorkspace(workspace); Failed(status))
            return status;
        if (!workspace)
            return kFail;
        ui::GenerationDialog dialog(host_, application_, false);
        // The generation itself runs from inside the dialog through this callback, with the
        // choices the user made there.
        dialog.SetGenerate([this](const selection::GenerationChoices& choices) {
            return generation::RunGeneration(host_, choices);
        });
        dialog.Initialize();
        // Any end other than Ok leaves the workspace and the target untouched.
        if (dialogs_->RunGenerationDialog(dialog, DialogOwner()) != ui::DialogEnd::Ok)
            return kOk;
        std::int32_t result = 0;
        // After Ok the workspace is refreshed first, its numeric answer ignored, and only then is
        // the dialog's target opened and rebuilt.
        if (const Status status = workspace->ExecuteCommand(kRefreshWorkspace, 2, u"", result);
            Failed(status))
            return status;
        std::unique_ptr<automation::HostTarget> target;
        if (const Status status = workspace->OpenTarget(dialog.TargetPath(), target);
            Failed(status))
            return status;
        if (!target)
            return kFail;
        // The rebuild gets 1 only for the replace-objects mode and 0 for every other mode.
        return target->Rebuild(dialog.ModeValue() == selection::kModeReplaceObjects ? 1 : 0);
    });
}

// Not wrapped in AtEdge itself; CodeGeneration wraps its own automation calls.
Status Service::GenerateFromModellingView() {
    std::unique_ptr<automation::HostWorkspace> workspace;
    // Unlike in CodeGeneration, a missing workspace here is shown to the user before failing.
    if (Failed(host_.GetWorkspace(workspace)) || !workspace) {
        ShowMessage(kNoWorkspaceText);
        return kFail;
    }
    std::int32_t painters = 0;
    if (const Status status = workspace->ExecuteCommand(kOpenPainters, 0, u"", painters);
        Failed(status))
        return status;
    // Any nonzero answer from the command shows a message and stops before generation begins.
    if (painters != 0) {
        ShowMessage(kPaintersOpenText);
        return kFail;
    }
    return CodeGeneration();
}

} // namespace kf::model
