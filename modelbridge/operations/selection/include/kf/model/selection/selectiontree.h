// The selection trees of the generation and reverse-engineering dialogs, without windows: items
// with a text, an image, an optional check box and the automation object they stand for. The
// check rules live here, so a dialog only mirrors the model into its tree control and back.
//
// Generation tree: root = the model (image 13), level 1 = packages (14), level 2 = the
// classes' diagram symbols (kind images). Reverse tree: root = the target (0), level 1 =
// libraries (1, text = library path), level 2 = entries (kind images, text = entry name).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kf/automation/automation.h"

namespace kf::model::selection {

class SelectionTree {
public:
    using ItemId = std::size_t;
    static constexpr ItemId kRoot = 0;
    static constexpr ItemId kNone = static_cast<ItemId>(-1);

    struct Item {
        std::u16string text;
        int image = 0;
        automation::ObjectRef object; // held while the tree lives
        ItemId parent = kNone;
        std::vector<ItemId> children;
        bool hasCheckBox = true;
        bool checked = false;
    };

    // The root; a tree has exactly one, added first.
    ItemId AddRoot(std::u16string text, int image, automation::ObjectRef object);
    // A child appended below `parent`.
    ItemId Add(ItemId parent, std::u16string text, int image, automation::ObjectRef object);

    bool Empty() const { return items_.empty(); }
    std::size_t Size() const { return items_.size(); }
    const Item& At(ItemId id) const { return items_.at(id); }
    const std::vector<ItemId>& Children(ItemId id) const { return items_.at(id).children; }

    // An item without a check box is never checked and never counts as selected.
    void RemoveCheckBox(ItemId id);

    // Sets the item's check and that of every descendant with a check box (what the
    // dialog does once it is filled, from the root).
    void CheckWithDescendants(ItemId id, bool checked);

    // The user set an item's check box to `checked` (a click on the box, or Space): the
    // state goes to every descendant; unchecking also unchecks every ancestor; checking
    // never checks ancestors.
    void UserSetChecked(ItemId id, bool checked);

    bool IsChecked(ItemId id) const;
    // Not checked, but at least one descendant is.
    bool IsPartiallySelected(ItemId id) const;
    // Checked or partially selected.
    bool IsSelected(ItemId id) const { return IsChecked(id) || IsPartiallySelected(id); }
    // Whether any item below the root is checked.
    bool AnyCheckedBelowRoot() const;

private:
    std::vector<Item> items_;
};

} // namespace kf::model::selection
