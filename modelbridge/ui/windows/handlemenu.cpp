/*
 * Implements the Menu abstraction over a Win32 menu handle and the parts that describe it for the
 * host: an owner-drawn item whose item data points at a CoTaskMemAlloc record holding a BSTR
 * caption and a bitmap of its own. HandleMenu creates submenu wrappers on demand and caches them
 * by handle; Describe asks its ImageSource to render each image. ModuleResources loads accelerator
 * tables and toolbar strips from a module on first use and keeps them, drawing each image on one
 * reused DIB canvas. BuildMenu makes a menu from entries, and FreeRecords releases records as the
 * host would.
 */
#include "handlemenu.h"

#include <commctrl.h>
#include <oleauto.h>

#include <cstddef>
#include <string>

#include "KFGenericPlugin.h"

namespace kf::model::ui {

// The record is the host's: its fields' widths and order are fixed.
static_assert(offsetof(KFPMenuItemRecord, kind) == 0 && sizeof(KFPMenuItemRecord::kind) == 4);
static_assert(offsetof(KFPMenuItemRecord, commandId) == 4 &&
              sizeof(KFPMenuItemRecord::commandId) == 4);
static_assert(offsetof(KFPMenuItemRecord, acceleratorFlags) == 8 &&
              sizeof(KFPMenuItemRecord::acceleratorFlags) == 2);
static_assert(offsetof(KFPMenuItemRecord, acceleratorKey) == 10 &&
              sizeof(KFPMenuItemRecord::acceleratorKey) == 2);
static_assert(offsetof(KFPMenuItemRecord, image) == 12 && sizeof(KFPMenuItemRecord::image) == 4);
static_assert(offsetof(KFPMenuItemRecord, dropDownWidth) == 16 &&
              sizeof(KFPMenuItemRecord::dropDownWidth) == 4);
static_assert(offsetof(KFPMenuItemRecord, dropDownStyle) == 20 &&
              sizeof(KFPMenuItemRecord::dropDownStyle) == 4);
static_assert(offsetof(KFPMenuItemRecord, caption) == 24 &&
              sizeof(KFPMenuItemRecord::caption) == sizeof(void*));

namespace {

// Pixels of this colour in a strip's bitmap become the image list's mask, so they are drawn as
// transparent.
constexpr COLORREF kTransparent = RGB(0x7F, 0x7F, 0x7F);
constexpr WORD kToolbarResource = 241; // RT_TOOLBAR

// Each UTF-16 unit is copied as one wchar_t, which on Windows is the same encoding.
std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Only owner-drawn items with nonzero item data count as carrying a record, so a plain item's data
// is never freed as one.
KFPMenuItemRecord* RecordOf(const MENUITEMINFOW& mi) {
    return (mi.fType & MFT_OWNERDRAW) && mi.dwItemData
               ? reinterpret_cast<KFPMenuItemRecord*>(mi.dwItemData)
               : nullptr;
}

// Releases what a record owns, in the host's way: the BSTR (SysFreeString accepts null), the
// bitmap stored as a 32-bit handle value, and then the record itself.
void FreeRecord(KFPMenuItemRecord* record) {
    SysFreeString(record->caption);
    if (record->image)
        DeleteObject(LongToHandle(static_cast<LONG>(record->image)));
    CoTaskMemFree(record);
}

} // namespace

// GetMenuItemCount returns -1 on failure; callers then see an empty menu.
int HandleMenu::Count() const {
    const int n = GetMenuItemCount(menu_);
    return n < 0 ? 0 : n;
}

MenuItem HandleMenu::Item(int position) const {
    // Room for kMaxItemText characters plus the terminator; a longer string comes back cut short,
    // and a failed query returns a default MenuItem.
    wchar_t text[kMaxItemText + 1] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
    mi.dwTypeData = text;
    mi.cch = kMaxItemText;
    MenuItem item;
    if (!GetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &mi))
        return item;
    // A described item's record holds the caption the host draws, so it takes precedence over the
    // menu string; its length comes from the BSTR, not a terminator.
    if (const KFPMenuItemRecord* record = RecordOf(mi); record && record->caption) {
        const std::wstring caption(record->caption, SysStringLen(record->caption));
        item.caption.assign(caption.begin(), caption.end());
    } else {
        item.caption.assign(text, text + wcslen(text));
    }
    // A submenu is checked before the separator flag, and only plain items get a command number;
    // popups and separators keep MenuItem's default command.
    if (mi.hSubMenu) {
        item.type = ItemType::Popup;
    } else if (mi.fType & MFT_SEPARATOR) {
        item.type = ItemType::Separator;
        item.caption.clear();
    } else {
        item.command = static_cast<std::int32_t>(mi.wID);
    }
    return item;
}

