// The description of the plug-in's menus over real menu handles and the module's resources:
// records as the host reads them, images that are live bitmaps until the host frees them, and
// nothing left behind in the plug-in after many rounds.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include <xercesc/util/PlatformUtils.hpp>

#include "KFGenericPlugin.h"
#include "handlemenu.h"
#include "kf/draftora/layout.h"
#include "kf/model/ui/customtools.h"
#include "kf/model/ui/describe.h"
#include "kf/model/ui/editorsets.h"
#include "kf/wintest/process.h"

namespace kf::model::ui {
namespace {

using kf::wintest::WinePath;
using Description = automation::PluginMenu::Description;

// Xerces is initialised once for the whole test program and terminated after every test has run.
class XercesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// Registered during static initialisation, before any test runs. gtest takes ownership of the
// environment.
const auto* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

// The tool stand-in's built-in description, answered as its layout adapter answers.
class BuiltInLayout final : public ToolLayout {
public:
    // Returns the menu part of the default layout for the given name and always reports success.
    // The toolbar method below does the same for toolbars.
    bool EnumerateMenus(std::u16string_view name, std::u16string& xml) override {
        xml = draftora::LayoutDescription(draftora::kDefaultLayout, draftora::LayoutPart::Menus,
                                          name);
        return true;
    }
    bool EnumerateToolbars(std::u16string_view name, std::u16string& xml) override {
        xml = draftora::LayoutDescription(draftora::kDefaultLayout, draftora::LayoutPart::ToolBars,
                                          name);
        return true;
    }
};

// Only owner-drawn items carry a record, and it sits in the item data. Returns null for any other
// item and for a position that does not exist.
KFPMenuItemRecord* RecordAt(HMENU menu, int position) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mi) ||
        !(mi.fType & MFT_OWNERDRAW))
        return nullptr;
    return reinterpret_cast<KFPMenuItemRecord*>(mi.dwItemData);
}

HGDIOBJ ImageOf(const KFPMenuItemRecord& r) {
    // The record holds the image as an integer; LongToHandle sign-extends it back into a handle.
    return LongToHandle(static_cast<LONG>(r.image));
}

