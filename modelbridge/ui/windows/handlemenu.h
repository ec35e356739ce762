// The menu abstraction over a menu handle, and the description of a menu handle for the host:
// records allocated as the host frees them (CoTaskMemAlloc, SysAllocString, a bitmap of its
// own per image), the strips and accelerator tables loaded from the plug-in's module.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "kf/model/ui/describe.h"
#include "kf/model/ui/menu.h"

namespace kf::model::ui {

// Makes the bitmap of an image reference; 0 when there is none.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual HBITMAP Render(const ImageRef& image) = 0;
};

class HandleMenu final : public Menu {
public:
    // `images` may be null (no images); both outlive the menu.
    HandleMenu(HMENU menu, ImageSource* images) : menu_(menu), images_(images) {}

    int Count() const override;
    MenuItem Item(int position) const override;
    Menu* Submenu(int position) override;
    void Remove(int position) override;
    void InsertCommand(int position, std::int32_t command, std::u16string_view caption) override;
    void InsertSeparator(int position) override;
    Menu* InsertPopup(int position, std::u16string_view caption) override;
    void Describe(int position, ItemRecord record) override;

    HMENU Handle() const { return menu_; }

private:
    HMENU menu_;
    ImageSource* images_;
    std::map<HMENU, std::unique_ptr<HandleMenu>> submenus_;
};

// The tables of a module: accelerator tables (LoadAccelerators) and the strips whose bitmap
// and toolbar resource both load. Images are drawn from an image list of the strip (16-pixel
// images, transparent colour 0x7F7F7F) on the menu colour into bitmaps of the image size in
// the screen's format; the lists are destroyed with this object.
//
// All images are drawn on one canvas, a 32-bit DIB section, and each image's bitmap is made
// from its bits in the screen's format. Under Wine every call that asks the display for its
// format (a screen DC, a compatible bitmap, selecting a device-dependent bitmap into a DC,
// each image list draw onto one) costs round trips to the window system's server, several
// per image when each image was drawn on a compatible bitmap of its own; the canvas asks once.
class ModuleResources final : public MenuResources, public ImageSource {
public:
    explicit ModuleResources(HINSTANCE module) : module_(module) {}
    ~ModuleResources() override;
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

    const std::vector<Accelerator>* Accelerators(std::int32_t id) const override;
    const std::vector<std::int32_t>* StripCommands(std::int32_t id) const override;
    HBITMAP Render(const ImageRef& image) override;

private:
    struct Strip {
        std::vector<std::int32_t> commands;
        HANDLE list = nullptr; // HIMAGELIST
        int width = 0;
        int height = 0;
    };
    struct Canvas {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr; // the DIB section
        void* bits = nullptr;     // its pixels, top-down rows
        BITMAPINFO info{};
        HGDIOBJ old = nullptr; // the DC's own bitmap
        HBRUSH back = nullptr; // the menu colour
        int planes = 0;        // the screen's format
        int bitsPerPixel = 0;
    };
    Strip* Load(std::int32_t id) const;
    // The canvas with a bitmap of this size selected; false when it cannot be had.
    bool PrepareCanvas(int width, int height);
    HINSTANCE module_;
    Canvas canvas_;
    mutable std::map<std::int32_t, std::unique_ptr<std::vector<Accelerator>>> accelerators_;
    mutable std::map<std::int32_t, std::unique_ptr<Strip>> strips_;
};

// Text as the screen's device context measures it, and the system's scroll bar width.
class ScreenMeasure final : public TextMeasure {
public:
    int TextWidth(std::u16string_view text) const override;
    int ScrollBarWidth() const override;
};

// A new menu of the contract's entries: a menu bar when every entry is a pop-up, else a
// pop-up menu. Null when it could not be made.
HMENU BuildMenu(const std::vector<automation::MenuEntry>& entries);

// Frees the records of a menu and its submenus the way the host does (for a menu the plug-in
// described but could not hand over).
void FreeRecords(HMENU menu);

} // namespace kf::model::ui
