// The IDE's commands: the plug-in's own by number, links back into models, the dockable
// views, and every other number through the command map to the tool.

#include "edge.h"
#include "kf/model/location.h"
#include "kf/model/navigation.h"
#include "kf/model/resources.h"
#include "kf/model/service.h"
#include "kf/support/files.h"

namespace kf::model {

using automation::AutomationError;
using automation::Call;
using automation::Failed;
using automation::kFail;
using automation::kInvalidArg;
using automation::kOk;
using automation::kUnexpected;
using automation::Succeeded;
using automation::Value;

namespace {

// Command numbers the IDE sends.
constexpr std::int32_t kReverseEngineer = 30003;
constexpr std::int32_t kTargetDiagram = 30004;
constexpr std::int32_t kTargetAttributes = 30005;
constexpr std::int32_t kLibraryDiagram = 30006;
constexpr std::int32_t kFindInDiagram = 30007;
constexpr std::int32_t kBrowserView = 30008;
constexpr std::int32_t kResultListView = 30009;
constexpr std::int32_t kOutputView = 30010;
constexpr std::int32_t kOpenWorkspace = 30011;
constexpr std::int32_t kPluginOptions = 30012;
constexpr std::int32_t kCheckModelForScripts = 30013;
constexpr std::int32_t kTestCodeGeneration = 30014;
// The tool's own command that opens its workspace, as the command map knows it.
constexpr std::int32_t kToolOpenWorkspace = 30000;

// The dockable views of the tool that the IDE hosts.
constexpr std::int32_t kBrowserViewId = 2100;
constexpr std::int32_t kOutputViewId = 2101;
constexpr std::int32_t kResultListViewId = 2102;

// Messages.
constexpr std::int32_t kNotLinkedText = 40405;
constexpr std::int32_t kModelNotFoundText = 40406;
constexpr std::int32_t kClassNotFoundText = 40408;

// A tool command by its number in the command map; kFail when the map does not hold it.
Status RunToolCommand(const CommandMap& commands, const ObjectRef& layoutAdapter,
                      std::int32_t number) {
    if (number < 0 || number > 0xFFFF)
        return kFail;
    const auto entry = commands.find(static_cast<std::uint16_t>(number));
    if (entry == commands.end() || !layoutAdapter)
        return kFail;
    Call(layoutAdapter, u"DoCommand", {Value(entry->second.dynamicId)});
    return kOk;
}

} // namespace

Status Service::InvokeCommand(std::int32_t commandId, std::u16string_view location) {
    if (const Status active = CheckActive(); automation::Failed(active))
        return active;
    const LocationMap parts = ParseLocation(location);
    auto value = [&parts](std::u16string_view key) { return LocationValue(parts, key); };
    const bool pluginLink = value(u"action") == u"plugin";

    // The model linked to a target; without one the user is told where to set it, and the
    // command answers what the lookup gave.
    auto withLinkedModel = [this](std::u16string_view targetPath, auto run) -> Status {
        std::u16string model;
        const Status read = ReadTargetModel(targetPath, model);
        if (model.empty()) {
            ShowMessage(kNotLinkedText);
            return read;
        }
        return run(model);
    };

    return AtEdge(*this, [&]() -> Status {
        switch (commandId) {
        case kReverseEngineer:
            return ReverseEngineer(value(u"path"));
        case kTargetDiagram:
        case kLibraryDiagram:
            if (pluginLink) {
                OpenPackageDiagram(application_, value(u"oompath"), value(u"package"));
                return kOk;
            }
            if (commandId == kTargetDiagram)
                return withLinkedModel(value(u"path"), [this](const std::u16string& model) {
                    return OpenDiagram(model, {}, nullptr);
                });
            return withLinkedModel(value(u"target"), [&](const std::u16string& model) {
                return OpenDiagram(model, value(u"path"), nullptr);
            });
        case kFindInDiagram:
            if (pluginLink) {
                SelectSymbol(application_, value(u"oompath"), value(u"package"), value(u"symbol"));
                return kOk;
            }
            return withLinkedModel(value(u"target"), [&](const std::u16string& model) {
                return FindInDiagram(model, value(u"path"), value(u"object"));
            });
        case kBrowserView:
            return host_.ToggleView(kBrowserViewId);
        case kResultListView:
            return host_.ToggleView(kResultListViewId);
        case kOutputView:
            return host_.ToggleView(kOutputViewId);
        case kOpenWorkspace:
            return RunToolCommand(commands_, layoutAdapter_, kToolOpenWorkspace);
        case kCheckModelForScripts:
            return KFCheckModel();
        case kTargetAttributes:
            return OpenAttributesDialog(value(u"path"));
        case kPluginOptions:
            return OpenOptionsDialog();
        case kTestCodeGeneration:
            return TestCodeGeneration(value(u"path"), value(u"target"));
        default:
            return RunToolCommand(commands_, layoutAdapter_, commandId);
        }
    });
}

Status Service::OpenDiagram(std::u16string_view modelFile, std::u16string_view libraryPath,
                            ObjectRef* diagram) {
    return AtEdge(*this, [&] {
        if (support::IsExistingFile(modelFile))
            Call(application_, u"OpenModel",
                 {Value(std::u16string(modelFile)), Value(std::int32_t(1))});
        ObjectRef opened = OpenLinkedDiagram(application_, modelFile, libraryPath);
        if (!opened) {
            ShowMessage(kModelNotFoundText);
            return kOk;
        }
        if (diagram)
            *diagram = std::move(opened);
        return kOk;
    });
}

// Before the tool's own model check runs: its result list and output panes are shown when
// they exist but are hidden, so that the check's report is seen.
Status Service::CheckModel() {
    for (const std::int32_t view : {kResultListViewId, kOutputViewId}) {
        automation::ViewWindowState state = automation::ViewWindowState::None;
        if (Succeeded(host_.ViewWindow(view, state)) &&
            state == automation::ViewWindowState::Hidden)
            host_.ToggleView(view);
    }
    return kOk;
}

Status Service::FindInDiagram(std::u16string_view modelFile, std::u16string_view libraryPath,
                              std::u16string_view objectName) {
    return AtEdge(*this, [&] {
        if (!model::FindInDiagram(host_, application_, modelFile, libraryPath, objectName))
            ShowMessage(kClassNotFoundText);
        return kOk;
    });
}

Status Service::ShowMessage(std::int32_t textId, std::int32_t style) {
    const std::u16string_view text = Text(textId);
    if (text.empty())
        return kInvalidArg;
    return ShowText(text, style);
}

Status Service::ShowText(std::u16string_view text, std::int32_t style) {
    std::int32_t answer = 0;
    return host_.ShowMessage(text, style, answer);
}

} // namespace kf::model
