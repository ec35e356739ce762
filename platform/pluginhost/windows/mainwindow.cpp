// The IDE's main window: a frame made once per process, hidden until a view is shown, with
// dock panes on the left and at the bottom, an MDI client for documents and a status bar.
// The view service's main window object answers IOleWindow with it (the plug-in connects
// the modelling tool to it). The MDI client holds the diagram windows the host fixture opens
// (`viewwindow`): each records the activation and close requests it gets.
#include <oleidl.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host.h"
#include "kf/automation/comobject.h"

namespace kf::pluginhost {
using kf::automation::ComObject;

namespace {

constexpr wchar_t kFrameClass[] = L"KFHostFrame";
constexpr int kLeftWidth = 240;
constexpr int kBottomHeight = 160;

struct Frame {
    HWND window = nullptr;
    HWND client = nullptr;
    HWND status = nullptr;
    std::vector<HWND> left, bottom;
};

constexpr wchar_t kViewWindowClass[] = L"KFHostViewWindow";

// While the host makes or closes a window, the activations the MDI client gives are not the
// plug-in's.
bool quiet = false;

LRESULT CALLBACK ViewWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // An editor's control fills its document window.
        if (HWND control = GetWindow(window, GW_CHILD))
            MoveWindow(control, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    if (message == WM_CLOSE) {
        if (const auto handle =
                static_cast<std::uint64_t>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            Services().CloseViewWindow(handle);
        if (!IsWindow(window)) // an editor's window goes with its editor
            return 0;
        quiet = true;
        const LRESULT result = DefMDIChildProcW(window, message, wParam, lParam);
        quiet = false;
        return result;
    }
    return DefMDIChildProcW(window, message, wParam, lParam);
}

// The MDI client records each activation request for one of the host's windows, whether or
// not that window is already the active one.
WNDPROC clientProcedure = nullptr;

LRESULT CALLBACK ClientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDIACTIVATE && !quiet)
        if (HWND child = reinterpret_cast<HWND>(wParam); child && IsWindow(child))
            if (const auto handle =
                    static_cast<std::uint64_t>(GetWindowLongPtrW(child, GWLP_USERDATA)))
                Services().ActivateViewWindow(handle);
    return CallWindowProcW(clientProcedure, window, message, wParam, lParam);
}

// Made on first use; the frame's own procedure may run while it is being made.
Frame g_frame;
bool g_frameMade = false;

// The active editor's menu bar: the pop-ups of the menus it registered, lent by the menus
// the host keeps (which free them), so the bar only removes them before it goes.
HMENU g_documentBar = nullptr;

void DropDocumentBar() {
    if (!g_documentBar)
        return;
    while (GetMenuItemCount(g_documentBar) > 0)
        RemoveMenu(g_documentBar, 0, MF_BYPOSITION);
    DestroyMenu(g_documentBar);
    g_documentBar = nullptr;
}

// The IDE's own menus that take a group of an editor's menus: the print group (place 0001)
// joins "&File", the tools group (0008) "&Tools"; null for the other places.
const wchar_t* GroupCaption(const std::u16string& menuId) {
    static const std::pair<std::u16string_view, const wchar_t*> groups[] = {
        {u"{4D7E0001-AE48-48AC-AEDF-B84887CE5CE8}", L"&File"},
        {u"{4D7E0008-AE48-48AC-AEDF-B84887CE5CE8}", L"&Tools"}};
    for (const auto& [id, caption] : groups)
        if (menuId == id)
            return caption;
    return nullptr;
}

const KFPMenuItemRecord* RecordOfItem(ULONG_PTR data) {
    return reinterpret_cast<const KFPMenuItemRecord*>(data);
}

std::wstring CaptionOf(const KFPMenuItemRecord& r) {
    return r.caption ? std::wstring(r.caption, SysStringLen(r.caption)) : std::wstring();
}

// An owner-drawn item of an editor's menus, drawn from its record: its image, then its caption.
constexpr int kImageSide = 16;
constexpr int kTextLeft = kImageSide + 8;

void MeasureRecord(HWND window, MEASUREITEMSTRUCT& m) {
    const KFPMenuItemRecord& r = *RecordOfItem(m.itemData);
    const std::wstring caption = CaptionOf(r);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    m.itemWidth = static_cast<UINT>(kTextLeft + size.cx + 8);
    m.itemHeight = static_cast<UINT>(caption.empty() ? 8 : std::max<LONG>(size.cy + 4, 20));
}

void DrawRecord(const DRAWITEMSTRUCT& d) {
    const KFPMenuItemRecord& r = *RecordOfItem(d.itemData);
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const std::wstring caption = CaptionOf(r);
    if (caption.empty() && r.commandId == 0) { // a separator
        RECT line = d.rcItem;
        line.top = line.bottom = (d.rcItem.top + d.rcItem.bottom) / 2;
        DrawEdge(d.hDC, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (r.image) {
        HDC memory = CreateCompatibleDC(d.hDC);
        HGDIOBJ old = SelectObject(memory, ImageOf(r));
        BitBlt(d.hDC, d.rcItem.left + 2, d.rcItem.top + 2, kImageSide, kImageSide, memory, 0, 0,
               SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    RECT text = d.rcItem;
    text.left += kTextLeft;
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor((d.itemState & ODS_GRAYED) ? COLOR_GRAYTEXT
                                    : selected                 ? COLOR_HIGHLIGHTTEXT
                                                               : COLOR_MENUTEXT));
    HGDIOBJ font = SelectObject(d.hDC, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(d.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
    SelectObject(d.hDC, font);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; ToolbarMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_MEASUREITEM:
        if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            m && m->CtlType == ODT_MENU && m->itemData) {
            MeasureRecord(window, *m);
            return TRUE;
        }
        break;
    case WM_DRAWITEM:
        if (auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            d && d->CtlType == ODT_MENU && d->itemData) {
            DrawRecord(*d);
            return TRUE;
        }
        break;
    case WM_SIZE:
        if (g_frame.window)
            LayOutFrame();
        return 0;
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE); // the host program ends the run, not the user
        return 0;
    default:
        break;
    }
    return DefFrameProcW(window, g_frame.client, message, wParam, lParam);
}

Frame& TheFrame() {
    if (g_frameMade)
        return g_frame;
    g_frameMade = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = Module();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kFrameClass;
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, kFrameClass, L"Kestrelforge", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                        0, 800, 600, nullptr, nullptr, Module(), nullptr);
    if (!window)
        return g_frame;
    WNDCLASSW view{};
    view.lpfnWndProc = ViewWindowProcedure;
    view.hInstance = Module();
    view.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    view.lpszClassName = kViewWindowClass;
    RegisterClassW(&view);
    CLIENTCREATESTRUCT client{nullptr, 0xFF00};
    g_frame.client = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480,
                                     window, nullptr, Module(), &client);
    if (g_frame.client)
        clientProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            g_frame.client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientProcedure)));
    g_frame.status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                     window, nullptr, Module(), nullptr);
    g_frame.window = window;
    return g_frame;
}

