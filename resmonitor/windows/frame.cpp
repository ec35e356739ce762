/*
 * Runs the program's frame window and the Shell operations its Monitor calls. Create passes the
 * Frame as the creation parameter, Procedure stores it at WM_NCCREATE, and from then on
 * HandleMessage routes messages, mostly to monitor_. WM_CREATE builds the MDI client, gives both
 * windows to the platform and builds the row table. WM_DESTROY frees that table and posts the quit
 * that ends RunMessageLoop. Check and close requests are posted, so they run later from the
 * message loop.
 */
#include "frame.h"

#include "kf/resmon/resourceids.h"

#include <shellapi.h>

#include <climits>
#include <cstring>

namespace kf::resmon {
namespace {

// Ends the About box with the id of the pressed button and treats closing it as Cancel. Returning
// FALSE leaves every other message to default dialog handling.
INT_PTR CALLBACK AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// EnumWindows callback whose param is the vector passed in by TopLevelWindowClasses. A window
// whose class name cannot be read adds nothing, and returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectClassName(HWND window, LPARAM param) {
    char name[256];
    if (GetClassNameA(window, name, sizeof name) > 0)
        reinterpret_cast<std::vector<std::string>*>(param)->emplace_back(name);
    return TRUE;
}

} // namespace

// If the child class fails to register, the frame class is unregistered again, so on false neither
// class stays registered.
bool Frame::RegisterClasses(HINSTANCE instance, WindowsFamily family) {
    WNDCLASSA frame{};
    frame.lpfnWndProc = Procedure;
    frame.hInstance = instance;
    frame.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
    frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszMenuName = MAKEINTRESOURCEA(IDM_FRAME_MENU);
    frame.lpszClassName = kFrameClass;
    if (RegisterClassA(&frame) == 0)
        return false;

    WNDCLASSA child{};
    child.lpfnWndProc = DefMDIChildProcA;
    child.cbWndExtra = TestWindowExtraBytes(family);
    child.hInstance = instance;
    child.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
    child.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    child.lpszClassName = kChildClass;
    if (RegisterClassA(&child) == 0) {
        UnregisterClassA(kFrameClass, instance);
        return false;
    }
    return true;
}

void Frame::UnregisterClasses(HINSTANCE instance) {
    UnregisterClassA(kFrameClass, instance);
    UnregisterClassA(kChildClass, instance);
}

bool Frame::Create() {
    HWND window =
        CreateWindowA(kFrameClass, kFrameTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this);
    return window != nullptr;
}

// The MDI client lists its children in the frame menu's second submenu. If the client cannot be
// created, monitor_.GiveUp is called but setup still continues, and the platform gets a null
// client, for which it creates no MDI children.
void Frame::OnCreate() {
    CLIENTCREATESTRUCT client{};
    client.hWindowMenu = GetSubMenu(GetMenu(window_), 1);
    client.idFirstChild = IDC_FIRST_MDI_CHILD;
    mdiClient_ = CreateWindowA("MDICLIENT", nullptr,
                               WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0,
                               0, 0, 0, window_, nullptr, instance_, &client);
    if (mdiClient_ == nullptr)
        monitor_.GiveUp();
    platform_.SetWindows(window_, mdiClient_);
    check_.BuildRowTable(family_);

    WNDCLASSA generic{};
    generic.lpfnWndProc = DefWindowProcA;
    generic.cbClsExtra = TestWindowExtraBytes(family_);
    generic.cbWndExtra = TestWindowExtraBytes(family_);
    generic.hInstance = instance_;
    generic.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    generic.hCursor = LoadCursor(nullptr, IDC_ARROW);
    generic.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    generic.lpszClassName = kGenericWindowClass;
    RegisterClassA(&generic);
}

// Slot i holds the picture for TrayIcon value i, loaded from IDI_NORMAL + i. A picture that fails
// to load leaves its slot null.
void Frame::AddTrayIcon() {
    for (int i = 0; i < 3; ++i)
        icons_[i] = static_cast<HICON>(
            LoadImageA(instance_, MAKEINTRESOURCEA(IDI_NORMAL + i), IMAGE_ICON, 16, 16, 0));
    UpdateTrayIcon(NIM_ADD, TrayIcon::Normal);
    ShowWindow(window_, SW_HIDE);
}

