// The frame's toolbar strip: the toolbars the active editor registered, each a toolbar control
// whose text is its menu id, with a button an item (the record's image, its caption as the tip,
// or as the text when there is no image), a separator, or a drop-down for a pop-up. A pressed
// button runs its command through the editor's command target, with the toolbar's menu id as the
// group, once the toolbar is done with the click; the buttons are enabled and checked as the
// editor's QueryStatus says, asked again whenever the frame is idle and after each command.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace kf::pluginhost {
namespace {

constexpr int kImageSide = 16;
constexpr int kToolbarGap = 8; // between two toolbars of a row
// Posted to the frame by a button's command, so that it runs after the toolbar has finished
// with the click (the command may close the editor, and its toolbars with it).
constexpr UINT kRunCommand = WM_APP + 1;

struct Toolbar {
    HWND window = nullptr;
    std::u16string id;
    GUID group{};
    HIMAGELIST images = nullptr;
};

struct Strip {
    std::int32_t editor = 0;
    std::vector<Toolbar> toolbars;
};

Strip g_strip;

UINT IdleMessage() {
    static const UINT message = RegisterWindowMessageW(L"KFHostFrameIdle");
    return message;
}

struct Button {
    std::int32_t command = 0;
    std::wstring caption;
    HBITMAP image = nullptr; // the record's, not ours
    HMENU dropDown = nullptr;
    bool separator = false;
};

std::vector<Button> ButtonsOf(HMENU popup) {
    std::vector<Button> buttons;
    for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = 255;
        if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &mi))
            continue;
        Button b;
        const KFPMenuItemRecord* record = RecordOf(mi);
        if (record) {
            b.command = record->commandId;
            if (record->caption)
                b.caption.assign(record->caption, SysStringLen(record->caption));
            if (record->image)
                b.image = ImageOf(*record);
        } else if (!(mi.fType & MFT_SEPARATOR)) {
            b.command = static_cast<std::int32_t>(mi.wID);
            b.caption = text;
        }
        b.dropDown = mi.hSubMenu;
        b.separator = !b.dropDown && b.caption.empty() && b.command == 0;
        buttons.push_back(std::move(b));
    }
    return buttons;
}

// The pop-ups a toolbar's menu gives: each pop-up of a bar, or the menu itself.
std::vector<HMENU> PopupsOf(HMENU menu) {
    const int n = GetMenuItemCount(menu);
    std::vector<HMENU> popups;
    for (int i = 0; i < n; ++i)
        if (HMENU popup = GetSubMenu(menu, i))
            popups.push_back(popup);
    if (n <= 0 || static_cast<int>(popups.size()) != n)
        return {menu};
    return popups;
}