void Place(const std::vector<HWND>& panes, int x, int y, int width, int height, bool across) {
    std::vector<HWND> shown;
    for (HWND pane : panes)
        if (IsWindowVisible(pane))
            shown.push_back(pane);
    if (shown.empty())
        return;
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        if (across)
            MoveWindow(shown[i], x + i * width / n, y, width / n, height, TRUE);
        else
            MoveWindow(shown[i], x, y + i * height / n, width, height / n, TRUE);
    }
}

bool AnyShown(const std::vector<HWND>& panes) {
    for (HWND pane : panes)
        if (IsWindowVisible(pane))
            return true;
    return false;
}

class MainWindowObject final : public ComObject<IOleWindow> {
public:
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = MainWindow();
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IOleWindow ? static_cast<IOleWindow*>(this) : nullptr;
    }
};

} // namespace

HWND MainWindow() {
    return TheFrame().window;
}

HWND NewDockPane(DWORD side) {
    Frame& f = TheFrame();
    if (!f.window)
        return nullptr;
    HWND pane = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                                0, 0, f.window, nullptr, Module(), nullptr);
    if (pane)
        (side == 0 ? f.left : f.bottom).push_back(pane);
    if (!IsWindowVisible(f.window))
        ShowWindow(f.window, SW_SHOWNA);
    return pane;
}

