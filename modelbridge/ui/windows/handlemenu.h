// The menu abstraction over a menu handle, and the description of a menu handle for the host:
// records allocated as the host frees them (CoTaskMemAlloc, SysAllocString, a bitmap of its
// own per image), the strips and accelerator tables loaded from the plug-in's module.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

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
// images, transparent colour 0x7F7F7F) into bitmaps of the image size; the lists are
// destroyed with this object.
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
    Strip* Load(std::int32_t id) const;
    HINSTANCE module_;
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
