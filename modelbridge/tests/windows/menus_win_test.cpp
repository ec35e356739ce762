// The description of the plug-in's menus over real menu handles and the module's resources:
// records as the host reads them, images that are live bitmaps until the host frees them, and
// nothing left behind in the plug-in after many rounds.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "KFGenericPlugin.h"
#include "handlemenu.h"
#include "kf/model/ui/describe.h"
#include "kf/model/ui/editorsets.h"
#include "kf/wintest/process.h"

namespace kf::model::ui {
namespace {

using kf::wintest::WinePath;
using Description = automation::PluginMenu::Description;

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
    return LongToHandle(static_cast<LONG>(r.image));
}

SIZE BitmapSize(HGDIOBJ bitmap) {
    BITMAP info{};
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
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
        EXPECT_TRUE(menu);
        ModuleResources tables(module_);
        HandleMenu handle(menu, &tables);
        DescribeRegistered(handle, how, id, -1, tables, ScreenMeasure());
        return menu;
    }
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
    const std::vector<int> strip = {30011, 2514,  2513,  2518,  2517, 2515,
                                    2516,  30008, 30010, 30009, 30012};
    std::vector<int> commands;
    std::vector<HGDIOBJ> images;
    for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
        const KFPMenuItemRecord* r = RecordAt(popup, i);
        ASSERT_NE(r, nullptr) << i;
        if (r->commandId == 0) { // a separator takes no image
            EXPECT_EQ(r->image, 0u);
            EXPECT_EQ(r->caption, nullptr);
            continue;
        }
        commands.push_back(r->commandId);
        ASSERT_NE(r->image, 0u) << r->commandId;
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
        DescribeRegistered(handle, Description::Toolbar, 10119, 10113, tables, ScreenMeasure());
    }
    const KFPMenuItemRecord* pointer = RecordAt(menu, 0);
    const KFPMenuItemRecord* cls = RecordAt(menu, 2);
    const KFPMenuItemRecord* none = RecordAt(menu, 3);
    const KFPMenuItemRecord* zoom = RecordAt(menu, 4);
    ASSERT_TRUE(pointer && cls && none && zoom);
    EXPECT_EQ(BitmapSize(ImageOf(*pointer)).cy, 15);
    EXPECT_EQ(BitmapSize(ImageOf(*cls)).cy, 16);
    EXPECT_EQ(none->image, 0u);
    EXPECT_EQ(zoom->kind, 1);
    EXPECT_EQ(zoom->dropDownStyle, 0x200043);
    EXPECT_GT(zoom->dropDownWidth, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(GetSubMenu(menu, 4), list); // a submenu keeps its handle
    Free(menu);
}

TEST_F(Menus, RoundsLeaveNothingBehind) {
    auto probe = [] {
        HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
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

} // namespace
} // namespace kf::model::ui
