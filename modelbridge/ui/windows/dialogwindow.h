// The base of the plug-in's dialog procedures: runs a DIALOGEX resource modally over its
// owner, centred over it, binds the window to the object that serves it, and routes the
// notifications the dialog models take (EN_KILLFOCUS, CBN_SELCHANGE, BN_CLICKED from
// WM_COMMAND; LVN_ITEMCHANGED, NM_CLICK from WM_NOTIFY) to that object. A resizable dialog
// only declares anchors and a minimum size: the base moves the controls and answers
// WM_GETMINMAXINFO.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf::model::ui {

// A window's text, and the text set.
std::u16string WindowText(HWND window);
void SetText(HWND window, std::u16string_view text);

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Runs the dialog until it ends; IDOK, IDCANCEL, or -1 when it could not be created.
    INT_PTR Run(HINSTANCE instance, int resource, HWND owner);

protected:
    HWND Window() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    void End(INT_PTR result) { EndDialog(window_, result); }
    // Moves the focus as a user's Tab or click would, so that the control losing it gets its
    // kill-focus notification.
    void FocusControl(int id);

    // Edges a control keeps its distance to when the dialog is resized.
    enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    void AnchorControl(int id, unsigned anchors);
    // The smallest size the user may drag the dialog to, in dialog units.
    void SetMinimumSize(int width, int height);
    // The same in pixels of the whole window.
    void SetMinimumTrackingSize(int width, int height) { minimum_ = {width, height}; }

    virtual void OnInit() = 0;
    virtual void OnCommand(int control, int code) = 0;
    virtual void OnNotify(const NMHDR& header) = 0;
    // Any other message; true when the dialog handled it.
    virtual bool OnMessage(UINT, WPARAM, LPARAM) { return false; }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CentreOverOwner();
    void Layout();

    struct Anchored {
        HWND control;
        unsigned anchors;
        RECT start; // in the client area when the dialog opened
    };
    HWND window_ = nullptr;
    std::vector<Anchored> anchored_;
    SIZE startClient_{};
    POINT minimum_{}; // pixels, the whole window
};

} // namespace kf::model::ui
