// The plug-in's texts and menus as the resource script builds them from their one source:
// every row of strings.def and menus.def must come back from the module exactly.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "kf/wintest/process.h"

namespace {

using kf::wintest::WinePath;

struct Text {
    UINT id;
    std::u16string_view text;
};
// Each row of strings.def becomes {id, text}; the empty u"" literal joins the row's narrow
// literal, so the text is stored as UTF-16 to compare with what LoadStringW returns.
#define KF_STRING(id, text) {id, u"" text},
const Text kTexts[] = {
#include "strings.def"
};
#undef KF_STRING

// A menu as a flat list of rows, the way menus.def writes it.
enum RowKind { kMenu, kPopup, kItem, kSeparator, kEnd };
struct Row {
    RowKind kind;
    UINT id;
    std::u16string text;
    friend bool operator==(const Row&, const Row&) = default;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.kind << " " << r.id << " \"" << std::string(r.text.begin(), r.text.end()) << "\"";
}

// Every menus.def row becomes one Row, and the end of a popup and of a menu both become kEnd, so
// the expected list has the same flat shape that Rows builds from a loaded menu.
#define KF_MENU_BEGIN(id) {kMenu, id, u""},
#define KF_POPUP_BEGIN(text) {kPopup, 0, u"" text},
#define KF_MENU_ITEM(id, text) {kItem, id, u"" text},
#define KF_MENU_SEPARATOR {kSeparator, 0, u""},
#define KF_POPUP_END {kEnd, 0, u""},
#define KF_MENU_END {kEnd, 0, u""},
const std::vector<Row> kMenuRows = {
#include "menus.def"
};

// Walks the menu depth first: a submenu gives a kPopup row, its own rows and a kEnd; a separator
// gives kSeparator; anything else gives kItem with its id and caption.
void Rows(HMENU menu, std::vector<Row>& out) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        wchar_t caption[256] = {};
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        mi.dwTypeData = caption;
        // 255 leaves room in the 256-character buffer for the terminating null.
        mi.cch = 255;
        ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi));
        std::u16string text(caption, caption + wcslen(caption));
        if (mi.hSubMenu) {
            out.push_back({kPopup, 0, text});
            Rows(mi.hSubMenu, out);
            out.push_back({kEnd, 0, u""});
        } else if (mi.fType & MFT_SEPARATOR) {
            out.push_back({kSeparator, 0, u""});
        } else {
            out.push_back({kItem, mi.wID, text});
        }
    }
}

class Resources : public testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file, the module is mapped only for its resources, so none of its code
        // runs.
        module_ =
            LoadLibraryExW(WinePath(KF_MODELBRIDGE_DLL).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module_);
    }
    void TearDown() override { FreeLibrary(module_); }
    HMODULE module_ = nullptr;
};

TEST_F(Resources, TheStringTableHoldsEveryTextExactly) {
    // Without this, an empty strings.def would let the test pass with nothing checked.
    ASSERT_GT(std::size(kTexts), 0u);
    for (const Text& t : kTexts) {
        const wchar_t* text = nullptr;
        // With a buffer length of 0, LoadStringW points text at the resource itself and returns
        // its length; that text has no terminating null, so exactly n characters are copied.
        int n = LoadStringW(module_, t.id, reinterpret_cast<LPWSTR>(&text), 0);
        ASSERT_GT(n, 0) << t.id;
        EXPECT_EQ(std::u16string(text, text + n), t.text) << t.id;
    }
}

TEST_F(Resources, TheMenusHoldTheirItemsAndCaptionsExactly) {
    std::vector<Row> loaded;
    for (const Row& r : kMenuRows) {
        if (r.kind != kMenu)
            continue;
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(r.id));
        ASSERT_TRUE(menu) << r.id;
        // Wrapping each loaded menu in kMenu and kEnd rows lets the whole list be compared with
        // kMenuRows in a single check.
        loaded.push_back({kMenu, r.id, u""});
        Rows(menu, loaded);
        loaded.push_back({kEnd, 0, u""});
        DestroyMenu(menu);
    }
    EXPECT_EQ(loaded, kMenuRows);
}

} // namespace
