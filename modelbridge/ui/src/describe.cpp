/*
 * Fills in the host-facing record of each menu item: the caption cut to kMaxItemText, the command
 * number, and either an accelerator looked up by command or an image reference into a toolbar
 * strip. DescribeRegistered picks the form from the host's description; DescribeMenu and
 * DescribeToolbar both go through DescribeTop and differ only in how an image is found, by running
 * position in the menu's own strip or by searching up to two strips for the command. Nested levels
 * get accelerators; top-level command items get images, and pop-ups get drop-down fields, while
 * their contents are described nested.
 */
#include "kf/model/ui/describe.h"

#include <algorithm>
#include <map>

namespace kf::model::ui {
namespace {

std::u16string ItemText(const MenuItem& item) {
    return item.caption.substr(0, kMaxItemText);
}

ItemRecord BaseRecord(const MenuItem& item) {
    ItemRecord record;
    // Pop-ups and separators report command 0.
    record.commandId = item.type == ItemType::Command ? item.command : 0;
    record.caption = ItemText(item);
    return record;
}

// Widest item text of a drop-down's items plus the scroll bar.
std::int32_t DropDownWidth(const Menu& items, const TextMeasure& measure) {
    int widest = 0;
    for (int i = 0, n = items.Count(); i < n; ++i)
        widest = std::max(widest, measure.TextWidth(ItemText(items.Item(i))));
    // An empty or absent sub-menu still reserves the scroll bar's width.
    return widest + measure.ScrollBarWidth();
}

void DescribeNested(Menu& menu, const std::vector<Accelerator>* table,
                    const MenuResources& resources, const TextMeasure& measure) {
    for (int i = 0, n = menu.Count(); i < n; ++i) {
        const MenuItem item = menu.Item(i);
        ItemRecord record = BaseRecord(item);
        if (item.type == ItemType::Popup) {
            if (Menu* sub = menu.Submenu(i))
                DescribeNested(*sub, table, resources, measure);
        } else if (Accelerator a;
                   item.type == ItemType::Command && FindAccelerator(table, item.command, a)) {
            record.acceleratorFlags = a.flags;
            record.acceleratorKey = a.key;
        }
        menu.Describe(i, std::move(record));
    }
}

// The top-level form; `image` gives the image of a command item at a running index.
template <typename ImageOf>
void DescribeTop(Menu& menu, const std::vector<Accelerator>* table, const MenuResources& resources,
                 const TextMeasure& measure, ImageOf image) {
    int running = 0;
    for (int i = 0, n = menu.Count(); i < n; ++i) {
        const MenuItem item = menu.Item(i);
        ItemRecord record = BaseRecord(item);
        if (item.type == ItemType::Popup) {
            record.kind = kDropDownKind;
            record.dropDownStyle = kDropDownStyle;
            if (Menu* sub = menu.Submenu(i)) {
                record.dropDownWidth = DropDownWidth(*sub, measure);
                DescribeNested(*sub, table, resources, measure);
            } else {
                record.dropDownWidth = measure.ScrollBarWidth();
            }
        } else if (item.type == ItemType::Command) {
            record.image = image(item.command, running);
        }
        // Separators and items without a number take no image; pop-ups do.
        if (item.type == ItemType::Popup || (item.type == ItemType::Command && item.command != 0))
            ++running;
        menu.Describe(i, std::move(record));
    }
}

} // namespace

// The first entry with the command wins; a null table or no match returns false and leaves `found`
// untouched.
bool FindAccelerator(const std::vector<Accelerator>* table, std::int32_t command,
                     Accelerator& found) {
    if (!table)
        return false;
    for (const Accelerator& a : *table)
        if (a.command == command) {
            found = a;
            return true;
        }
    return false;
}

void DescribeMenu(Menu& menu, std::int32_t id, DescribeMode mode, const MenuResources& resources,
                  const TextMeasure& measure) {
    const std::vector<Accelerator>* table = resources.Accelerators(id);
    if (mode == DescribeMode::Nested) {
        DescribeNested(menu, table, resources, measure);
        return;
    }
    const std::vector<std::int32_t>* strip = resources.StripCommands(id);
    DescribeTop(menu, table, resources, measure, [&](std::int32_t, int running) {
        // Images are matched by position: the n-th image-taking item gets image n, and items past
        // the strip's end get an empty reference.
        if (!strip || running >= static_cast<int>(strip->size()))
            return ImageRef{};
        return ImageRef{id, running};
    });
}

void DescribeToolbar(Menu& menu, std::int32_t id, std::int32_t secondId,
                     const MenuResources& resources, const TextMeasure& measure) {
    const std::vector<std::int32_t>* strips[2] = {
        resources.StripCommands(id), secondId == -1 ? nullptr : resources.StripCommands(secondId)};
    const std::int32_t ids[2] = {id, secondId};
    DescribeTop(
        menu, resources.Accelerators(id), resources, measure, [&](std::int32_t command, int) {
            // The first strip is searched before the second; a command at position 3 of only the
            // second strip gives ImageRef{secondId, 3}. secondId -1 means one strip.
            for (int s = 0; s < 2; ++s) {
                if (!strips[s])
                    continue;
                const auto& list = *strips[s];
                if (const auto it = std::find(list.begin(), list.end(), command); it != list.end())
                    return ImageRef{ids[s], static_cast<int>(it - list.begin())};
            }
            return ImageRef{};
        });
}

void DescribeRegistered(Menu& menu, automation::PluginMenu::Description description,
                        std::int32_t id, std::int32_t secondId, const MenuResources& resources,
                        const TextMeasure& measure) {
    using Description = automation::PluginMenu::Description;
    if (description == Description::None)
        return;
    if (description == Description::Toolbar) {
        DescribeToolbar(menu, id, secondId, resources, measure);
        return;
    }
    const DescribeMode mode =
        description == Description::TopLevel ? DescribeMode::TopLevel : DescribeMode::Nested;
    // A menu whose items are all pop-ups is a bar: each pop-up is described on its own in the
    // chosen mode and the bar's items are not. An empty menu counts as no bar.
    bool bar = menu.Count() > 0;
    for (int i = 0, n = menu.Count(); i < n && bar; ++i)
        bar = menu.Item(i).type == ItemType::Popup;
    if (!bar) {
        DescribeMenu(menu, id, mode, resources, measure);
        return;
    }
    for (int i = 0, n = menu.Count(); i < n; ++i)
        if (Menu* popup = menu.Submenu(i))
            DescribeMenu(*popup, id, mode, resources, measure);
}

} // namespace kf::model::ui
