/*
 * Prepares the reverse dialog for a target file. Initialize lists the target's libraries and their
 * entries in a selection tree under a root for the target path, checks them all, and offers modes
 * that depend on whether the model file exists. ReadModelFile takes the model file from the
 * target's oompath attribute. If that read fails, the tree holds only the unchecked root and no
 * modes are built. Browse lets an edit_ callback act, then rereads the model file and rebuilds the
 * modes.
 */
#include "kf/model/ui/reversedialog.h"

#include "kf/model/selection/descriptions.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/selection/links.h"
#include "kf/support/files.h"

namespace kf::model::ui {

using automation::Failed;
using selection::SelectionTree;

namespace {

// The dialog's modes by their item data.
constexpr std::int32_t kModeNewModel = 0;
constexpr std::int32_t kModeMerge = 1;
constexpr std::int32_t kModeReplaceModel = 2;
constexpr std::int32_t kModeReplacePackages = 3;
constexpr std::int32_t kModeReplaceClasses = 4;

} // namespace

ReverseDialog::ReverseDialog(automation::PluginHost& host, std::u16string targetPath)
    : host_(host), targetPath_(std::move(targetPath)) {}

// The target's "oompath", else the target file with ".oom"; false when the workspace, the
// target or the attribute cannot be had.
bool ReverseDialog::ReadModelFile() {
    std::unique_ptr<automation::HostWorkspace> workspace;
    std::unique_ptr<automation::HostTarget> target;
    std::u16string value;
    if (Failed(host_.GetWorkspace(workspace)) || !workspace ||
        Failed(workspace->OpenTarget(targetPath_, target)) || !target ||
        Failed(target->GetAttribute(u"oompath", targetPath_, value)))
        return false;
    modelFile_ = selection::ModelFileOf(value, targetPath_);
    return true;
}

void ReverseDialog::BuildModes() {
    // An existing model offers the merge and replace modes, with Merge selected first. Otherwise
    // the only mode creates a new model.
    if (support::IsExistingFile(modelFile_)) {
        modes_ = {{kModeMerge, u"Merge with existing Object Oriented Model"},
                  {kModeReplaceModel, u"Replace existing Object Oriented Model"},
                  {kModeReplacePackages, u"Replace selected Packages and Classes"},
                  {kModeReplaceClasses, u"Replace selected Classes"}};
    } else {
        modes_ = {{kModeNewModel, u"Create a new Object Oriented Model"}};
    }
    selectedMode_ = 0;
}

void ReverseDialog::Initialize() {
    tree_.AddRoot(targetPath_, selection::kTargetImage, nullptr);
    if (!ReadModelFile())
        return;
    std::unique_ptr<automation::HostWorkspace> workspace;
    std::unique_ptr<automation::HostTarget> target;
    std::unique_ptr<automation::HostLibraries> libraries;
    // The workspace and target are opened again here. If any step fails, the tree keeps only its
    // root, but it is still checked and the modes are still built.
    if (!Failed(host_.GetWorkspace(workspace)) && workspace &&
        !Failed(workspace->OpenTarget(targetPath_, target)) && target &&
        !Failed(target->GetLibraries(libraries)) && libraries) {
        std::unique_ptr<automation::HostLibrary> library;
        // Reading stops at the first status other than kOk or at a null library.
        while (libraries->Next(library) == automation::kOk && library) {
            std::u16string path;
            // A library whose path cannot be read is left out along with its entries.
            if (Failed(library->GetPath(path)))
                continue;
            const auto item =
                tree_.Add(SelectionTree::kRoot, path, selection::kLibraryImage, nullptr);
            // A library whose entries do not read is listed without them.
            std::unique_ptr<automation::HostEntries> entries;
            if (Failed(library->GetEntries(entries)) || !entries)
                continue;
            std::optional<automation::HostEntry> entry;
            while (entries->Next(entry) == automation::kOk && entry)
                if (const auto* kind = selection::KindOfEntryType(entry->type))
                    tree_.Add(item, entry->name, kind->image, nullptr);
        }
    }
    tree_.CheckWithDescendants(SelectionTree::kRoot, true);
    BuildModes();
}

void ReverseDialog::UserSetChecked(SelectionTree::ItemId item, bool checked) {
    // Unlike the generation dialog, there is no check-box test, because every item here keeps its
    // box.
    if (item < tree_.Size())
        tree_.UserSetChecked(item, checked);
}

void ReverseDialog::SelectMode(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < modes_.size())
        selectedMode_ = index;
}

void ReverseDialog::Browse() {
    // Nothing happens without a callback or when it returns false. A failed reread keeps the old
    // model file and modes.
    if (!edit_ || !edit_())
        return;
    if (ReadModelFile())
        BuildModes();
}

void ReverseDialog::Help() {
    host_.ShowHelp(kReverseHelpTopic);
}

void ReverseDialog::Ok() {
    description_.clear();
    // description_ stays empty when nothing below the root is checked.
    if (tree_.AnyCheckedBelowRoot())
        description_ = selection::ReverseDescription(tree_, targetPath_);
}

std::int32_t ReverseDialog::ModeValue() const {
    // A selection outside the mode list reads as kModeNewModel.
    if (selectedMode_ < 0 || static_cast<std::size_t>(selectedMode_) >= modes_.size())
        return kModeNewModel;
    return modes_[static_cast<std::size_t>(selectedMode_)].number;
}

} // namespace kf::model::ui