SIZE BitmapSize(HGDIOBJ bitmap) {
    BITMAP info{};
    // The info is zeroed first, so a handle GetObjectW cannot read reports a size of 0 by 0.
    GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

class Menus : public testing::Test {
protected:
    void SetUp() override {
        // pluginhost.dll, imported at load time, lies beside the plug-in.
        module_ = LoadLibraryExW(WinePath(KF_MODELBRIDGE_DLL).c_str(), nullptr,
                                 LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_TRUE(module_);
    }
    void TearDown() override { FreeLibrary(module_); }

    // A resource menu described as the plug-in registers it.
    HMENU Described(int id, Description how) {
        // The caller owns the returned menu and must pass it to Free. -1 is passed as the second
        // table.
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
        EXPECT_TRUE(menu);
        ModuleResources tables(module_);
        HandleMenu handle(menu, &tables);
        DescribeRegistered(handle, how, id, -1, tables, ScreenMeasure());
        return menu;
    }
    // The records hang from the menu items, so they are freed while the menu still exists;
    // destroying the menu first would lose the way to them.
    static void Free(HMENU menu) {
        FreeRecords(menu);
        DestroyMenu(menu);
    }
    HMODULE module_ = nullptr;
};

TEST_F(Menus, MainMenuHasElevenImagesInStripOrder) {
    HMENU bar = Described(10100, Description::TopLevel);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_TRUE(popup);
    // The expected command ids, in the order of their images in the strip.
    const std::vector<int> strip = {30011, 2514,  2513,  2518,  2517, 2515,
                                    2516,  30008, 30010, 30009, 30012};
    std::vector<int> commands;
    std::vector<HGDIOBJ> images;
    for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
        const KFPMenuItemRecord* r = RecordAt(popup, i);
        ASSERT_NE(r, nullptr) << i;
        // A commandId of 0 marks a separator record, which has no caption and no image.
        if (r->commandId == 0) { // a separator takes no image
            EXPECT_EQ(r->image, 0u);
            EXPECT_EQ(r->caption, nullptr);
            continue;
        }
        commands.push_back(r->commandId);
        ASSERT_NE(r->image, 0u) << r->commandId;
        // Each image must be a live 16 by 16 bitmap when the host reads it.
        EXPECT_EQ(GetObjectType(ImageOf(*r)), static_cast<DWORD>(OBJ_BITMAP));
        const SIZE size = BitmapSize(ImageOf(*r));
        EXPECT_EQ(size.cx, 16);
        EXPECT_EQ(size.cy, 16);
        images.push_back(ImageOf(*r));
        EXPECT_EQ(r->kind, 0);
        EXPECT_EQ(r->acceleratorKey, 0);
    }
    EXPECT_EQ(commands, strip);
    EXPECT_TRUE(IsMenu(bar));
    Free(bar);
    EXPECT_FALSE(IsMenu(bar));
    // Free deletes the bitmaps as well, so afterwards GetObjectType reports 0 for every handle
    // collected above.
    for (HGDIOBJ image : images)
        EXPECT_EQ(GetObjectType(image), 0u);
}

TEST_F(Menus, PrintGroupCarriesItsShortcuts) {
    HMENU bar = Described(10104, Description::Nested);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_TRUE(popup);
    const KFPMenuItemRecord* preview = RecordAt(popup, 1);
    const KFPMenuItemRecord* print = RecordAt(popup, 2);
    ASSERT_TRUE(preview && print);
    // Ctrl+P prints and Ctrl+Alt+P previews, both on the virtual key P. The print shortcut is also
    // written after a tab in the caption.
    EXPECT_EQ(print->commandId, 105);
    EXPECT_EQ(print->acceleratorFlags, FVIRTKEY | FCONTROL);
    EXPECT_EQ(print->acceleratorKey, 'P');
    EXPECT_EQ(preview->commandId, 104);
    EXPECT_EQ(preview->acceleratorFlags, FVIRTKEY | FCONTROL | FALT);
    EXPECT_EQ(preview->acceleratorKey, 'P');
    EXPECT_STREQ(print->caption, L"&Print...\tCtrl+P");
    EXPECT_EQ(print->image, 0u);
    Free(bar);
}

TEST_F(Menus, ToolbarTakesImagesFromTwoStrips) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 2700, L"Pointer");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 3052, L"Class");
    AppendMenuW(menu, MF_STRING, 4, L"None");
    HMENU list = CreatePopupMenu();
    AppendMenuW(list, MF_STRING, 5, L"A rather long entry");
    AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(list), L"Zoom");
    {
        ModuleResources tables(module_);
        HandleMenu handle(menu, &tables);
        // The block ends the tables' life before the records are read, so the images checked below
        // must stay valid without them.
        DescribeRegistered(handle, Description::Toolbar, 10119, 10113, tables, ScreenMeasure());
    }
    const KFPMenuItemRecord* pointer = RecordAt(menu, 0);
    const KFPMenuItemRecord* cls = RecordAt(menu, 2);
    const KFPMenuItemRecord* none = RecordAt(menu, 3);
    const KFPMenuItemRecord* zoom = RecordAt(menu, 4);
    ASSERT_TRUE(pointer && cls && none && zoom);
    // Pointer gets a 15-pixel-high image and Class a 16-pixel one, so the two images come from
    // different strips. The item "None" gets no image.
    EXPECT_EQ(BitmapSize(ImageOf(*pointer)).cy, 15);
    EXPECT_EQ(BitmapSize(ImageOf(*cls)).cy, 16);
    EXPECT_EQ(none->image, 0u);
    // The popup entry becomes kind 1, with a drop-down list wider than a vertical scroll bar.
    EXPECT_EQ(zoom->kind, 1);
    EXPECT_EQ(zoom->dropDownStyle, 0x200043);
    EXPECT_GT(zoom->dropDownWidth, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(GetSubMenu(menu, 4), list); // a submenu keeps its handle
    Free(menu);
}

