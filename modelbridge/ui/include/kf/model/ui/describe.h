// Describing a menu for the host: every item rewritten owner-drawn with a record that carries
// its caption, command number, shortcut (from the accelerator table with the menu's id) or
// image (from the bitmap strip with that id), and, for a pop-up on a toolbar, the drop-down
// list's width and style. A missing table or strip only leaves items bare.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// Accelerator flags as the platform's tables keep them.
inline constexpr std::uint16_t kAccelVirtKey = 0x01;
inline constexpr std::uint16_t kAccelShift = 0x04;
inline constexpr std::uint16_t kAccelControl = 0x08;
inline constexpr std::uint16_t kAccelAlt = 0x10;

struct Accelerator {
    std::uint16_t flags = 0;
    std::uint16_t key = 0;
    std::int32_t command = 0;
};

// The tables a description reads, by resource id.
class MenuResources {
public:
    virtual ~MenuResources() = default;
    // The accelerator table; null when there is none.
    virtual const std::vector<Accelerator>* Accelerators(std::int32_t id) const = 0;
    // The command number of each image of the bitmap strip, in strip order (its toolbar
    // resource); null when the strip is missing.
    virtual const std::vector<std::int32_t>* StripCommands(std::int32_t id) const = 0;
};

// Text measured as the screen's device context draws menu text.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int TextWidth(std::u16string_view text) const = 0;
    virtual int ScrollBarWidth() const = 0;
};

// The plug-in's own tables (resources/accelerators.def and toolbars.def), the ones the
// resource script compiles.
const MenuResources& BuiltInResources();

// The size of the images of a strip (16 x 16 or 16 x 15); 0 x 0 for an unknown strip.
struct ImageSize {
    int width = 0;
    int height = 0;
};
ImageSize StripImageSize(std::int32_t id);

enum class DescribeMode {
    Nested = 0,   // a nested or context menu: shortcuts, submenus described likewise
    TopLevel = 1, // a menu given to the host as a whole: images, submenus become drop-downs
};

void DescribeMenu(Menu& menu, std::int32_t id, DescribeMode mode, const MenuResources& resources,
                  const TextMeasure& measure);

// As DescribeMenu in top-level mode, but an item's image is the one whose listed command
// number equals the item's: first in strip `id`, then in `secondId` (-1 for none).
void DescribeToolbar(Menu& menu, std::int32_t id, std::int32_t secondId,
                     const MenuResources& resources, const TextMeasure& measure);

// Describes a menu as the plug-in registers it with the host: a menu bar (every item a
// pop-up, as a menu resource loads) has each pop-up described as the menu the host shows;
// any other menu, and every toolbar, is described itself.
void DescribeRegistered(Menu& menu, automation::PluginMenu::Description description,
                        std::int32_t id, std::int32_t secondId, const MenuResources& resources,
                        const TextMeasure& measure);

// The flags and key of the first entry of the table with that command number; false when none.
bool FindAccelerator(const std::vector<Accelerator>* table, std::int32_t command,
                     Accelerator& found);

} // namespace kf::model::ui
