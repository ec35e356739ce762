// The generation dialog without windows: what it shows once initialised from the active model
// (target path, application library, modes, main packages, the selection tree), the user's
// choices, and its OK, Help and Cancel. The same dialog checks the model in check-only mode.
// The Windows dialog mirrors this model into its controls and hands the user's steps back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"
#include "kf/model/selection/generationchoices.h"
#include "kf/model/selection/selectiontree.h"

namespace kf::model::ui {

// The dialog's title in each mode.
inline constexpr std::u16string_view kGenerationTitle = u"Kestrelforge Generation";
inline constexpr std::u16string_view kCheckModelTitle = u"Check Model for Kestrelforge";

// Help topic of the dialog's Help button.
inline constexpr std::int32_t kGenerationHelpTopic = 674;

class GenerationDialog {
public:
    // What runs after the common OK steps in generation mode; says how the dialog closes.
    using Generate = std::function<selection::OkOutcome(const selection::GenerationChoices&)>;

    struct Mode {
        std::int32_t number; // the list item's data
        std::u16string text;
    };
    struct Package {
        automation::ObjectRef object;
        std::u16string name;
    };

    // `application` is the tool's application object (null: none). The host outlives the
    // dialog.
    GenerationDialog(automation::PluginHost& host, automation::ObjectRef application,
                     bool checkOnly);

    // Fills the dialog from the application's active model. A failing automation call
    // throws kf::automation::AutomationError: the dialog does not open.
    void Initialize();

    // What the window shows.
    bool CheckOnly() const { return checkOnly_; }
    std::u16string_view Title() const { return checkOnly_ ? kCheckModelTitle : kGenerationTitle; }
    const std::u16string& TargetPath() const { return targetPath_; }
    const std::u16string& ApplicationLibrary() const { return applicationLibrary_; }
    bool TargetExists() const { return targetExists_; }
    bool BackupEnabled() const { return backupEnabled_; }
    bool OkEnabled() const { return okEnabled_; }
    const std::vector<Mode>& Modes() const { return modes_; }
    int SelectedMode() const { return selectedMode_; }
    const std::vector<Package>& Packages() const { return packages_; }
    int SelectedPackage() const { return selectedPackage_; }
    bool MainPackageEnabled() const { return mainPackageEnabled_; }
    bool CheckModelChecked() const { return checkModel_; }
    bool BackupChecked() const { return backup_; }
    // The controls the mode hides.
    const std::vector<std::int32_t>& HiddenControls() const { return hidden_; }
    const selection::SelectionTree& Tree() const { return tree_; }

    // The user's steps.
    // A click on an item's check box or Space on it: the item's new state (the rules of the
    // tree apply). Items without a check box ignore it.
    void UserSetChecked(selection::SelectionTree::ItemId item, bool checked);
    void SelectMode(int index);
    void SelectPackage(int index);
    void SetCheckModel(bool checked) { checkModel_ = checked; }
    void SetBackup(bool checked) { backup_ = checked; }

    // The generation run OK hands the choices to in generation mode.
    void SetGenerate(Generate generate) { generate_ = std::move(generate); }

    // OK: how the dialog ends, or that it stays open after a message.
    selection::OkOutcome Ok();
    void Help();
    void Cancel() {}

    // The mode value the generation reads: 2 replace target, 3 replace libraries, else 4.
    std::int32_t ModeValue() const;
    selection::GenerationChoices Choices(automation::ObjectRef model) const;

private:
    void FillTree(const automation::ObjectRef& model);
    void FillPackageClasses(selection::SelectionTree::ItemId packageItem,
                            const automation::ObjectRef& package);
    void PreselectMainPackage();
    void ShowMessage(std::int32_t textId);

    automation::PluginHost& host_;
    automation::ObjectRef application_;
    bool checkOnly_;
    std::u16string targetPath_;
    std::u16string applicationLibrary_;
    bool targetExists_ = false;
    bool backupEnabled_ = true;
    bool okEnabled_ = true;
    std::vector<Mode> modes_;
    int selectedMode_ = -1;
    std::vector<Package> packages_;
    int selectedPackage_ = -1;
    bool mainPackageEnabled_ = true;
    bool checkModel_ = false;
    bool backup_ = false;
    std::vector<std::int32_t> hidden_;
    selection::SelectionTree tree_;
    Generate generate_;
};

// A symbol's code as the generation tree lists it: without a suffix unchanged; " : 1" cut
// off; any other suffix from " : " on marks a further symbol of a listed class (nothing).
std::optional<std::u16string> ListedSymbolCode(std::u16string_view code);

} // namespace kf::model::ui