// The record's image on a square of the buttons' face, added to the list; I_IMAGENONE when it
// cannot be drawn.
int AddImage(HIMAGELIST list, HBITMAP source) {
    BITMAP info{};
    if (!list || !source || !GetObjectW(source, sizeof info, &info))
        return I_IMAGENONE;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, kImageSide, kImageSide);
    ReleaseDC(nullptr, screen);
    int index = I_IMAGENONE;
    if (from && to && image) {
        HGDIOBJ oldTo = SelectObject(to, image);
        RECT all{0, 0, kImageSide, kImageSide};
        FillRect(to, &all, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ oldFrom = SelectObject(from, source);
        BitBlt(to, 0, 0, std::min<int>(info.bmWidth, kImageSide),
               std::min<int>(info.bmHeight, kImageSide), from, 0, 0, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        index = ImageList_Add(list, image, nullptr);
        if (index < 0)
            index = I_IMAGENONE;
    }
    if (image)
        DeleteObject(image);
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
    return index;
}

Toolbar MakeToolbar(HWND frame, const std::u16string& id, HMENU popup) {
    Toolbar t;
    t.id = id;
    const std::wstring name(id.begin(), id.end());
    if (FAILED(CLSIDFromString(name.c_str(), &t.group)))
        return t;
    const std::vector<Button> buttons = ButtonsOf(popup);
    t.window =
        CreateWindowExW(0, TOOLBARCLASSNAMEW, name.c_str(),
                        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                            CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE,
                        0, 0, 0, 0, frame, nullptr, Module(), nullptr);
    if (!t.window)
        return t;
    SendMessageW(t.window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Captions of buttons with an image are their tips; the others show them.
    SendMessageW(t.window, TB_SETEXTENDEDSTYLE, 0,
                 TBSTYLE_EX_MIXEDBUTTONS | TBSTYLE_EX_DRAWDDARROWS);
    t.images =
        ImageList_Create(kImageSide, kImageSide, ILC_COLOR24, static_cast<int>(buttons.size()), 0);
    SendMessageW(t.window, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(t.images));
    std::vector<TBBUTTON> added;
    for (const Button& b : buttons) {
        TBBUTTON tb{};
        tb.fsState = TBSTATE_ENABLED;
        if (b.separator) {
            tb.fsStyle = BTNS_SEP;
            tb.iBitmap = 6;
        } else {
            tb.idCommand = b.command;
            tb.iBitmap = AddImage(t.images, b.image);
            tb.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
            if (tb.iBitmap == I_IMAGENONE)
                tb.fsStyle |= BTNS_SHOWTEXT;
            if (b.dropDown)
                tb.fsStyle |= BTNS_WHOLEDROPDOWN;
            tb.dwData = reinterpret_cast<DWORD_PTR>(b.dropDown);
            tb.iString = reinterpret_cast<INT_PTR>(b.caption.c_str()); // the toolbar copies it
        }
        added.push_back(tb);
    }
    if (!added.empty())
        SendMessageW(t.window, TB_ADDBUTTONSW, added.size(),
                     reinterpret_cast<LPARAM>(added.data()));
    return t;
}

void DropToolbars() {
    for (Toolbar& t : g_strip.toolbars) {
        if (t.window)
            DestroyWindow(t.window);
        if (t.images)
            ImageList_Destroy(t.images);
    }
    g_strip = {};
}

Toolbar* Find(HWND window) {
    for (Toolbar& t : g_strip.toolbars)
        if (window && t.window == window)
            return &t;
    return nullptr;
}

// Enabled and checked as the editor says; a command it does not answer for is disabled.
void RefreshStates() {
    IOleCommandTarget* target = EditorCommandTarget(g_strip.editor);
    for (Toolbar& t : g_strip.toolbars) {
        if (!t.window)
            continue;
        std::vector<OLECMD> commands;
        const auto n = static_cast<int>(SendMessageW(t.window, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            TBBUTTON b{};
            if (SendMessageW(t.window, TB_GETBUTTON, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(&b)) &&
                !(b.fsStyle & (BTNS_SEP | BTNS_WHOLEDROPDOWN)))
                commands.push_back({static_cast<ULONG>(b.idCommand), 0});
        }
        if (commands.empty())
            continue;
        const HRESULT hr = target
                               ? target->QueryStatus(&t.group, static_cast<ULONG>(commands.size()),
                                                     commands.data(), nullptr)
                               : E_UNEXPECTED;
        for (const OLECMD& c : commands) {
            BYTE state = 0;
            if (SUCCEEDED(hr) && (c.cmdf & OLECMDF_ENABLED))
                state |= TBSTATE_ENABLED;
            if (SUCCEEDED(hr) && (c.cmdf & OLECMDF_LATCHED))
                state |= TBSTATE_CHECKED;
            SendMessageW(t.window, TB_SETSTATE, c.cmdID, MAKELPARAM(state, 0));
        }
    }
    if (target)
        target->Release();
}

void Run(HWND window, std::int32_t command) {
    const Toolbar* t = Find(window);
    if (!t) // the strip changed since the click
        return;
    const std::int32_t editor = g_strip.editor;
    GUID group = t->group;
    std::string line = "Toolbar " + Utf8(t->id) + " " + std::to_string(command) + " Exec " +
                       QuoteText(EditorFile(editor));
    IOleCommandTarget* target = EditorCommandTarget(editor);
    if (!target) {
        HostTranscript().Add("host", line + " -> no command target");
        return;
    }
    const HRESULT hr = target->Exec(&group, static_cast<DWORD>(command), OLECMDEXECOPT_DODEFAULT,
                                    nullptr, nullptr);
    target->Release();
    HostTranscript().Add("host", line + " -> " + HrText(hr));
    RefreshStates();
}

// A drop-down button opens its pop-up under it; the command chosen runs as a button's.
void DropDown(const NMTOOLBARW& notice) {
    HWND window = notice.hdr.hwndFrom;
    const auto index = static_cast<int>(SendMessageW(window, TB_COMMANDTOINDEX, notice.iItem, 0));
    TBBUTTON b{};
    if (index < 0 || !SendMessageW(window, TB_GETBUTTON, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&b)))
        return;
    auto popup = reinterpret_cast<HMENU>(b.dwData);
    if (!popup || !IsMenu(popup))
        return;
    RECT r{};
    SendMessageW(window, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT at{r.left, r.bottom};
    ClientToScreen(window, &at);
    const int command = static_cast<int>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x,
                       at.y, 0, GetParent(window), nullptr));
    if (command)
        PostMessageW(GetParent(window), kRunCommand, reinterpret_cast<WPARAM>(window), command);
}

} // namespace

