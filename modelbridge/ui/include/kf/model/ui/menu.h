// A small menu abstraction: what the description, the menus built from the tool's XML and the
// pop-up trims need of a menu, so their rules are plain functions tested without windows. The
// Windows edge puts it over a menu handle; TreeMenu keeps a menu in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/automation/hostcontract.h"

namespace kf::model::ui {

enum class ItemType { Command, Separator, Popup };

// One item as a menu shows it: a pop-up's command number is 0.
struct MenuItem {
    ItemType type = ItemType::Command;
    std::int32_t command = 0;
    std::u16string caption;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The longest item text a description reads.
inline constexpr std::size_t kMaxItemText = 1024;

// The image of an item: the image at `index` of the bitmap strip `strip`; none when index < 0.
struct ImageRef {
    std::int32_t strip = 0;
    int index = -1;
    bool Present() const { return index >= 0; }
    friend bool operator==(const ImageRef&, const ImageRef&) = default;
};

// The description record an item carries to the host, with its image still a reference into
// a strip (the Windows edge renders it into a bitmap of its own).
struct ItemRecord {
    std::int32_t kind = 0; // 0 command, 1 drop-down list
    std::int32_t commandId = 0;
    std::uint16_t acceleratorFlags = 0;
    std::uint16_t acceleratorKey = 0;
    ImageRef image;
    std::int32_t dropDownWidth = 0;
    std::int32_t dropDownStyle = 0;
    std::u16string caption; // empty: no caption

    friend bool operator==(const ItemRecord&, const ItemRecord&) = default;
};

inline constexpr std::int32_t kDropDownKind = 1;
// Vertical scroll bar, automatic horizontal scrolling, drop-down list.
inline constexpr std::int32_t kDropDownStyle = 0x200043;

// A menu by position. `position` == Count() appends; positions out of range are ignored by
// the changing operations and give an empty item or null elsewhere.
class Menu {
public:
    virtual ~Menu() = default;
    virtual int Count() const = 0;
    virtual MenuItem Item(int position) const = 0;
    // The pop-up's own items; null for other items. Owned by this menu.
    virtual Menu* Submenu(int position) = 0;
    virtual void Remove(int position) = 0;
    virtual void InsertCommand(int position, std::int32_t command, std::u16string_view caption) = 0;
    virtual void InsertSeparator(int position) = 0;
    // The new pop-up's items, empty; null when it could not be made.
    virtual Menu* InsertPopup(int position, std::u16string_view caption) = 0;
    // Rewrites the item as owner-drawn with the record as its data.
    virtual void Describe(int position, ItemRecord record) = 0;
};

// A menu kept in memory.
class TreeMenu final : public Menu {
public:
    struct Node {
        MenuItem item;
        std::unique_ptr<TreeMenu> submenu;
        std::optional<ItemRecord> record;
    };

    TreeMenu() = default;
    // A menu of the contract's entries (a separator is an entry without number and caption).
    static std::unique_ptr<TreeMenu> FromEntries(const std::vector<automation::MenuEntry>& entries);
    // The contract's entries of this menu; an empty pop-up is lost, as MenuEntry cannot hold it.
    std::vector<automation::MenuEntry> ToEntries() const;

    int Count() const override { return static_cast<int>(nodes_.size()); }
    MenuItem Item(int position) const override;
    Menu* Submenu(int position) override;
    void Remove(int position) override;
    void InsertCommand(int position, std::int32_t command, std::u16string_view caption) override;
    void InsertSeparator(int position) override;
    Menu* InsertPopup(int position, std::u16string_view caption) override;
    void Describe(int position, ItemRecord record) override;

    const std::vector<Node>& Nodes() const { return nodes_; }
    TreeMenu* Popup(int position);
    const TreeMenu* Popup(int position) const;

private:
    bool Valid(int position) const { return position >= 0 && position < Count(); }
    bool Insertable(int position) const { return position >= 0 && position <= Count(); }
    std::vector<Node> nodes_;
};

// Appends the contract's entries to a menu (a separator is an entry without number and
// caption, a pop-up one with items).
void AppendEntries(Menu& menu, const std::vector<automation::MenuEntry>& entries);

// The position of the first item with that caption (exact), or -1.
int FindCaption(const Menu& menu, std::u16string_view caption);
// The position of the first item with that command number, or -1.
int FindCommand(const Menu& menu, std::int32_t command);

} // namespace kf::model::ui
