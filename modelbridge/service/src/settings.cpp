// The plug-in's settings in the host's settings store, and what depends on them: automatic
// synchronisation of changed script objects, remembering and reopening the models of the
// tool's workspace, and the IDE's views of a model the tool closed.
#include <algorithm>
#include <string>

#include "edge.h"
#include "kf/model/location.h"
#include "kf/model/service.h"
#include "kf/model/ui/settingdefaults.h"
#include "kf/support/files.h"

namespace kf::model {

using automation::Call;
using automation::Get;
using automation::kFail;
using automation::kOk;
using automation::Value;

namespace {

// Remembered model names are "Model1" to "Model10".
constexpr std::int32_t kRememberedModels = 10;

std::u16string ModelSettingName(std::int32_t position) {
    const std::string digits = std::to_string(position);
    return u"Model" + std::u16string(digits.begin(), digits.end());
}

// The settings key that remembers the workspace's models: none (and kOk) while AutoOpenFiles
// is off; a key that does not open gives its failure.
Status ModelListKey(Service& service, std::unique_ptr<automation::HostSettingsKey>& key) {
    if (service.ReadDwordSetting(u"AutoOpenFiles") == 0)
        return kOk;
    if (const Status status = service.Host().OpenSettingsKey(kSettingsKeyPath, key);
        automation::Failed(status))
        return status;
    return key ? kOk : kFail;
}

} // namespace

std::int32_t Service::ReadDwordSetting(std::u16string_view name) {
    std::unique_ptr<automation::HostSettingsKey> key;
    if (automation::Failed(host_.OpenSettingsKey(kSettingsKeyPath, key)) || !key)
        return 0;
    std::int32_t value = 0;
    if (automation::Failed(key->ReadDword(name, value)))
        return ui::DwordSettingDefault(name);
    return value;
}

Status Service::Notify(std::int32_t kind, std::u16string_view location) {
    if (const Status status = CheckActive(); automation::Failed(status))
        return status;
    // Kind 0 and 1: a script object was saved or created in the IDE.
    if (kind != 0 && kind != 1)
        return kOk;
    if (ReadDwordSetting(u"AutoSync") == 0)
        return kOk;
    const LocationMap parts = ParseLocation(location);
    const std::u16string_view target = LocationValue(parts, u"target");
    std::u16string modelFile;
    if (automation::Failed(ReadTargetModel(target, modelFile)) || modelFile.empty())
        return kOk; // a target without a linked model has nothing to synchronise
    return AtEdge(*this, [&] {
        return SynchronizeObject(modelFile, target, LocationValue(parts, u"path"),
                                 LocationValue(parts, u"entry"), LocationValue(parts, u"type"),
                                 kind);
    });
}

Status Service::OnCloseModel(const ObjectRef& model) {
    if (!model)
        return kFail;
    return AtEdge(*this, [&] {
        const std::u16string file = Get(model, u"FileName").AsString();
        // A model never saved, or whose file is gone, has no view in the IDE to close.
        if (!support::IsExistingFile(file))
            return kFail;
        return host_.NotifyFileClosed(file);
    });
}

Status Service::RememberWorkspaceModels() {
    std::unique_ptr<automation::HostSettingsKey> key;
    if (const Status status = ModelListKey(*this, key); automation::Failed(status) || !key)
        return status;
    return AtEdge(*this, [&] {
        const ObjectRef workspace = Get(application_, u"ActiveWorkspace").AsObject();
        if (!workspace)
            return kOk;
        const ObjectRef children = Get(workspace, u"Children").AsObject();
        const std::int32_t count = Get(children, u"Count").AsInt();
        key->WriteDword(u"ModelCount", count);
        for (std::int32_t i = 0; i < std::min(count, kRememberedModels); ++i) {
            const ObjectRef child = Get(children, u"Item", {Value(i)}).AsObject();
            // Written even when empty, so a name an earlier save left at this position is
            // not reopened in place of a model that has no file.
            key->WriteString(ModelSettingName(i + 1), Get(child, u"filename").AsString());
        }
        Call(workspace, u"Close");
        return kOk;
    });
}

Status Service::ReopenWorkspaceModels() {
    std::unique_ptr<automation::HostSettingsKey> key;
    if (const Status status = ModelListKey(*this, key); automation::Failed(status) || !key)
        return status;
    return AtEdge(*this, [&] {
        const ObjectRef workspace = Get(application_, u"ActiveWorkspace").AsObject();
        Call(workspace, u"Close");
        std::int32_t count = 0;
        if (automation::Failed(key->ReadDword(u"ModelCount", count)))
            count = 0;
        count = std::clamp(count, 0, kRememberedModels);
        // A missing file keeps its position: later models still open where they were.
        for (std::int32_t n = 1; n <= count; ++n) {
            std::u16string file;
            if (automation::Failed(key->ReadString(ModelSettingName(n), file)) ||
                !support::IsExistingFile(file))
                continue;
            Call(workspace, u"AddDocument", {Value(file), Value(n - 1)});
        }
        return kOk;
    });
}

} // namespace kf::model