void LayOutFrame() {
    Frame& f = TheFrame();
    if (!f.window)
        return;
    // Panes destroyed since are forgotten.
    for (auto* panes : {&f.left, &f.bottom})
        std::erase_if(*panes, [](HWND pane) { return !IsWindow(pane); });
    RECT r{};
    GetClientRect(f.window, &r);
    int statusHeight = 0;
    if (f.status) {
        SendMessageW(f.status, WM_SIZE, 0, 0);
        RECT s{};
        GetWindowRect(f.status, &s);
        statusHeight = s.bottom - s.top;
    }
    // The toolbar strip across the top, the panes and documents below it.
    const int top = PlaceToolbars(r.right);
    const int height = r.bottom - statusHeight;
    const int left = AnyShown(f.left) ? kLeftWidth : 0;
    const int bottom = AnyShown(f.bottom) ? kBottomHeight : 0;
    Place(f.left, 0, top, left, height - top, false);
    Place(f.bottom, left, height - bottom, r.right - left, bottom, true);
    if (f.client)
        MoveWindow(f.client, left, top, r.right - left, height - bottom - top, TRUE);
    ResizeDockableViews();
}

bool SetStatusPanes(LONG count, const LONG* widths) {
    HWND status = TheFrame().status;
    if (!status || count > 255)
        return false;
    std::vector<int> edges;
    int x = 0;
    for (LONG i = 0; i < count; ++i)
        edges.push_back(x += widths[i]);
    if (!edges.empty())
        edges.back() = -1; // the last pane takes the rest
    return SendMessageW(status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

bool SetStatusPaneText(LONG pane, const wchar_t* text) {
    HWND status = TheFrame().status;
    if (!status || pane < 0 || pane > 255)
        return false;
    return SendMessageW(status, SB_SETTEXTW, static_cast<WPARAM>(pane),
                        reinterpret_cast<LPARAM>(text));
}

HWND ViewWindow(std::uint64_t handle) {
    static std::map<std::uint64_t, HWND> windows;
    if (auto found = windows.find(handle); found != windows.end() && IsWindow(found->second))
        return found->second;
    HWND client = TheFrame().client;
    if (!client)
        return nullptr;
    MDICREATESTRUCTW create{};
    create.szClass = kViewWindowClass;
    create.szTitle = L"";
    create.hOwner = Module();
    create.x = create.y = create.cx = create.cy = static_cast<int>(CW_USEDEFAULT);
    quiet = true;
    HWND window = reinterpret_cast<HWND>(
        SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(handle));
    quiet = false;
    if (window)
        windows[handle] = window;
    return window;
}

void ShowDocumentMenus(const std::vector<HandedMenu>& menus) {
    Frame& f = TheFrame();
    if (!f.window)
        return;
    DropDocumentBar();
    if (!menus.empty()) {
        g_documentBar = CreateMenu();
        for (const auto& [id, menu] : menus) {
            if (!menu || !IsMenu(menu))
                continue;
            // A group joins the IDE's own menu of its place; its pop-up's name only marks it.
            const wchar_t* group = GroupCaption(id);
            // A bar lends its pop-ups under their captions; a lone pop-up is lent whole.
            const int count = GetMenuItemCount(menu);
            bool bar = count > 0;
            for (int i = 0; i < count && bar; ++i)
                bar = GetSubMenu(menu, i) != nullptr;
            if (!bar) {
                AppendMenuW(g_documentBar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                            group ? group : L"&Menu");
                continue;
            }
            for (int i = 0; i < count; ++i) {
                wchar_t caption[256] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), caption, 256, MF_BYPOSITION);
                AppendMenuW(g_documentBar, MF_POPUP,
                            reinterpret_cast<UINT_PTR>(GetSubMenu(menu, i)),
                            group ? group : caption);
            }
        }
    }
    SetMenu(f.window, g_documentBar);
    DrawMenuBar(f.window);
}

void MakeActiveDocument(HWND window) {
    HWND client = TheFrame().client;
    if (!client || !window || !IsWindow(window))
        return;
    quiet = true;
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    quiet = false;
}

void DestroyViewWindow(HWND window) {
    HWND client = TheFrame().client;
    if (!window || !IsWindow(window))
        return;
    quiet = true;
    if (client)
        SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    else
        DestroyWindow(window);
    quiet = false;
}

IUnknown* NewMainWindowObject() {
    return static_cast<IOleWindow*>(new MainWindowObject());
}

} // namespace kf::pluginhost
