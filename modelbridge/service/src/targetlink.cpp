// The link from an IDE target to its object-oriented model: the target's attribute "oompath".
#include "kf/model/service.h"

namespace kf::model {

using automation::kFail;
using automation::kOk;

// The output is cleared first, so any failure leaves it empty. Callers treat an empty file as a
// target with no linked model.
Status Service::ReadTargetModel(std::u16string_view targetPath, std::u16string& modelFile) {
    modelFile.clear();
    std::unique_ptr<automation::HostWorkspace> workspace;
    if (const Status status = host_.GetWorkspace(workspace); automation::Failed(status))
        return status;
    // The host calls can succeed yet hand back nothing; that case becomes kFail. The host's own
    // failures pass through unchanged.
    if (!workspace)
        return kFail;
    std::unique_ptr<automation::HostTarget> target;
    if (const Status status = workspace->OpenTarget(targetPath, target); automation::Failed(status))
        return status;
    if (!target)
        return kFail;
    std::u16string value;
    if (const Status status = target->GetAttribute(u"oompath", targetPath, value);
        automation::Failed(status))
        return status;
    modelFile = std::move(value);
    return kOk;
}

} // namespace kf::model