// A wrapper is made on the first request and kept in submenus_ keyed by handle, so repeated calls
// return the same object along with its own submenu cache.
Menu* HandleMenu::Submenu(int position) {
    HMENU sub = GetSubMenu(menu_, position);
    if (!sub)
        return nullptr;
    auto& wrapper = submenus_[sub];
    if (!wrapper)
        wrapper = std::make_unique<HandleMenu>(sub, images_);
    return wrapper.get();
}

// The wrapper is dropped before the item, since DeleteMenu destroys a popup's submenu and a later
// menu could reuse that handle value as a key.
void HandleMenu::Remove(int position) {
    if (HMENU sub = GetSubMenu(menu_, position))
        submenus_.erase(sub);
    DeleteMenu(menu_, static_cast<UINT>(position), MF_BYPOSITION);
}

void HandleMenu::InsertCommand(int position, std::int32_t command, std::u16string_view caption) {
    const std::wstring text = Wide(caption);
    InsertMenuW(menu_, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING,
                static_cast<UINT_PTR>(command), text.c_str());
}

void HandleMenu::InsertSeparator(int position) {
    InsertMenuW(menu_, static_cast<UINT>(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

// The wrapper is made only once insertion succeeds; on failure the popup is destroyed, as nothing
// else owns it yet. Assigning replaces any stale wrapper kept under the same handle value.
Menu* HandleMenu::InsertPopup(int position, std::u16string_view caption) {
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return nullptr;
    const std::wstring text = Wide(caption);
    if (!InsertMenuW(menu_, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | MF_STRING,
                     reinterpret_cast<UINT_PTR>(popup), text.c_str())) {
        DestroyMenu(popup);
        return nullptr;
    }
    auto& wrapper = submenus_[popup];
    wrapper = std::make_unique<HandleMenu>(popup, images_);
    return wrapper.get();
}

// Makes an item owner-drawn and attaches a new record with the fields the host reads; an item
// whose query fails is left as it was.
void HandleMenu::Describe(int position, ItemRecord record) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &mi))
        return;
    // An item described before keeps one record: the old one is freed.
    if (KFPMenuItemRecord* old = RecordOf(mi))
        FreeRecord(old);

    // The record is zeroed, so the caption and image stay empty when absent or when rendering
    // fails, and FreeRecord can be called on it in any of these states.
    auto* out = static_cast<KFPMenuItemRecord*>(CoTaskMemAlloc(sizeof(KFPMenuItemRecord)));
    if (!out)
        return;
    *out = {};
    out->kind = record.kind;
    out->commandId = record.commandId;
    out->acceleratorFlags = record.acceleratorFlags;
    out->acceleratorKey = record.acceleratorKey;
    out->dropDownWidth = record.dropDownWidth;
    out->dropDownStyle = record.dropDownStyle;
    if (!record.caption.empty()) {
        const std::wstring caption = Wide(record.caption);
        out->caption = SysAllocStringLen(caption.data(), static_cast<UINT>(caption.size()));
    }
    // Without an ImageSource, or when rendering gives null, the record simply has no image.
    if (record.image.Present() && images_)
        if (HBITMAP bitmap = images_->Render(record.image))
            // The field keeps the handle's low 32 bits; the host widens them back.
            out->image = static_cast<unsigned long>(HandleToLong(bitmap));

    // The queried fType is kept and MFT_OWNERDRAW is added, so separator and other type bits
    // survive; when the item refuses the data, the record is freed here because nothing else
    // points to it.
    mi.fMask = MIIM_FTYPE | MIIM_DATA;
    mi.fType |= MFT_OWNERDRAW;
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(out);
    if (!SetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &mi))
        FreeRecord(out);
}

