/*
 * Keeps a tree of labelled items with optional check boxes in one vector, where an item's id is
 * its index. The root is the first entry, and each later item is appended after its parent, which
 * records the new id among its children. Checking an item cascades to all its descendants that
 * have check boxes; unchecking also clears the checked flag of every ancestor. Queries tell
 * whether an item is checked, whether an unchecked item has a checked descendant, and whether
 * anything below the root is checked. AddRoot must run first, because Add needs an existing
 * parent.
 */
#include "kf/model/selection/selectiontree.h"

#include <stdexcept>
#include <utility>

namespace kf::model::selection {

SelectionTree::ItemId SelectionTree::AddRoot(std::u16string text, int image,
                                             automation::ObjectRef object) {
    if (!items_.empty())
        throw std::logic_error("a selection tree has one root");
    Item root;
    root.text = std::move(text);
    root.image = image;
    root.object = std::move(object);
    items_.push_back(std::move(root));
    return kRoot;
}

SelectionTree::ItemId SelectionTree::Add(ItemId parent, std::u16string text, int image,
                                         automation::ObjectRef object) {
    // The parent must already exist, so a child's id is always larger than its parent's.
    if (parent >= items_.size())
        throw std::out_of_range("no such parent in the selection tree");
    Item item;
    item.text = std::move(text);
    item.image = image;
    item.object = std::move(object);
    item.parent = parent;
    // The id is the index before the push: with only the root stored, size 1 gives id 1.
    const ItemId id = items_.size();
    items_.push_back(std::move(item));
    items_[parent].children.push_back(id);
    return id;
}

void SelectionTree::RemoveCheckBox(ItemId id) {
    Item& item = items_.at(id);
    item.hasCheckBox = false;
    item.checked = false;
}

void SelectionTree::CheckWithDescendants(ItemId id, bool checked) {
    // Items are appended below existing ones, so a worklist never revisits an item.
    std::vector<ItemId> pending{id};
    while (!pending.empty()) {
        Item& item = items_.at(pending.back());
        pending.pop_back();
        // An item without a check box keeps its flag, but its children are still queued, so it
        // does not stop the cascade.
        if (item.hasCheckBox)
            item.checked = checked;
        pending.insert(pending.end(), item.children.begin(), item.children.end());
    }
}

void SelectionTree::UserSetChecked(ItemId id, bool checked) {
    // A click on an item without a check box changes nothing, not even its descendants.
    if (!items_.at(id).hasCheckBox)
        return;
    CheckWithDescendants(id, checked);
    if (checked)
        return;
    // Unchecking clears the flag of every ancestor up to the root, with or without a check box;
    // checking leaves ancestors as they are.
    for (ItemId up = items_[id].parent; up != kNone; up = items_[up].parent)
        items_[up].checked = false;
}

bool SelectionTree::IsChecked(ItemId id) const {
    const Item& item = items_.at(id);
    return item.hasCheckBox && item.checked;
}

bool SelectionTree::IsPartiallySelected(ItemId id) const {
    const Item& item = items_.at(id);
    if (!item.hasCheckBox || item.checked)
        return false;
    std::vector<ItemId> pending(item.children);
    while (!pending.empty()) {
        const ItemId next = pending.back();
        pending.pop_back();
        if (IsChecked(next))
            return true;
        const auto& children = items_[next].children;
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return false;
}

bool SelectionTree::AnyCheckedBelowRoot() const {
    // A linear scan is enough because every item after the root descends from it.
    for (ItemId id = kRoot + 1; id < items_.size(); ++id)
        if (IsChecked(id))
            return true;
    return false;
}

} // namespace kf::model::selection
