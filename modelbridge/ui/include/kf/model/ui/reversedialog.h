// The reverse dialog without windows: the target's libraries and entries in a selection tree,
// the model file the target is linked to, the modes that file allows, and the user's steps.
// The Windows dialog mirrors this model into its controls and hands the steps back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kf/automation/hostcontract.h"
#include "kf/model/selection/selectiontree.h"

namespace kf::model::ui {

// Help topic of the dialog's Help button.
inline constexpr std::int32_t kReverseHelpTopic = 673;

class ReverseDialog {
public:
    struct Mode {
        std::int32_t number; // the list item's data
        std::u16string text;
    };
    // The target's Plug-in Attributes dialog ("..."); true when it closed with OK.
    using EditAttributes = std::function<bool()>;

    // The host outlives the dialog.
    ReverseDialog(automation::PluginHost& host, std::u16string targetPath);

    // Fills the tree from the target's libraries and reads the model file. A workspace,
    // target or attribute that cannot be had leaves the tree with its root alone.
    void Initialize();

    const std::u16string& TargetPath() const { return targetPath_; }
    const std::u16string& ModelFile() const { return modelFile_; }
    const std::vector<Mode>& Modes() const { return modes_; }
    int SelectedMode() const { return selectedMode_; }
    const selection::SelectionTree& Tree() const { return tree_; }

    // The user's steps: a check box clicked (or Space), a mode chosen, "...", Help.
    void UserSetChecked(selection::SelectionTree::ItemId item, bool checked);
    void SelectMode(int index);
    void SetEditAttributes(EditAttributes edit) { edit_ = std::move(edit); }
    void Browse();
    void Help();

    // OK: the selection description (empty when nothing below the root is checked) and the
    // chosen mode; the dialog closes.
    void Ok();
    void Cancel() {}
    const std::u16string& Description() const { return description_; }
    std::int32_t ModeValue() const;

private:
    bool ReadModelFile();
    void BuildModes();

    automation::PluginHost& host_;
    std::u16string targetPath_;
    std::u16string modelFile_;
    std::vector<Mode> modes_;
    int selectedMode_ = -1;
    selection::SelectionTree tree_;
    std::u16string description_;
    EditAttributes edit_;
};

} // namespace kf::model::ui
