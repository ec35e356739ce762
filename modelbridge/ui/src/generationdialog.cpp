/*
 * Holds the state of the generation dialog. Initialize reads the active model through automation
 * calls, works out the target file, whether it exists and its application library, and fills a
 * selection tree with the packages and their generated diagram symbols. The mode list, the main
 * package choice and the hidden controls depend on checkOnly_ and on whether the target file
 * exists. UserSetChecked, SelectMode and SelectPackage then record the user's choices, and Ok
 * either checks the model or hands GenerationChoices to the generate_ callback. Initialize must
 * run before Ok, because Choices reads the packages_ and tree_ that Initialize fills.
 */
#include "kf/model/ui/generationdialog.h"

#include <array>

#include "kf/model/check/check.h"
#include "kf/model/filenames.h"
#include "kf/model/resources.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/ui/controls.h"
#include "kf/support/files.h"

namespace kf::model::ui {

using automation::AutomationError;
using automation::Call;
using automation::Get;
using automation::ObjectRef;
using automation::Value;
using selection::OkOutcome;
using selection::SelectionTree;

namespace {

constexpr std::int32_t kWrongLanguageText = 40102;
constexpr std::u16string_view kScriptLanguage = u"Kestrelforge";

std::u16string ExtendedAttribute(const ObjectRef& object, std::u16string_view name) {
    // The attribute is read through the object's GetExtendedAttribute call and taken as a string.
    return Call(object, u"GetExtendedAttribute", {Value(std::u16string(name))}).AsString();
}

// The objects of a collection member, by index from 0.
std::vector<ObjectRef> Items(const ObjectRef& owner, std::u16string_view member) {
    std::vector<ObjectRef> items;
    const ObjectRef collection = Get(owner, member).AsObject();
    // An owner without the collection gives an empty list rather than failing.
    if (!collection)
        return items;
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i)
        items.push_back(Get(collection, u"Item", {Value(i)}).AsObject());
    return items;
}

// A member that reads false; empty (the object does not know it) is not false.
bool ReadsFalse(const Value& value) {
    return !value.IsEmpty() && !value.AsBool();
}

} // namespace

// A code without " : " is listed whole. A code with the separator is listed only when everything
// from its first occurrence on is exactly " : 1", and then without that suffix. For example,
// "Order : 1" gives "Order", "Order : 2" gives nullopt, and "A : B : 1" gives nullopt because its
// suffix is " : B : 1".
std::optional<std::u16string> ListedSymbolCode(std::u16string_view code) {
    constexpr std::u16string_view kSeparator = u" : ";
    const auto at = code.find(kSeparator);
    if (at == std::u16string_view::npos)
        return std::u16string(code);
    if (code.substr(at) != u" : 1")
        return std::nullopt;
    return std::u16string(code.substr(0, at));
}

GenerationDialog::GenerationDialog(automation::PluginHost& host, ObjectRef application,
                                   bool checkOnly)
    : host_(host), application_(std::move(application)), checkOnly_(checkOnly) {}

