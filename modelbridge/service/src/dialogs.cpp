// The commands that open the plug-in's settings dialogs: Plug-in Options over the settings
// key, Plug-in Attributes over one target's link to its model.
#include "kf/model/service.h"
#include "kf/model/ui/controls.h"

namespace kf::model {

using automation::kFail;
using automation::kOk;

namespace {

// The dialogs' messages through the service's message box.
class ServiceMessages final : public ui::MessageSink {
public:
    explicit ServiceMessages(Service& service) : service_(service) {}
    void ShowMessage(std::int32_t textId) override { service_.ShowMessage(textId); }

private:
    Service& service_;
};

} // namespace

std::uint64_t Service::DialogOwner() {
    std::uint64_t window = 0;
    if (automation::Failed(host_.MainWindow(window)))
        return 0;
    return window;
}

Status Service::OpenOptionsDialog() {
    // Without the key (or the settings interface) the dialog still opens, with no rows.
    std::unique_ptr<automation::HostSettingsKey> key;
    if (automation::Failed(host_.OpenSettingsKey(kSettingsKeyPath, key)))
        key.reset();
    ServiceMessages messages(*this);
    const auto dialog =
        ui::MakeOptionsDialog(std::move(key), version_.major, version_.build, messages);
    dialogs_->RunPropertyDialog(*dialog, DialogOwner());
    return kOk;
}

Status Service::OpenAttributesDialog(std::u16string_view targetPath, ui::DialogEnd* end) {
    if (end)
        *end = ui::DialogEnd::Cancel;
    // The host's own lookups end the command silently with their result.
    std::unique_ptr<automation::HostWorkspace> workspace;
    if (const Status status = host_.GetWorkspace(workspace); automation::Failed(status))
        return status;
    if (!workspace)
        return kFail;
    // A target that does not open or read is the user's to know about; no dialog opens.
    std::unique_ptr<automation::HostTarget> target;
    Status status = workspace->OpenTarget(targetPath, target);
    std::u16string modelFile;
    if (automation::Succeeded(status) && !target)
        status = kFail;
    if (automation::Succeeded(status))
        status = target->GetAttribute(u"oompath", targetPath, modelFile);
    if (automation::Failed(status)) {
        ShowMessage(ui::kUnexpectedErrorText);
        return status;
    }
    ServiceMessages messages(*this);
    const auto dialog =
        ui::MakeAttributesDialog(std::move(target), targetPath, modelFile, messages);
    const ui::DialogEnd closed = dialogs_->RunPropertyDialog(*dialog, DialogOwner());
    if (end)
        *end = closed;
    return kOk;
}

} // namespace kf::model
