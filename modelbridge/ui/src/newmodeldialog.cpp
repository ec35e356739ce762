/*
 * Holds the four text fields of the new-model dialog, addressed by control id. Type fills the
 * fields, Leave completes them from one another as focus moves on, and Ok checks them. The package
 * name, model name and file name follow the application name until the user makes them differ,
 * which the *Edited_ flags track. Ok either refuses, leaving a message in message_ and a control
 * to focus in focus_, or accepts once it has shown the file can be created by creating and
 * deleting it. Initialize must run first, because DefaultFileName uses the directory it records.
 */
#include "kf/model/ui/newmodeldialog.h"

#include "kf/automation/names.h"
#include "kf/model/resources.h"
#include "kf/model/ui/controls.h"
#include "kf/support/namerule.h"
#include "trimmed.h"

namespace kf::model::ui {

namespace {

using detail::Trimmed;

constexpr std::int32_t kNameMissingText = 40300;
constexpr std::int32_t kNameInvalidText = 40301;
constexpr std::int32_t kModelExistsText = 40302;
constexpr std::int32_t kFileInvalidText = 40303;

// Maps the four edit ids to their fields_ slots. Any other id gives -1.
int IndexOf(std::int32_t id) {
    switch (id) {
    case kAppNameEdit:
        return 0;
    case kPackageNameEdit:
        return 1;
    case kModelNameEdit:
        return 2;
    case kModelFileNameEdit:
        return 3;
    default:
        return -1;
    }
}

} // namespace

NewModelDialog::NewModelDialog(automation::PluginHost& host, FileSystem& files)
    : host_(host), files_(files) {}

void NewModelDialog::Initialize() {
    message_.clear();
    focus_ = kAppNameEdit;
    directory_ = files_.CurrentDirectory();
}

const std::u16string& NewModelDialog::Field(std::int32_t id) const {
    // Unknown ids read as a shared empty string.
    static const std::u16string kNone;
    const int index = IndexOf(id);
    return index < 0 ? kNone : fields_[static_cast<std::size_t>(index)];
}

// Slot does not check the id: an unknown id would index fields_ with the size_t form of -1.
// Callers pass only the four edit ids.
std::u16string& NewModelDialog::Slot(std::int32_t id) {
    return fields_[static_cast<std::size_t>(IndexOf(id))];
}

void NewModelDialog::Type(std::int32_t id, std::u16string_view text) {
    if (IndexOf(id) < 0)
        return;
    // Only the application name is cut to kNewModelNameLimit characters.
    Slot(id) = id == kAppNameEdit ? text.substr(0, kNewModelNameLimit) : text;
}

std::u16string NewModelDialog::ApplicationName() const {
    // All four getters return the field trimmed, so surrounding blanks never count in comparisons
    // or checks.
    return Trimmed(fields_[0]);
}
std::u16string NewModelDialog::PackageName() const {
    return Trimmed(fields_[1]);
}
std::u16string NewModelDialog::ModelName() const {
    return Trimmed(fields_[2]);
}
std::u16string NewModelDialog::FileName() const {
    return Trimmed(fields_[3]);
}

std::u16string NewModelDialog::DefaultFileName(std::u16string_view modelName) const {
    std::u16string name = directory_;
    // A drive's root already ends in its separator; a second one would make a name that
    // compares unequal to the same file written the usual way.
    if (name.empty() || (name.back() != u'\\' && name.back() != u'/'))
        name += u'\\';
    name += modelName;
    name += u".oom";
    return name;
}

// For example, leaving the application field with "Shop" fills the package and model names with
// "Shop" and the file name with the directory plus "Shop.oom", skipping any field the user has
// made differ.
void NewModelDialog::Leave(std::int32_t id) {
    const std::u16string application = ApplicationName();
    switch (id) {
    case kAppNameEdit:
        // Leaving an empty application name changes nothing.
        if (application.empty())
            return;
        if (!packageEdited_)
            Slot(kPackageNameEdit) = application;
        if (!modelEdited_)
            Slot(kModelNameEdit) = application;
        if (!fileEdited_)
            Slot(kModelFileNameEdit) = DefaultFileName(ModelName());
        return;
    case kModelNameEdit:
        // An emptied model name falls back to the application name. Since the flag is recomputed
        // here, retyping the application name makes the model name follow it again.
        if (ModelName().empty())
            Slot(kModelNameEdit) = application;
        modelEdited_ = ModelName() != application;
        if (!fileEdited_)
            Slot(kModelFileNameEdit) = DefaultFileName(ModelName());
        return;
    case kPackageNameEdit:
        if (PackageName().empty())
            Slot(kPackageNameEdit) = application;
        packageEdited_ = PackageName() != application;
        return;
    case kModelFileNameEdit: {
        // The fallback is worked out before the slot may be replaced. The file name is compared
        // with it without regard to case.
        const std::u16string fallback = DefaultFileName(ModelName());
        if (FileName().empty())
            Slot(kModelFileNameEdit) = fallback;
        fileEdited_ = !automation::EqualsNoCase(FileName(), fallback);
        return;
    }
    default:
        return;
    }
}

void NewModelDialog::Browse(SaveFileChooser& chooser, std::uint64_t owner) {
    SaveFileRequest request;
    request.owner = owner;
    request.filter = u"OOM Files (*.oom)|*.oom||";
    request.defaultExtension = u".oom";
    // The chooser starts from the field cut to kNewModelBrowseLimit. A cancelled choice leaves the
    // field as it was.
    request.initialName = Slot(kModelFileNameEdit).substr(0, kNewModelBrowseLimit);
    std::u16string chosen;
    if (chooser.Choose(request, chosen))
        Slot(kModelFileNameEdit) = std::move(chosen);
}

void NewModelDialog::Help() {
    host_.ShowHelp(kNewModelHelpTopic);
}

void NewModelDialog::Refuse(std::u16string text, std::int32_t focus) {
    message_ = std::move(text);
    focus_ = focus;
}

// The checks run in order: missing name, illegal name, existing file, then a file that cannot be
// created. Each refusal focuses the control at fault.
bool NewModelDialog::Ok() {
    message_.clear();
    const std::u16string application = ApplicationName();
    if (application.empty()) {
        Refuse(std::u16string(Text(kNameMissingText)), kAppNameEdit);
        return false;
    }
    if (!support::IsLegalName(application)) {
        std::u16string text(Text(kNameInvalidText));
        // Only the first "%s" in the text is replaced with the name.
        if (const auto at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, application);
        Refuse(std::move(text), kAppNameEdit);
        return false;
    }
    const std::u16string file = FileName();
    if (files_.Exists(file)) {
        Refuse(std::u16string(Text(kModelExistsText)), kModelFileNameEdit);
        return false;
    }
    // A non-empty result from Create counts as failure.
    if (!files_.Create(file, {}).empty()) {
        Refuse(std::u16string(Text(kFileInvalidText)), kModelFileNameEdit);
        return false;
    }
    // The probe file is deleted again, and the result of Delete is not checked.
    files_.Delete(file);
    return true;
}

} // namespace kf::model::ui