void ShowDocumentToolbars(std::int32_t editor, const std::vector<HandedMenu>& toolbars) {
    DropToolbars();
    HWND frame = MainWindow();
    if (frame && editor) {
        g_strip.editor = editor;
        for (const HandedMenu& toolbar : toolbars) {
            if (!toolbar.menu || !IsMenu(toolbar.menu))
                continue;
            for (HMENU popup : PopupsOf(toolbar.menu)) {
                Toolbar t = MakeToolbar(frame, toolbar.id, popup);
                if (t.window)
                    g_strip.toolbars.push_back(t);
                else if (t.images)
                    ImageList_Destroy(t.images);
            }
        }
        RefreshStates();
    }
    LayOutFrame();
}

int PlaceToolbars(int width) {
    int x = 0, y = 0, row = 0;
    for (const Toolbar& t : g_strip.toolbars) {
        const auto n = static_cast<int>(SendMessageW(t.window, TB_BUTTONCOUNT, 0, 0));
        RECT last{};
        if (n <= 0 || !SendMessageW(t.window, TB_GETITEMRECT, static_cast<WPARAM>(n - 1),
                                    reinterpret_cast<LPARAM>(&last))) {
            ShowWindow(t.window, SW_HIDE);
            continue;
        }
        const int w = last.right + 2;
        const int h = last.bottom + 2;
        if (x > 0 && x + w > width) { // the next row
            x = 0;
            y += row;
            row = 0;
        }
        MoveWindow(t.window, x, y, w, h, TRUE);
        ShowWindow(t.window, SW_SHOWNA);
        x += w + kToolbarGap;
        row = std::max(row, h);
    }
    return y + row;
}

bool ToolbarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (message == WM_COMMAND && lParam) {
        HWND window = reinterpret_cast<HWND>(lParam);
        if (!Find(window))
            return false;
        PostMessageW(GetParent(window), kRunCommand, reinterpret_cast<WPARAM>(window),
                     static_cast<LPARAM>(LOWORD(wParam)));
        return true;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code != TBN_DROPDOWN || !Find(header.hwndFrom))
            return false;
        DropDown(*reinterpret_cast<const NMTOOLBARW*>(lParam));
        result = TBDDRET_DEFAULT;
        return true;
    }
    if (message == kRunCommand) {
        Run(reinterpret_cast<HWND>(wParam), static_cast<std::int32_t>(lParam));
        return true;
    }
    if (message == IdleMessage()) {
        RefreshStates();
        return true;
    }
    return false;
}

} // namespace kf::pluginhost