// The shell icon is deleted only after a successful add, and before the pictures it shows are
// destroyed. Clearing the slots makes a repeated call do nothing more.
void Frame::RemoveTrayIcon() {
    if (trayAdded_) {
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = kTrayIconId;
        Shell_NotifyIconA(NIM_DELETE, &data);
        trayAdded_ = false;
    }
    for (HICON& icon : icons_) {
        if (icon != nullptr)
            DestroyIcon(icon);
        icon = nullptr;
    }
}

// The TrayIcon value indexes icons_, so it must be 0, 1 or 2. Only an add sets the callback
// message and the tip, and only an add updates trayAdded_.
void Frame::UpdateTrayIcon(DWORD operation, TrayIcon icon) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON;
    data.hIcon = icons_[static_cast<std::size_t>(icon)];
    if (operation == NIM_ADD) {
        data.uFlags |= NIF_MESSAGE | NIF_TIP;
        data.uCallbackMessage = kTrayMessage;
        std::strncpy(data.szTip, kTrayTip, sizeof data.szTip - 1);
    }
    BOOL done = Shell_NotifyIconA(operation, &data);
    if (operation == NIM_ADD)
        trayAdded_ = done != FALSE;
}

// GetMessageA gives 0 for WM_QUIT and -1 on failure, and either ends the loop. MDI system keys go
// to the active child before normal translation.
int Frame::RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (mdiClient_ != nullptr && TranslateMDISysAccel(mdiClient_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

void Frame::SetTrayIcon(TrayIcon icon) {
    if (trayAdded_)
        UpdateTrayIcon(NIM_MODIFY, icon);
}

void Frame::PostCheckRequest(int row) {
    PostMessageA(window_, kCheckMessage, static_cast<WPARAM>(row), 0);
}

void Frame::ShowTrayMenu() {
    HMENU menu = LoadMenuA(instance_, MAKEINTRESOURCEA(IDM_TRAY_MENU));
    if (menu == nullptr)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    SetMenuDefaultItem(popup, IDC_ABOUT, FALSE);
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
    // The posted WM_NULL is the usual Win32 step that lets the next tray menu open and close
    // properly.
    PostMessageA(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void Frame::ShowAboutBox() {
    DialogBoxA(instance_, "aboutBox", window_, AboutProcedure);
}

void Frame::PostCloseRequest() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
}

std::vector<std::string> Frame::TopLevelWindowClasses() {
    std::vector<std::string> classes;
    EnumWindows(CollectClassName, reinterpret_cast<LPARAM>(&classes));
    return classes;
}

// Messages that arrive before WM_NCCREATE find no Frame and get default frame handling without a
// client. WM_NCCREATE itself already reaches HandleMessage.
LRESULT CALLBACK Frame::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        frame = static_cast<Frame*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        frame->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    }
    if (frame == nullptr)
        return DefFrameProcA(window, nullptr, message, wParam, lParam);
    return frame->HandleMessage(message, wParam, lParam);
}

LRESULT Frame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return 0;
    // A negative row from PostCheckRequest arrives as a large unsigned wParam. For example, -1
    // becomes 0xFFFFFFFF with a 32-bit WPARAM, which is above INT_MAX, so every negative row
    // reaches the monitor as -1.
    case kCheckMessage:
        // A row number that does not fit is no row of the table.
        return monitor_.OnCheckRequest(wParam > INT_MAX ? -1 : static_cast<int>(wParam));
    case kTrayMessage:
        monitor_.OnTrayNotify(static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
        return 0;
    case WM_COMMAND:
        if (monitor_.OnCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_CLOSE:
        // WM_CLOSE is swallowed unless the monitor agrees, which keeps the frame open.
        if (monitor_.OnCloseRequest())
            DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        check_.FreeRowTable();
        UnregisterClassA(kGenericWindowClass, instance_);
        PostQuitMessage(0);
        return 0;
    }
    return DefFrameProcA(window_, mdiClient_, message, wParam, lParam);
}

} // namespace kf::resmon