// Each image as drawing it straight onto a bitmap of the screen gives it: the strip's image
// over the menu colour, a device-dependent bitmap in the screen's format, rows in order;
// strips of two image sizes taken in turn from one set of tables.
TEST_F(Menus, ImagesAreTheStripsDrawnOnTheMenuColour) {
    auto pixels = [](HBITMAP bitmap) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        std::vector<BYTE> bits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight);
        GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
        return bits;
    };
    HDC screen = GetDC(nullptr);
    const int bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
    HDC dc = CreateCompatibleDC(screen);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_MENU));
    ModuleResources tables(module_);
    // 10100 appears twice, so the same tables must serve a strip again after drawing from a strip
    // of another size.
    for (const int strip : {10100, 10123, 10100, 10119}) {
        // Loaded with 16-pixel images, mid-grey as the mask colour, and as a DIB section.
        HIMAGELIST list =
            ImageList_LoadImageW(module_, MAKEINTRESOURCEW(strip), 16, 0, RGB(0x7F, 0x7F, 0x7F),
                                 IMAGE_BITMAP, LR_CREATEDIBSECTION);
        ASSERT_TRUE(list) << strip;
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(list, &width, &height);
        for (int i = 0, n = ImageList_GetImageCount(list); i < n; ++i) {
            // The expected image is a screen-compatible bitmap filled with the menu colour, with
            // the strip's image drawn transparently over it.
            HBITMAP expected = CreateCompatibleBitmap(screen, width, height);
            HGDIOBJ old = SelectObject(dc, expected);
            RECT all{0, 0, width, height};
            FillRect(dc, &all, back);
            ImageList_Draw(list, i, dc, 0, 0, ILD_TRANSPARENT);
            SelectObject(dc, old);
            HBITMAP image = tables.Render({strip, i});
            ASSERT_TRUE(image) << strip << " " << i;
            BITMAP info{};
            GetObjectW(image, sizeof info, &info);
            // A null bmBits means a device-dependent bitmap, not a DIB section.
            EXPECT_EQ(info.bmBits, nullptr);
            EXPECT_EQ(info.bmBitsPixel, bitsPerPixel);
            EXPECT_EQ(info.bmWidth, width);
            EXPECT_EQ(info.bmHeight, height);
            // Compared byte for byte through GetBitmapBits, with rows in order.
            EXPECT_EQ(pixels(image), pixels(expected)) << strip << " " << i;
            DeleteObject(image);
            DeleteObject(expected);
        }
        ImageList_Destroy(list);
    }
    DeleteObject(back);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(Menus, RoundsLeaveNothingBehind) {
    auto probe = [] {
        HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
        // Takes the low word of a fresh bitmap's handle before and after the rounds. The 600
        // described menus pushing it up by 64 or more counts as objects left behind.
        const auto index = reinterpret_cast<ULONG_PTR>(b) & 0xFFFF;
        DeleteObject(b);
        return index;
    };
    const auto before = probe();
    for (int round = 0; round < 200; ++round) {
        Free(Described(10100, Description::TopLevel));
        Free(Described(10123, Description::TopLevel));
        Free(Described(10110, Description::Nested));
    }
    const auto after = probe();
    EXPECT_LT(after > before ? after - before : 0, 64u);
}

// The described menu of a set's entry, as the plug-in's edge registers it.
HMENU DescribedEntry(HMODULE module, const EditorEntry& entry) {
    const automation::PluginMenu& m = entry.menu;
    // A non-zero resource id loads that menu; otherwise the menu is built from the entry's bar.
    HMENU menu = m.resource ? LoadMenuW(module, MAKEINTRESOURCEW(m.resource)) : BuildMenu(m.bar);
    if (!menu)
        return nullptr;
    ModuleResources tables(module);
    HandleMenu handle(menu, &tables);
    DescribeRegistered(handle, m.description, m.table, m.secondTable, tables, ScreenMeasure());
    return menu;
}

// The record of the item with that command number, at any depth.
const KFPMenuItemRecord* FindRecord(HMENU menu, std::int32_t command) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            if (const KFPMenuItemRecord* r = FindRecord(sub, command))
                return r;
        if (const KFPMenuItemRecord* r = RecordAt(menu, i); r && r->commandId == command)
            return r;
    }
    return nullptr;
}

TEST_F(Menus, EditorSetsCarryTheirShortcutsAndImages) {
    BuiltInLayout layout;
    // One row per checked command: the editor kind, its diagram class and the number of entries
    // its set must have.
    struct Case {
        EditorKind kind;
        std::int32_t diagramClass;
        std::size_t entries;
        // A command of the set, the size of its image (0: none) and its shortcut key.
        std::int32_t command;
        int imageHeight;
        WORD key;
    } cases[] = {
        {EditorKind::ObjectDiagram, 0, 12, 3052, 16, 0},  // palette with 10113
        {EditorKind::ObjectDiagram, 0, 12, 110, 0, 'C'},  // "&Edit" with 10105
        {EditorKind::ObjectDiagram, 0, 12, 31004, 16, 0}, // kind tools with 10114
        {EditorKind::ObjectReport, 0, 8, 2400, 0, 'W'},   // "&Report" with 10108
        {EditorKind::ObjectReport, 0, 8, 45001, 15, 0},   // "Report" toolbar with 10122
        {EditorKind::PhysicalModel, kPhysicalDiagramClass, 11, 3240, 15, 0},
        {EditorKind::PhysicalModel, kPhysicalDiagramClass, 11, 3500, 0, 0},
        {EditorKind::PhysicalModel, 0x18112062, 11, 3500, 15, 0},
        {EditorKind::PhysicalModel, 0x18112062, 11, 3240, 0, 0},
        {EditorKind::PhysicalModel, 0x18112062, 11, 30068, 0, 'R'}, // "&Database" with 10118
    };
    for (const Case& c : cases) {
        // Tool version 10.1056, with no custom tools.
        const EditorSet set = BuildEditorSet({c.kind, {10, 1056}, c.diagramClass, {}}, layout);
        EXPECT_EQ(set.entries.size(), c.entries);
        const KFPMenuItemRecord* found = nullptr;
        std::vector<HMENU> menus;
        for (const EditorEntry& entry : set.entries) {
            HMENU menu = DescribedEntry(module_, entry);
            ASSERT_TRUE(menu);
            menus.push_back(menu);
            // Only the first entry holding the command is checked, so a command repeated in later
            // entries is judged by that first one.
            if (!found)
                found = FindRecord(menu, c.command);
        }
        ASSERT_NE(found, nullptr) << c.command;
        EXPECT_EQ(found->acceleratorKey, c.key) << c.command;
        if (c.imageHeight) {
            ASSERT_NE(found->image, 0u) << c.command;
            EXPECT_EQ(BitmapSize(ImageOf(*found)).cy, c.imageHeight) << c.command;
        } else {
            EXPECT_EQ(found->image, 0u) << c.command;
        }
        // Every menu of the set is freed after the checks, including those that did not hold the
        // command.
        for (HMENU menu : menus)
            Free(menu);
    }
}