// The DC's first bitmap is selected back before the DC is deleted, so the DIB section is no longer
// selected when it is deleted; the brush and every strip's image list follow.
ModuleResources::~ModuleResources() {
    if (canvas_.dc) {
        if (canvas_.old)
            SelectObject(canvas_.dc, canvas_.old);
        DeleteDC(canvas_.dc);
    }
    if (canvas_.bitmap)
        DeleteObject(canvas_.bitmap);
    if (canvas_.back)
        DeleteObject(canvas_.back);
    for (auto& [id, strip] : strips_)
        if (strip && strip->list)
            ImageList_Destroy(static_cast<HIMAGELIST>(strip->list));
}

// A table is loaded on first request and cached; a resource that fails to load is erased from the
// cache, so each later call tries again and returns null. CopyAcceleratorTableW with a null buffer
// returns the entry count, and fVirt keeps only its low seven bits.
const std::vector<Accelerator>* ModuleResources::Accelerators(std::int32_t id) const {
    auto& table = accelerators_[id];
    if (!table) {
        table = std::make_unique<std::vector<Accelerator>>();
        if (HACCEL loaded = LoadAcceleratorsW(module_, MAKEINTRESOURCEW(id))) {
            const int n = CopyAcceleratorTableW(loaded, nullptr, 0);
            std::vector<ACCEL> entries(static_cast<std::size_t>(n > 0 ? n : 0));
            if (n > 0)
                CopyAcceleratorTableW(loaded, entries.data(), n);
            for (const ACCEL& a : entries)
                table->push_back({static_cast<std::uint16_t>(a.fVirt & 0x7F), a.key, a.cmd});
            DestroyAcceleratorTable(loaded);
        } else {
            table.reset();
            accelerators_.erase(id);
            return nullptr;
        }
    }
    return table.get();
}

// The cache also keeps a null for an id that failed, so a bad strip is looked up once and then
// always answers null.
ModuleResources::Strip* ModuleResources::Load(std::int32_t id) const {
    if (const auto it = strips_.find(id); it != strips_.end())
        return it->second.get();
    std::unique_ptr<Strip> strip;
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kToolbarResource));
    HGLOBAL data = found ? LoadResource(module_, found) : nullptr;
    const auto* words = data ? static_cast<const WORD*>(LockResource(data)) : nullptr;
    const DWORD size = found ? SizeofResource(module_, found) : 0;
    // Two layouts of a toolbar resource: words (version 1, image width, image height, count,
    // the command numbers) as Microsoft's compiler writes it, or double words (image width,
    // image height, count, the command numbers) as windres writes it.
    if (words && size >= 8 && words[0] == 1 && size == 8u + 2u * words[3]) {
        strip = std::make_unique<Strip>();
        strip->width = words[1];
        strip->height = words[2];
        for (WORD i = 0; i < words[3]; ++i)
            if (words[4 + i] != 0)
                strip->commands.push_back(words[4 + i]);
    } else if (const auto* dwords = reinterpret_cast<const DWORD*>(words);
               words && size >= 12 && dwords[2] <= 0xFFFF && size == 12u + 4u * dwords[2]) {
        strip = std::make_unique<Strip>();
        strip->width = static_cast<int>(dwords[0]);
        strip->height = static_cast<int>(dwords[1]);
        for (DWORD i = 0; i < dwords[2]; ++i)
            if (dwords[3 + i] != 0)
                strip->commands.push_back(static_cast<std::int32_t>(dwords[3 + i]));
    }
    if (strip) {
        // The bitmap is cut into images of the strip's width; if it does not load, the strip is
        // dropped, so only strips whose two resources both load remain.
        HIMAGELIST list = ImageList_LoadImageW(module_, MAKEINTRESOURCEW(id), strip->width, 0,
                                               kTransparent, IMAGE_BITMAP, LR_CREATEDIBSECTION);
        if (list)
            strip->list = list;
        else
            strip.reset();
    }
    return (strips_[id] = std::move(strip)).get();
}

const std::vector<std::int32_t>* ModuleResources::StripCommands(std::int32_t id) const {
    Strip* strip = Load(id);
    return strip ? &strip->commands : nullptr;
}

