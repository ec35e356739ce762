// The reverse run after the dialog's OK, in the order that never costs the model file: a
// replaced file waits aside until its successor is saved.
#include "kf/automation/names.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/filenames.h"
#include "kf/model/resources.h"
#include "kf/model/reverse/reverse.h"

namespace kf::model::reverse {

namespace {

using automation::Call;
using automation::EqualsNoCase;
using automation::Failed;
using automation::Get;
using automation::kFail;
using automation::kOk;
using automation::Put;
using automation::Value;

constexpr std::int32_t kReverseFailedText = 40200;
constexpr std::int32_t kReadOnlyText = 40404;

// One reverse run over a single model file. The replaced file sits in aside_ from the moment
// ReplaceModelFile moves it until Finish saves. Any earlier return leaves aside_ set, and the
// destructor then restores the file.
class Run {
public:
    // When the request names no model file, the target path is used with its extension replaced by
    // ".oom".
    Run(PluginHost& host, const ObjectRef& application, const ReverseRequest& request,
        FileSystem& files)
        : host_(host), application_(application), request_(request), files_(files),
          modelFile_(request.modelFile.empty() ? ReplaceExtension(request.targetPath, u".oom")
                                               : request.modelFile) {}

    // A run that ends before the new model is saved puts the replaced file back.
    ~Run() {
        if (!aside_.empty())
            files_.Move(aside_, modelFile_);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Status Execute();

private:
    // The host's answer is discarded, because these messages only inform.
    void Show(std::u16string_view text) {
        std::int32_t answer = 0;
        host_.ShowMessage(text, 0, answer);
    }
    void Show(std::int32_t id, std::u16string_view argument = {}) {
        // Only the first "%s" is replaced. A text without one is shown unchanged, and the argument
        // is dropped.
        std::u16string text(Text(id));
        if (auto at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, argument);
        Show(text);
    }

    bool ReplaceModelFile();
    ObjectRef OpenModel() const;
    bool ReadObjects(const ObjectRef& model);
    Status Finish(const ObjectRef& model, bool save);

    PluginHost& host_;
    // Both are references, so a Run must not outlive the application or request it was given.
    // RunReverse keeps it on the stack for that reason.
    const ObjectRef& application_;
    const ReverseRequest& request_;
    FileSystem& files_;
    const std::u16string modelFile_;
    std::u16string aside_; // the replaced model file while it waits
};

// The open document of the file is closed and dropped, then the file goes aside.
bool Run::ReplaceModelFile() {
    const ObjectRef workspace = Get(application_, u"ActiveWorkspace").AsObject();
    const ObjectRef children = Get(workspace, u"Children").AsObject();
    const std::int32_t count = Get(children, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i) {
        const ObjectRef child = Get(children, u"Item", {Value(i)}).AsObject();
        // The file name is compared ignoring case. Only the first matching document is closed and
        // removed from the workspace.
        if (EqualsNoCase(Get(child, u"filename").AsString(), modelFile_)) {
            Call(child, u"Close");
            Call(children, u"Remove", {Value(child), Value(true)});
            break;
        }
    }
    const std::u16string aside = modelFile_ + std::u16string(kAsideSuffix);
    // Move reports failure as a non-empty error text. In that case aside_ stays empty, so the
    // destructor has nothing to put back.
    if (const std::u16string error = files_.Move(modelFile_, aside); !error.empty()) {
        Show(error);
        return false;
    }
    // aside_ is set only after the move succeeds, so the destructor restores only a file that
    // really was moved.
    aside_ = aside;
    return true;
}

ObjectRef Run::OpenModel() const {
    const ObjectRef models = Get(application_, u"Models").AsObject();
    const std::int32_t count = Get(models, u"Count").AsInt();
    // Looks for the model among those the application has open, matching on file name without
    // regard to case. Null sends Execute on to create a new model.
    for (std::int32_t i = 0; i < count; ++i) {
        ObjectRef model = Get(models, u"Item", {Value(i)}).AsObject();
        if (EqualsNoCase(Get(model, u"Filename").AsString(), modelFile_))
            return model;
    }
    return nullptr;
}

// The tool reads the objects; false says so with 40200.
bool Run::ReadObjects(const ObjectRef& model) {
    if (Call(model, u"KestrelforgeReverse", {Value(request_.description)}).AsBool())
        return true;
    Show(kReverseFailedText);
    return false;
}

// Saving writes the model to modelFile_ and then deletes the aside file. aside_ is cleared so the
// destructor cannot move the old file back over the new one. Without a save, aside_ stays set and
// the old file returns once the run ends. The view, workspace and target steps run either way, so
// the target's "oompath" is written even when nothing was saved.
Status Run::Finish(const ObjectRef& model, bool save) {
    if (save) {
        Call(model, u"Save", {Value(modelFile_), Value(std::int32_t(0))});
        if (!aside_.empty()) {
            files_.Delete(aside_);
            aside_.clear();
        }
    }
    Call(Get(model, u"DefaultDiagram").AsObject(), u"OpenView");

    std::unique_ptr<automation::HostWorkspace> workspace;
    // A success status that still leaves the workspace null gives kFail.
    if (const Status status = host_.GetWorkspace(workspace); Failed(status) || !workspace)
        return Failed(status) ? status : kFail;
    std::unique_ptr<automation::HostTarget> target;
    if (const Status status = workspace->OpenTarget(request_.targetPath, target);
        Failed(status) || !target)
        return Failed(status) ? status : kFail;
    return target->SetAttribute(u"oompath", request_.targetPath, modelFile_);
}

Status Run::Execute() {
    const bool existed = files_.Exists(modelFile_);
    if (existed) {
        // A read-only file stops the run before anything is closed, moved or opened.
        if (files_.IsReadOnly(modelFile_)) {
            Show(kReadOnlyText, modelFile_);
            return kFail;
        }
        if (request_.mode == kModeReplaceModel) {
            if (!ReplaceModelFile())
                return kFail;
        } else {
            // In the other modes the existing file is opened into the application, so OpenModel
            // below finds it.
            Call(application_, u"OpenModel", {Value(modelFile_), Value(std::int32_t(1))});
        }
    }
    // A false answer leaves the file as it was in the modes that replace something; a new or
    // merged model keeps what the tool did read.
    const bool keepOnFailure = request_.mode == kModeNewModel || request_.mode == kModeMerge;

    // In the replace-model mode the document was closed and removed, and the file moved aside.
    // OpenModel therefore finds nothing there, and the run creates a fresh model instead.
    if (ObjectRef model = OpenModel()) {
        // Clearing the selected packages or classes happens only when an existing file was opened.
        // A new model has nothing to clear.
        if (existed &&
            (request_.mode == kModeReplacePackages || request_.mode == kModeReplaceClasses))
            ClearSelected(host_, model, request_.targetPath, request_.description, request_.mode);
        const bool read = ReadObjects(model);
        // For example, with replace packages and a failed read, no save happens and the opened
        // model is left unsaved.
        return Finish(model, read || keepOnFailure);
    }

    const ObjectRef model =
        Call(application_, u"CreateModel",
             {Value(automation::kModelClass), Value(u"|Language=Kestrelforge|Diagram=ClassDiagram"),
              Value(std::int32_t(1))})
            .AsObject();
    // A failed creation returns kFail. Any aside file is then restored by the destructor.
    if (!model)
        return kFail;
    const bool read = ReadObjects(model);
    // The file's name without folder and extension, whatever dots the folders hold.
    const std::u16string_view name = FileNamePart(modelFile_);
    const std::u16string stem(name.substr(0, name.size() - FileExtension(name).size()));
    // Name and Code are both set to the file stem after the tool has read, so the model is named
    // after its file.
    Put(model, u"Name", Value(stem));
    Put(model, u"Code", Value(stem));
    return Finish(model, read || keepOnFailure);
}

} // namespace

Status RunReverse(PluginHost& host, const ObjectRef& application, const ReverseRequest& request,
                  FileSystem& files) {
    // An empty description means nothing was chosen. The run returns kOk without creating a Run or
    // touching any file.
    if (request.description.empty())
        return kOk;
    Run run(host, application, request, files);
    return run.Execute();
}

Status RunReverse(PluginHost& host, const ObjectRef& application, const ReverseRequest& request) {
    // Same run, against the real file system.
    return RunReverse(host, application, request, RealFileSystem());
}

} // namespace kf::model::reverse