TEST_F(Menus, KindToolNumbersComeFromTheToolsCustomTools) {
    const wchar_t* path = L"SOFTWARE\\Draftora\\10\\General\\CustomTools";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD window = 40001;
    // Three values of different types follow: a DWORD, a numeric string and a binary value.
    RegSetValueExW(key, L"Window", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&window),
                   sizeof window);
    const wchar_t function[] = L"40002";
    RegSetValueExW(key, L"function", 0, REG_SZ, reinterpret_cast<const BYTE*>(function),
                   sizeof function);
    const BYTE binary[] = {1, 2};
    RegSetValueExW(key, L"structure", 0, REG_BINARY, binary, sizeof binary);
    RegCloseKey(key);

    const auto tools = KindToolNumbers(ReadCustomTools(u"SOFTWARE\\Draftora\\10\\"));
    // The key is deleted before the checks, so a failed expectation leaves nothing behind in the
    // registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Draftora\\10\\General");
    // The DWORD and the numeric string replace the defaults for window and function. The binary
    // structure value is not used, so its default of 31000 remains.
    EXPECT_EQ(tools, (std::vector<KindTool>{{u"application", 31002},
                                            {u"window", 40001},
                                            {u"userObject", 31004},
                                            {u"function", 40002},
                                            {u"structure", 31000},
                                            {u"proxyObject", 31001}}));
    // A key that does not exist still gives all six default numbers.
    EXPECT_TRUE(KindToolNumbers(ReadCustomTools(u"SOFTWARE\\Nowhere\\")).size() == 6);
}

// The pixels of a bitmap, to tell images apart.
std::vector<BYTE> Pixels(HGDIOBJ image) {
    BITMAP info{};
    GetObjectW(image, sizeof info, &info);
    std::vector<BYTE> bits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight);
    GetBitmapBits(static_cast<HBITMAP>(image), static_cast<LONG>(bits.size()), bits.data());
    return bits;
}

TEST_F(Menus, KindToolsKeepTheirImagesUnderOtherNumbers) {
    BuiltInLayout layout;
    const ToolVersion old{10, 1120};
    // window is renumbered by a number and structure by its text.
    const std::vector<CustomToolValue> custom = {{u"window", 40001u, std::nullopt},
                                                 {u"structure", std::nullopt, u"40002"}};
    const EditorSet defaults = BuildEditorSet({EditorKind::ObjectDiagram, old, 0, {}}, layout);
    const EditorSet renumbered =
        BuildEditorSet({EditorKind::ObjectDiagram, old, 0, custom}, layout);
    // The last entry of each set is the kind tools menu, with six items.
    HMENU before = DescribedEntry(module_, defaults.entries.back());
    HMENU after = DescribedEntry(module_, renumbered.entries.back());
    ASSERT_TRUE(before && after);
    ASSERT_EQ(GetMenuItemCount(after), 6);
    std::vector<std::vector<BYTE>> images;
    for (int i = 0; i < 6; ++i) {
        const KFPMenuItemRecord* a = RecordAt(before, i);
        const KFPMenuItemRecord* b = RecordAt(after, i);
        ASSERT_TRUE(a && b) << i;
        EXPECT_EQ(b->commandId, renumbered.kindTools[static_cast<std::size_t>(i)].command);
        ASSERT_NE(b->image, 0u) << i;
        // Each renumbered item must show the same pixels as the item at the same place under the
        // default numbers.
        EXPECT_EQ(Pixels(ImageOf(*b)), Pixels(ImageOf(*a))) << i;
        images.push_back(Pixels(ImageOf(*b)));
    }
    EXPECT_EQ(RecordAt(after, 1)->commandId, 40001);
    EXPECT_EQ(RecordAt(after, 4)->commandId, 40002);
    // Neighbouring images must differ.
    EXPECT_NE(images[1], images[0]); // six images of their own, not one repeated
    EXPECT_NE(images[4], images[5]);
    Free(before);
    Free(after);
}

} // namespace
} // namespace kf::model::ui