// The current section is kept when its size matches; its height is stored negative for top-down
// rows, so a 16 by 15 request matches biWidth 16 and biHeight -15. On the first call it records
// the screen's planes and bit depth once and creates the memory DC and the menu-colour brush.
bool ModuleResources::PrepareCanvas(int width, int height) {
    Canvas& c = canvas_;
    if (c.bitmap && c.info.bmiHeader.biWidth == width && -c.info.bmiHeader.biHeight == height)
        return true;
    if (!c.dc) {
        HDC screen = GetDC(nullptr);
        if (!screen)
            return false;
        c.planes = GetDeviceCaps(screen, PLANES);
        c.bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        c.dc = CreateCompatibleDC(nullptr);
        if (!c.dc)
            return false;
        c.back = CreateSolidBrush(GetSysColor(COLOR_MENU));
    }
    if (!c.back)
        return false;
    // A canvas of another size replaces the one before.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(c.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return false;
    HGDIOBJ previous = SelectObject(c.dc, bitmap);
    if (!previous || previous == HGDI_ERROR) {
        DeleteObject(bitmap);
        return false;
    }
    // The DC's own bitmap is remembered only when the first section is selected; later swaps
    // delete the previous section, which SelectObject has just deselected.
    if (c.bitmap)
        DeleteObject(c.bitmap);
    else
        c.old = previous;
    c.bitmap = bitmap;
    c.bits = bits;
    c.info = info;
    return true;
}

// A failed strip or an out-of-range index gives null. The image is painted over the menu colour,
// so transparent pixels take that colour, and the result is copied into a new bitmap that the
// caller owns.
HBITMAP ModuleResources::Render(const ImageRef& image) {
    Strip* strip = Load(image.strip);
    if (!strip || image.index >= ImageList_GetImageCount(static_cast<HIMAGELIST>(strip->list)))
        return nullptr;
    if (!PrepareCanvas(strip->width, strip->height))
        return nullptr;
    RECT all{0, 0, strip->width, strip->height};
    FillRect(canvas_.dc, &all, canvas_.back);
    ImageList_Draw(static_cast<HIMAGELIST>(strip->list), image.index, canvas_.dc, 0, 0,
                   ILD_TRANSPARENT);
    GdiFlush(); // the canvas' pixels are read directly
    // A device-dependent bitmap in the screen's format, as the host draws it.
    HBITMAP bitmap = CreateBitmap(strip->width, strip->height, static_cast<UINT>(canvas_.planes),
                                  static_cast<UINT>(canvas_.bitsPerPixel), nullptr);
    // SetDIBits returns the number of scan lines copied; anything short of the full height counts
    // as failure and the new bitmap is deleted.
    if (bitmap && SetDIBits(canvas_.dc, bitmap, 0, static_cast<UINT>(strip->height), canvas_.bits,
                            &canvas_.info, DIB_RGB_COLORS) != strip->height) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// Text past kMaxItemText is not measured, matching the limit in Item; the width is in whatever
// font the screen DC has selected.
int ScreenMeasure::TextWidth(std::u16string_view text) const {
    const std::wstring wide = Wide(text.substr(0, kMaxItemText));
    HDC screen = GetDC(nullptr);
    SIZE size{};
    GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

int ScreenMeasure::ScrollBarWidth() const {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Example: two popup entries make a bar; an empty list, or one plain command among the entries,
// makes a pop-up. No ImageSource is given, so no images are rendered. A menu with fewer items than
// entries is destroyed rather than returned incomplete.
HMENU BuildMenu(const std::vector<automation::MenuEntry>& entries) {
    bool bar = !entries.empty();
    for (const automation::MenuEntry& entry : entries)
        bar = bar && entry.IsPopup();
    HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
    if (!menu)
        return nullptr;
    HandleMenu handle(menu, nullptr);
    AppendEntries(handle, entries);
    if (handle.Count() != static_cast<int>(entries.size())) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// Submenus are freed first; each item's data is then cleared, so a second pass finds no record to
// free again.
void FreeRecords(HMENU menu) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_DATA;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi))
            continue;
        if (mi.hSubMenu)
            FreeRecords(mi.hSubMenu);
        if (KFPMenuItemRecord* record = RecordOf(mi)) {
            FreeRecord(record);
            mi.fMask = MIIM_DATA;
            mi.dwItemData = 0;
            SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi);
        }
    }
}

} // namespace kf::model::ui
