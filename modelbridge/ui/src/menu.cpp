/*
 * Builds and reads back a tree of menu items. TreeMenu keeps its items in nodes_, each with an
 * optional owned submenu and an optional item record. FromEntries and AppendEntries turn
 * automation MenuEntry lists into menus, and ToEntries turns a TreeMenu back into entries.
 * Positions are indices into nodes_, and an invalid position is ignored or gives an empty result.
 */
#include "kf/model/ui/menu.h"

namespace kf::model::ui {

using automation::MenuEntry;

std::unique_ptr<TreeMenu> TreeMenu::FromEntries(const std::vector<MenuEntry>& entries) {
    auto menu = std::make_unique<TreeMenu>();
    AppendEntries(*menu, entries);
    return menu;
}

void AppendEntries(Menu& menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        // Each entry is appended at the current end, so the menu keeps the entries' order. This
        // relies on Insertable accepting Count() as a position.
        const int end = menu.Count();
        if (entry.IsPopup()) {
            // If a popup cannot be inserted, its items are dropped with it.
            if (Menu* sub = menu.InsertPopup(end, entry.caption))
                AppendEntries(*sub, entry.items);
        } else if (entry.command == 0 && entry.caption.empty()) {
            menu.InsertSeparator(end);
        } else {
            menu.InsertCommand(end, entry.command, entry.caption);
        }
    }
}

std::vector<MenuEntry> TreeMenu::ToEntries() const {
    std::vector<MenuEntry> out;
    for (const Node& node : nodes_) {
        // A separator comes out with command 0 and an empty caption, so AppendEntries reads it
        // back as a separator.
        MenuEntry entry{node.item.command, node.item.caption, {}};
        if (node.submenu)
            entry.items = node.submenu->ToEntries();
        // The record's image is reduced to whether one is present.
        if (const auto& r = node.record)
            entry.record =
                automation::MenuRecord{r->kind,           r->commandId,       r->acceleratorFlags,
                                       r->acceleratorKey, r->image.Present(), r->dropDownStyle,
                                       r->caption};
        out.push_back(std::move(entry));
    }
    return out;
}

MenuItem TreeMenu::Item(int position) const {
    // An invalid position gives a default MenuItem.
    return Valid(position) ? nodes_[std::size_t(position)].item : MenuItem{};
}

Menu* TreeMenu::Submenu(int position) {
    // Returns the same submenu as Popup, typed as a Menu.
    return Popup(position);
}

TreeMenu* TreeMenu::Popup(int position) {
    return Valid(position) ? nodes_[std::size_t(position)].submenu.get() : nullptr;
}

const TreeMenu* TreeMenu::Popup(int position) const {
    return Valid(position) ? nodes_[std::size_t(position)].submenu.get() : nullptr;
}

void TreeMenu::Remove(int position) {
    // Erasing a node destroys its submenu, so pointers to it from InsertPopup or Popup become
    // dangling.
    if (Valid(position))
        nodes_.erase(nodes_.begin() + position);
}

void TreeMenu::InsertCommand(int position, std::int32_t command, std::u16string_view caption) {
    if (Insertable(position))
        nodes_.insert(nodes_.begin() + position,
                      Node{{ItemType::Command, command, std::u16string(caption)}, nullptr, {}});
}

void TreeMenu::InsertSeparator(int position) {
    if (Insertable(position))
        nodes_.insert(nodes_.begin() + position, Node{{ItemType::Separator, 0, {}}, nullptr, {}});
}

Menu* TreeMenu::InsertPopup(int position, std::u16string_view caption) {
    if (!Insertable(position))
        return nullptr;
    auto sub = std::make_unique<TreeMenu>();
    // The pointer stays valid when nodes_ reallocates, because the submenu lives on the heap and
    // the node only owns it.
    TreeMenu* items = sub.get();
    nodes_.insert(nodes_.begin() + position,
                  Node{{ItemType::Popup, 0, std::u16string(caption)}, std::move(sub), {}});
    return items;
}

void TreeMenu::Describe(int position, ItemRecord record) {
    if (Valid(position))
        nodes_[std::size_t(position)].record = std::move(record);
}

int FindCaption(const Menu& menu, std::u16string_view caption) {
    // Returns the first item whose caption matches exactly, whatever its type, or -1 if none does.
    for (int i = 0, n = menu.Count(); i < n; ++i)
        if (menu.Item(i).caption == caption)
            return i;
    return -1;
}

int FindCommand(const Menu& menu, std::int32_t command) {
    // Only command items match, so a popup or separator with the same number is passed over.
    for (int i = 0, n = menu.Count(); i < n; ++i)
        if (const MenuItem item = menu.Item(i);
            item.type == ItemType::Command && item.command == command)
            return i;
    return -1;
}

} // namespace kf::model::ui