void GenerationDialog::Initialize() {
    const ObjectRef model = Get(application_, u"ActiveModel").AsObject();
    if (model) {
        const std::u16string modelFile = Get(model, u"Filename").AsString();
        targetPath_ = ExtendedAttribute(model, u"TargetPath");
        // Without a stored TargetPath, the target is the model file name with its extension
        // replaced by ".kft", and backup is switched off for it.
        if (targetPath_.empty()) {
            targetPath_ = ReplaceExtension(modelFile, u".kft");
            backupEnabled_ = false;
        }
        // Only an existing target is opened to read its applib property.
        targetExists_ = support::IsExistingFile(targetPath_);
        if (targetExists_) {
            // Without the workspace or the target the application library stays unknown.
            std::unique_ptr<automation::HostWorkspace> workspace;
            std::unique_ptr<automation::HostTarget> target;
            if (automation::Succeeded(host_.GetWorkspace(workspace)) && workspace &&
                automation::Succeeded(workspace->OpenTarget(targetPath_, target)) && target) {
                std::u16string value;
                // A failed read leaves applicationLibrary_ unchanged.
                if (automation::Succeeded(target->GetProperty(u"applib", value)))
                    applicationLibrary_ = std::move(value);
            }
        }
        // Packages keep the collection's order, so an index into packages_ matches the order of
        // the tree's package children and of the main package list.
        for (ObjectRef& package : Items(model, u"Packages")) {
            std::u16string name = Get(package, u"Name").AsString();
            packages_.push_back({std::move(package), std::move(name)});
        }
        FillTree(model);
    }
    // With no active model there are no packages, so OK stays disabled.
    okEnabled_ = !packages_.empty();

    // Check-only mode returns before the modes are built and before any main package is
    // preselected.
    if (checkOnly_) {
        hidden_ = {kTargetPathEdit, kBrowseButton, kCheckModelBox,
                   kBackupBox,      kModeList,     kMainPackageList};
        return;
    }
    hidden_ = {kBrowseButton};
    if (targetExists_) {
        modes_ = {{selection::kModeReplaceTarget, u"Replace existing Kestrelforge Target"},
                  {selection::kModeReplaceLibraries,
                   u"Replace selected Kestrelforge Libraries and Objects"},
                  {selection::kModeReplaceObjects, u"Replace selected Kestrelforge Objects"}};
        // Index 2 selects the third entry, replacing only the selected objects, by default.
        selectedMode_ = 2;
    } else {
        modes_ = {{selection::kModeNewTarget, u"Create a new Kestrelforge Target"}};
        selectedMode_ = 0;
    }
    PreselectMainPackage();
}

void GenerationDialog::FillTree(const ObjectRef& model) {
    // The root stands for the model and is labelled with its file name.
    tree_.AddRoot(Get(model, u"Filename").AsString(), selection::kModelImage, model);
    for (const Package& package : packages_) {
        const SelectionTree::ItemId item =
            tree_.Add(SelectionTree::kRoot, package.name, selection::kPackageImage, package.object);
        FillPackageClasses(item, package.object);
    }
    // Everything is checked first, and only then do packages lose their check box, so a package
    // without a box still reads as checked.
    tree_.CheckWithDescendants(SelectionTree::kRoot, true);
    // Only a Generated that reads false takes the box away: a package the tool gives no such
    // member keeps it. Listed classes were generated when they were read.
    for (const SelectionTree::ItemId package : tree_.Children(SelectionTree::kRoot))
        if (ReadsFalse(Get(tree_.At(package).object, u"Generated")))
            tree_.RemoveCheckBox(package);
}

// Each symbol's object is read once; the symbols are then listed kind by kind in the tree's
// order, each kind in diagram order.
void GenerationDialog::FillPackageClasses(SelectionTree::ItemId packageItem,
                                          const ObjectRef& package) {
    struct Listed {
        ObjectRef symbol;
        std::u16string text;
        const selection::ObjectKind* kind;
    };
    std::vector<Listed> listed;
    const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
    // A package without a default diagram gets no children.
    if (!diagram)
        return;
    for (ObjectRef& symbol : Items(diagram, u"Symbols")) {
        const ObjectRef object = Get(symbol, u"Object").AsObject();
        // Symbols without an object, or whose object is not generated, are skipped.
        if (!object || !Get(object, u"Generated").AsBool())
            continue;
        const selection::ObjectKind* kind =
            selection::FindKind(Get(object, u"Stereotype").AsString());
        // Symbols whose stereotype names no known kind are left out.
        if (!kind)
            continue;
        std::optional<std::u16string> text = ListedSymbolCode(Get(symbol, u"Code").AsString());
        if (!text)
            continue;
        listed.push_back({std::move(symbol), std::move(*text), kind});
    }
    // Kinds are compared by pointer, so FindKind and KindsInTreeOrder must hand out the same
    // ObjectKind objects. Each entry matches exactly one kind, so it is moved out only once.
    for (const selection::ObjectKind* kind : selection::KindsInTreeOrder())
        for (Listed& entry : listed)
            if (entry.kind == kind)
                tree_.Add(packageItem, std::move(entry.text), kind->image, std::move(entry.symbol));
}

