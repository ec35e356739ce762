// The view service's main window object: answers IOleWindow with the host's frame window,
// a hidden top-level window made once per process (the plug-in connects the modelling tool
// to it). Its MDI client holds the diagram windows the host fixture opens (`viewwindow`):
// each records the activation and close requests it gets.
#include <oleidl.h>

#include <cstdint>
#include <map>

#include "comobject.h"
#include "host.h"

namespace kf::pluginhost {
namespace {

HWND MainWindow() {
    static HWND window = CreateWindowExW(0, L"STATIC", L"Kestrelforge", WS_OVERLAPPEDWINDOW, 0, 0,
                                         640, 480, nullptr, nullptr, Module(), nullptr);
    return window;
}

constexpr wchar_t kViewWindowClass[] = L"KFHostViewWindow";

// While the host makes or closes a window, the activations the MDI client gives are not the
// plug-in's.
bool quiet = false;

LRESULT CALLBACK ViewWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (const auto handle =
                static_cast<std::uint64_t>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            Services().CloseViewWindow(handle);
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

HWND MdiClient() {
    static HWND client = [] {
        WNDCLASSW view{};
        view.lpfnWndProc = ViewWindowProcedure;
        view.hInstance = Module();
        view.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        view.lpszClassName = kViewWindowClass;
        RegisterClassW(&view);
        CLIENTCREATESTRUCT create{};
        HWND made =
            CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                            640, 480, MainWindow(), nullptr, Module(), &create);
        if (made)
            clientProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientProcedure)));
        return made;
    }();
    return client;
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

HWND ViewWindow(std::uint64_t handle) {
    static std::map<std::uint64_t, HWND> windows;
    if (auto found = windows.find(handle); found != windows.end() && IsWindow(found->second))
        return found->second;
    HWND client = MdiClient();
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

IUnknown* NewMainWindowObject() {
    return static_cast<IOleWindow*>(new MainWindowObject());
}

} // namespace kf::pluginhost
