/*
 * Frame owns the frame window, its MDI client and the tray icon, and acts as the Shell of the
 * Monitor it holds. That Monitor is built from the Frame itself, the check and the family. The
 * static RegisterClasses must succeed before Create, and UnregisterClasses follows the message
 * loop. Procedure forwards messages to HandleMessage once WM_NCCREATE has stored the object.
 */
#pragma once
// The hidden frame window: its class, its procedure and the tray icon it owns.

#include "kf/resmon/check.h"
#include "kf/resmon/monitor.h"
#include "win32checkplatform.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kf::resmon {

class Frame : public Shell {
public:
    Frame(HINSTANCE instance, WindowsFamily family, Win32CheckPlatform& platform,
          ResourceCheck& check)
        : instance_(instance), family_(family), platform_(platform), check_(check),
          monitor_(*this, check, family) {}

    static bool RegisterClasses(HINSTANCE instance, WindowsFamily family);
    static void UnregisterClasses(HINSTANCE instance);

    // Creates the hidden frame window with its MDI client and the row table.
    bool Create();
    void AddTrayIcon();
    void RemoveTrayIcon();
    int RunMessageLoop();

    // Shell
    void SetTrayIcon(TrayIcon icon) override;
    void PostCheckRequest(int row) override;
    void ShowTrayMenu() override;
    void ShowAboutBox() override;
    void PostCloseRequest() override;
    std::vector<std::string> TopLevelWindowClasses() override;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void UpdateTrayIcon(DWORD operation, TrayIcon icon);

    HINSTANCE instance_;
    WindowsFamily family_;
    Win32CheckPlatform& platform_;
    ResourceCheck& check_;
    Monitor monitor_;
    HWND window_ = nullptr;
    HWND mdiClient_ = nullptr;
    // Holds one picture per TrayIcon value, indexed by that value. Each slot is null until
    // AddTrayIcon and again after RemoveTrayIcon.
    std::array<HICON, 3> icons_{};
    // True only while a NIM_ADD has succeeded and no delete has followed.
    bool trayAdded_ = false;
};

} // namespace kf::resmon