void GenerationDialog::PreselectMainPackage() {
    // With no packages, selectedPackage_ keeps its initial value.
    if (packages_.empty())
        return;
    selectedPackage_ = 0;
    // When the application library is known, the first package whose LibraryPath resolves, through
    // the host's library list for this target, to that library becomes the main package. The
    // choice is then locked, because SelectPackage ignores picks while mainPackageEnabled_ is
    // false.
    if (applicationLibrary_.empty())
        return;
    for (std::size_t i = 0; i < packages_.size(); ++i) {
        std::u16string entry;
        const std::u16string library = ExtendedAttribute(packages_[i].object, u"LibraryPath");
        if (automation::Succeeded(host_.GetLibraryListEntry(library, targetPath_, entry)) &&
            entry == applicationLibrary_) {
            selectedPackage_ = static_cast<int>(i);
            mainPackageEnabled_ = false;
            return;
        }
    }
}

void GenerationDialog::UserSetChecked(SelectionTree::ItemId item, bool checked) {
    // Out-of-range items and items whose check box was removed ignore the click.
    if (item < tree_.Size() && tree_.At(item).hasCheckBox)
        tree_.UserSetChecked(item, checked);
}

void GenerationDialog::SelectMode(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < modes_.size())
        selectedMode_ = index;
}

void GenerationDialog::SelectPackage(int index) {
    // Picks are ignored once PreselectMainPackage has locked the choice.
    if (index >= 0 && static_cast<std::size_t>(index) < packages_.size() && mainPackageEnabled_)
        selectedPackage_ = index;
}

// A negative selection and kModeNewTarget both map to kModeReplaceObjects. For example, when the
// target does not exist, selectedMode_ 0 holds kModeNewTarget, so the result is
// kModeReplaceObjects.
std::int32_t GenerationDialog::ModeValue() const {
    if (selectedMode_ < 0)
        return selection::kModeReplaceObjects;
    const std::int32_t mode = modes_[static_cast<std::size_t>(selectedMode_)].number;
    if (mode == selection::kModeReplaceTarget || mode == selection::kModeReplaceLibraries)
        return mode;
    return selection::kModeReplaceObjects;
}

selection::GenerationChoices GenerationDialog::Choices(ObjectRef model) const {
    selection::GenerationChoices choices;
    choices.application = application_;
    choices.model = std::move(model);
    choices.targetPath = targetPath_;
    choices.applicationLibrary = applicationLibrary_;
    choices.mode = ModeValue();
    choices.checkModel = checkModel_;
    // Backup is asked for only when the user chose it and the target path came from the model's
    // TargetPath attribute.
    choices.backup = backup_ && backupEnabled_;
    // With no selected package, mainPackage keeps its default.
    if (selectedPackage_ >= 0)
        choices.mainPackage = packages_[static_cast<std::size_t>(selectedPackage_)].object;
    // The choices point at this dialog's tree, so they must not outlive the dialog.
    choices.tree = &tree_;
    return choices;
}

void GenerationDialog::ShowMessage(std::int32_t textId) {
    std::int32_t answer = 0;
    // The host's answer is read into a local and not used.
    host_.ShowMessage(Text(textId), 0, answer);
}

// The checks run in order. No application cancels, no active model closes with Ok and does
// nothing, a script language other than the expected one shows a message and keeps the dialog
// open, and check-only mode runs the check and closes. Otherwise generation runs, or the dialog
// cancels when no generate_ callback is set.
OkOutcome GenerationDialog::Ok() {
    try {
        if (!application_)
            return OkOutcome::Cancel;
        const ObjectRef model = Get(application_, u"ActiveModel").AsObject();
        if (!model)
            return OkOutcome::Ok;
        const ObjectRef language = Get(model, u"ObjectLanguage").AsObject();
        if (Get(language, u"Name").AsString() != kScriptLanguage) {
            ShowMessage(kWrongLanguageText);
            return OkOutcome::StayOpen;
        }
        if (checkOnly_) {
            check::CheckModel(host_, model, tree_, true);
            return OkOutcome::Ok;
        }
        if (!generate_)
            return OkOutcome::Cancel;
        return generate_(Choices(model));
    } catch (const AutomationError& error) {
        // A failing call ends the operation with its text.
        std::int32_t answer = 0;
        host_.ShowMessage(error.Description(), 0, answer);
        return OkOutcome::Cancel;
    } catch (const std::exception&) {
        // Any other std::exception shows the generic error text. Exceptions not derived from
        // std::exception propagate to the caller.
        ShowMessage(kUnexpectedErrorText);
        return OkOutcome::Cancel;
    }
}

void GenerationDialog::Help() {
    host_.ShowHelp(kGenerationHelpTopic);
}

} // namespace kf::model::ui
