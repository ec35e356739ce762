// The window steps on the host's frame and what is below it: the tree of windows, messages
// sent or posted by name or number, a view window's pop-up opened as TrackPopupMenu would,
// and the message loop.
#include "windowsteps.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "kf/pluginhost/services.h"
#include "kf/support/utf16.h"
#include "screenshot.h"

namespace kf::kfhost {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Each wchar_t is copied into a char16_t, then the UTF-16 is converted to UTF-8.
std::string Narrow(const std::wstring& w) {
    return kf::support::Utf16ToUtf8(std::u16string(w.begin(), w.end()));
}
std::wstring Wide(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}
// Reinterprets the 16-bit wchar_t text as char16_t; the text must end in a null.
std::u16string U16(const wchar_t* text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

std::wstring ClassOf(HWND window) {
    // Class names longer than 255 characters are cut, and a failed call leaves an empty name.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> out;
    // GW_CHILD and then GW_HWNDNEXT walk only the direct children, in Z order from the top.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

BOOL CALLBACK FindFrame(HWND window, LPARAM out) {
    // Returning FALSE stops the enumeration at the first frame; `out` stays null when there is
    // none.
    if (ClassOf(window) == L"KFHostFrame") {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// The host's frame: a top-level window of this thread.
HWND Frame() {
    HWND found = nullptr;
    // Only windows of the calling thread are searched, so a frame owned by another thread is not
    // found.
    EnumThreadWindows(GetCurrentThreadId(), FindFrame, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A child's path segment: its class, with "#n" for the n-th child of that class (n > 1).
std::wstring Segment(HWND parent, HWND child) {
    const std::wstring name = ClassOf(child);
    // `n` counts same-class siblings up to and including `child`, in Z order: the first Button is
    // "Button", the second is "Button#2". A change in Z order changes the names.
    int n = 0;
    for (HWND sibling : ChildrenOf(parent)) {
        if (ClassOf(sibling) == name)
            ++n;
        if (sibling == child)
            break;
    }
    return n > 1 ? name + L"#" + std::to_wstring(n) : name;
}

// "frame" or "frame/<segment>/..."; null when the path names no window.
HWND Resolve(const std::u16string& path) {
    HWND window = Frame();
    const std::wstring text = Wide(path);
    std::size_t at = 0;
    const std::size_t first = text.find(L'/');
    // substr(0, npos) takes the whole text when there is no slash, so "frame" alone passes and
    // "frames/x" does not.
    if (text.substr(0, first) != L"frame")
        return nullptr;
    at = first == std::wstring::npos ? text.size() : first + 1;
    // Each segment matches at most one child, because the "#n" numbers are unique. When nothing
    // matches, `window` becomes null and the loop ends. A trailing slash, as in "frame/", leaves
    // the frame.
    while (window && at < text.size()) {
        const std::size_t slash = text.find(L'/', at);
        const std::wstring segment =
            text.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at);
        HWND next = nullptr;
        for (HWND child : ChildrenOf(window))
            if (Segment(window, child) == segment)
                next = child;
        window = next;
        at = slash == std::wstring::npos ? text.size() : slash + 1;
    }
    return window;
}

// A window counts as subclassed when its current window procedure differs from the one its class
// registered.
bool Subclassed(HWND window) {
    return static_cast<ULONG_PTR>(GetWindowLongPtrW(window, GWLP_WNDPROC)) !=
           GetClassLongPtrW(window, GCLP_WNDPROC);
}

void Tree(HWND window, const std::wstring& path, Lines& lines) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    // Each line holds the path, the class, the control id, the quoted title and the visibility,
    // then markers for the property and for subclassing.
    std::string line = Narrow(path) + " " + Narrow(ClassOf(window)) +
                       " id=" + std::to_string(GetDlgCtrlID(window)) + " " +
                       pluginhost::QuoteText(U16(text)) +
                       (IsWindowVisible(window) ? " visible" : " hidden");
    if (GetPropW(window, L"PROP_KFPWND"))
        line += " PROP_KFPWND";
    if (Subclassed(window))
        line += " subclassed";
    lines.emplace_back("window", line);
    // Depth first and in Z order; each child's path extends its parent's, so it can be fed back to
    // Resolve.
    for (HWND child : ChildrenOf(window))
        Tree(child, path + L"/" + Segment(window, child), lines);
}

// Every window of this thread and below it carrying PROP_KFPWND, wherever it lies: a tool
// window an editor let go of may have left the frame.
BOOL CALLBACK CountMarked(HWND window, LPARAM count) {
    if (GetPropW(window, L"PROP_KFPWND"))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}
BOOL CALLBACK CountMarkedBelow(HWND window, LPARAM count) {
    CountMarked(window, count);
    // EnumChildWindows visits all descendants, not only direct children, so each marked window
    // below a top-level window is counted once.
    EnumChildWindows(window, CountMarked, count);
    return TRUE;
}
int MarkedWindows() {
    int count = 0;
    // Top-level windows outside the frame are counted as well.
    EnumThreadWindows(GetCurrentThreadId(), CountMarkedBelow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Messages the scenarios name.
bool MessageNumber(const std::u16string& name, UINT& number) {
    static const std::map<std::u16string, UINT> names = {{u"WM_COMMAND", WM_COMMAND},
                                                         {u"WM_INITMENUPOPUP", WM_INITMENUPOPUP},
                                                         {u"WM_CONTEXTMENU", WM_CONTEXTMENU},
                                                         {u"WM_CLOSE", WM_CLOSE},
                                                         {u"WM_SIZE", WM_SIZE},
                                                         {u"WM_PAINT", WM_PAINT},
                                                         {u"WM_TIMER", WM_TIMER},
                                                         {u"WM_LBUTTONDOWN", WM_LBUTTONDOWN},
                                                         {u"WM_LBUTTONUP", WM_LBUTTONUP},
                                                         {u"WM_RBUTTONDOWN", WM_RBUTTONDOWN},
                                                         {u"WM_USER", WM_USER}};
    if (auto it = names.find(name); it != names.end()) {
        number = it->second;
        return true;
    }
    // Only plain decimal with at most 9 digits, which always fits in a UINT: "1024" gives 1024,
    // while "-1" and "0x10" are refused.
    if (name.empty() || name.find_first_not_of(u"0123456789") != std::u16string::npos ||
        name.size() > 9)
        return false;
    number = static_cast<UINT>(std::stoul(kf::support::Utf16ToUtf8(name)));
    return true;
}

LPARAM Number(const std::vector<std::u16string>& args, std::size_t i) {
    // A missing argument gives 0; std::stol accepts a sign ("-5") and throws on text that is not a
    // number.
    return i < args.size() ? static_cast<LPARAM>(std::stol(kf::support::Utf16ToUtf8(args[i]))) : 0;
}

// Runs the thread's messages until none is waiting, or for `ms` milliseconds; each time none
// waits the frame is told it is idle (its toolbars ask for their states).
void Pump(DWORD ms) {
    // A registered message gets the same number in every caller that registers the same name, so
    // the frame recognises it.
    static const UINT idle = RegisterWindowMessageW(L"KFHostFrameIdle");
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (HWND frame = Frame())
            SendMessageW(frame, idle, 0, 0);
        // `ms` of 0 drains the queue once. The signed difference keeps the deadline right when
        // GetTickCount wraps past `end`.
        if (ms == 0 || static_cast<LONG>(GetTickCount() - end) >= 0)
            return;
        // Sleeps up to 10 ms or until input arrives, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PrintMenu(HMENU menu, int depth, Lines& lines) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // 255 leaves room for the null; longer captions are cut.
        info.cch = 255;
        // The item is looked up by position. If the call fails, `info` stays zeroed and the item
        // prints as id 0 with an empty caption.
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        const auto caption = pluginhost::QuoteText(U16(text));
        // Separators are checked first, then pop-ups recurse one level deeper with two more spaces
        // of indent, and plain items print their id.
        if (info.fType & MFT_SEPARATOR)
            lines.emplace_back("menu", indent + "separator");
        else if (info.hSubMenu) {
            lines.emplace_back("menu", indent + "popup " + caption);
            PrintMenu(info.hSubMenu, depth + 1, lines);
        } else
            lines.emplace_back("menu", indent + std::to_string(info.wID) + " " + caption);
    }
}

// The frame's toolbars: its children of the toolbar class, each named by its menu id.
std::vector<HWND> Toolbars(HWND frame) {
    std::vector<HWND> out;
    for (HWND child : ChildrenOf(frame))
        if (ClassOf(child) == TOOLBARCLASSNAMEW)
            out.push_back(child);
    return out;
}

std::wstring TextOf(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

bool ButtonAt(HWND toolbar, int index, TBBUTTON& button) {
    return SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&button)) != 0;
}

// `toolbar`: each toolbar with its buttons, their captions and states.
void ListToolbars(HWND frame, Lines& lines) {
    const std::vector<HWND> toolbars = Toolbars(frame);
    if (toolbars.empty())
        lines.emplace_back("toolbar", "none shown");
    for (HWND toolbar : toolbars) {
        lines.emplace_back("toolbar",
                           Narrow(TextOf(toolbar)) + (IsWindowVisible(toolbar) ? "" : " hidden"));
        const auto n = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            TBBUTTON b{};
            if (!ButtonAt(toolbar, i, b))
                continue;
            if (b.fsStyle & BTNS_SEP) {
                lines.emplace_back("toolbar", "  separator");
                continue;
            }
            wchar_t caption[256] = {};
            // With no buffer, the first call returns the caption length. The text is fetched only
            // when it fits the 256-character buffer; otherwise the caption stays empty.
            const auto length = SendMessageW(toolbar, TB_GETBUTTONTEXTW, b.idCommand, 0);
            if (length > 0 && length < 256)
                SendMessageW(toolbar, TB_GETBUTTONTEXTW, b.idCommand,
                             reinterpret_cast<LPARAM>(caption));
            std::string line = "  " + std::to_string(b.idCommand) + " " +
                               pluginhost::QuoteText(U16(caption)) +
                               ((b.fsState & TBSTATE_ENABLED) ? " enabled" : " disabled");
            if (b.fsState & TBSTATE_CHECKED)
                line += " checked";
            if (b.fsStyle & BTNS_WHOLEDROPDOWN)
                line += " drop-down";
            if (b.iBitmap != I_IMAGENONE)
                line += " image";
            lines.emplace_back("toolbar", line);
        }
    }
}

// `toolbar <group> <command>`: the user clicks that button of the toolbar with that menu id, as
// the mouse would; the command runs once the click is over.
void PressButton(HWND frame, const Step& s, HostSide::WindowResult& result) {
    // The toolbar is found by its window text, which must equal the menu id GroupMenuId gives for
    // the group name.
    const std::wstring id = Wide(GroupMenuId(s.args[0]));
    const int command = static_cast<int>(Number(s.args, 1));
    const std::string name = kf::support::Utf16ToUtf8(s.args[0]) + " " + std::to_string(command);
    bool anyToolbar = false;
    for (HWND toolbar : Toolbars(frame)) {
        // Several toolbars may carry the same id; the first one holding a usable button for the
        // command is pressed.
        if (TextOf(toolbar) != id)
            continue;
        anyToolbar = true;
        // TB_COMMANDTOINDEX gives -1 when the command is not on this toolbar.
        const auto index = static_cast<int>(SendMessageW(toolbar, TB_COMMANDTOINDEX, command, 0));
        TBBUTTON b{};
        if (index < 0 || !ButtonAt(toolbar, index, b) || (b.fsStyle & BTNS_SEP))
            continue;
        // A drop-down's pop-up would wait for the user.
        if (b.fsStyle & BTNS_WHOLEDROPDOWN) {
            result.failure = "the button " + name + " is a drop-down";
            return;
        }
        if (!(b.fsState & TBSTATE_ENABLED)) {
            result.lines.emplace_back("toolbar", "press " + name + " -> disabled, nothing runs");
            return;
        }
        RECT r{};
        SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r));
        // The centre of the button in toolbar client coordinates: a rectangle of 24..48 by 0..22
        // gives (36, 11).
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
        result.lines.emplace_back("toolbar", "press " + name);
        // Drains the queue once, so the command's messages are handled before the step returns.
        Pump(0);
        return;
    }
    // The failure tells apart no toolbar with that id and a toolbar with no usable button.
    result.failure = anyToolbar ? "no button " + name + " on the toolbars shown"
                                : "no toolbar " + kf::support::Utf16ToUtf8(s.args[0]) + " shown";
}

} // namespace

// Returns true on every path, failures going to result.failure; an unknown verb does nothing.
// "loop" needs no frame, every other verb does.
bool PlayWindowStep(const Step& s, HostSide::WindowResult& result) {
    const auto& a = s.args;
    if (s.verb == "loop") {
        // "loop" alone drains once; "loop 500" pumps for about 500 ms.
        Pump(a.empty() ? 0 : static_cast<DWORD>(Number(a, 0)));
        return true;
    }
    if (!Frame()) {
        result.failure = "the host has no frame window (no view was opened)";
        return true;
    }
    if (s.verb == "toolbar") {
        Pump(0); // the frame idle, as before the user's click
        if (a.empty())
            ListToolbars(Frame(), result.lines);
        else
            PressButton(Frame(), s, result);
        return true;
    }
    // With no argument, the path is the frame itself.
    const std::u16string path = a.empty() ? u"frame" : a[0];
    HWND window = Resolve(path);
    if (!window) {
        result.failure = "no window " + pluginhost::QuoteText(path);
        return true;
    }
    if (s.verb == "windows") {
        Tree(window, Wide(path), result.lines);
        // The count of marked windows is added only when the whole frame is listed.
        if (a.empty())
            result.lines.emplace_back("window", "PROP_KFPWND on " +
                                                    std::to_string(MarkedWindows()) +
                                                    " windows of the thread");
    } else if (s.verb == "send" || s.verb == "post") {
        UINT message = 0;
        // A message is a name from the table or a plain decimal number.
        if (!MessageNumber(a[1], message)) {
            result.failure = "unknown message " + pluginhost::QuoteText(a[1]);
            return true;
        }
        const auto wParam = static_cast<WPARAM>(Number(a, 2));
        const LPARAM lParam = Number(a, 3);
        std::string line = s.verb + " " + kf::support::Utf16ToUtf8(path) + " " +
                           kf::support::Utf16ToUtf8(a[1]) + " " + std::to_string(wParam) + " " +
                           std::to_string(lParam);
        if (s.verb == "send") {
            // The number printed is the window procedure's return value.
            line += " -> " + std::to_string(SendMessageW(window, message, wParam, lParam));
        } else {
            line += PostMessageW(window, message, wParam, lParam) ? " -> posted" : " -> refused";
            Pump(0); // handled before the next step
        }
        result.lines.emplace_back("window", line);
    } else if (s.verb == "screenshot") {
        int width = 0, height = 0;
        std::string error;
        // A relative file name is taken from the current directory.
        const std::filesystem::path file(Wide(a[1]));
        if (!WriteScreenshot(window, file, width, height, error)) {
            result.failure = error;
            return true;
        }
        result.lines.emplace_back("window", "screenshot " + kf::support::Utf16ToUtf8(path) + " " +
                                                pluginhost::QuoteText(a[1]) + " " +
                                                std::to_string(width) + "x" +
                                                std::to_string(height));
    } else if (s.verb == "popup") {
        // A fresh copy of the window's pop-up, told it opens as TrackPopupMenu would tell it.
        static const UINT request = RegisterWindowMessageW(L"KFToolViewPopup");
        const std::wstring caption = Wide(a[1]);
        // The caption goes by pointer in wParam and names the pop-up; the window answers with a
        // menu handle or 0.
        auto menu = reinterpret_cast<HMENU>(
            SendMessageW(window, request, reinterpret_cast<WPARAM>(caption.c_str()), 0));
        if (!menu || !IsMenu(menu)) {
            result.failure = "the window has no pop-up " + pluginhost::QuoteText(a[1]);
            return true;
        }
        // Position 0 and the not-a-window-menu flag let the window enable and check items before
        // they are printed.
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
        result.lines.emplace_back("menu", "popup " + pluginhost::QuoteText(a[1]));
        PrintMenu(menu, 1, result.lines);
        // Each request returns a new menu, so the step owns it and destroys it once it is printed.
        DestroyMenu(menu);
    }
    return true;
}

} // namespace kf::kfhost
