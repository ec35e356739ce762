/*
 * Base for the plug-in's modal dialogs. Run starts a dialog from a resource with the object
 * pointer as creation data, Procedure recovers that pointer on each message, and Handle turns
 * messages into virtual calls for subclasses. It also moves controls anchored to the dialog's
 * edges on resize, enforces a minimum tracking size, and centres the dialog when it opens.
 * Subclasses set anchors and the minimum in OnInit, which runs after the starting client size is
 * recorded and before centring.
 */
#include "dialogwindow.h"

namespace kf::model::ui {

// Allocates one extra unit for the terminator GetWindowTextW writes, then shrinks to the count
// actually copied. A failed read gives an empty string.
std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int read = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

void SetText(HWND window, std::u16string_view text) {
    // A string_view need not be terminated, so it is copied into a string whose c_str() is.
    const std::u16string terminated(text);
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(terminated.c_str()));
}

// Blocks until the dialog ends and returns its end code. The object must stay alive for the whole
// run, because the procedure calls into it.
INT_PTR DialogWindow::Run(HINSTANCE instance, int resource, HWND owner) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(resource), owner, &DialogWindow::Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogWindow* self = nullptr;
    // Messages that arrive before WM_INITDIALOG find no stored pointer and get FALSE, which means
    // default handling.
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<DialogWindow*>(lParam);
        self->window_ = window;
        // Stored in DWLP_USER so later messages, which carry no pointer, can find the object.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT client{};
        GetClientRect(window_, &client);
        // Recorded before OnInit, so Layout measures every later size against the template's own
        // client size.
        startClient_ = {client.right, client.bottom};
        OnInit();
        CentreOverOwner();
        // TRUE lets the dialog manager set the default focus.
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        return TRUE;
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_GETMINMAXINFO:
        // Until SetMinimumSize runs, minimum_.x is 0 and the system's limits apply.
        if (minimum_.x > 0) {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = minimum_;
            return TRUE;
        }
        return FALSE;
    default:
        return OnMessage(message, wParam, lParam) ? TRUE : FALSE;
    }
}

void DialogWindow::FocusControl(int id) {
    // Posted rather than sent, so focus moves once the current message is done. TRUE in lParam
    // tells WM_NEXTDLGCTL that wParam is a control handle.
    PostMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
}

// The control's current place becomes its start, so anchoring belongs in OnInit before any resize.
// A missing control is skipped.
void DialogWindow::AnchorControl(int id, unsigned anchors) {
    HWND control = Control(id);
    if (!control)
        return;
    RECT rect{};
    GetWindowRect(control, &rect);
    // The screen rectangle, read as two POINTs, is mapped into the dialog's client coordinates,
    // which Layout works in.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    anchored_.push_back({control, anchors, rect});
}

void DialogWindow::SetMinimumSize(int width, int height) {
    RECT rect{0, 0, width, height};
    // Width and height are in dialog units. They are converted to pixels, then grown by the frame
    // for the window's styles, so the limit applies to the outer window.
    MapDialogRect(window_, &rect);
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    minimum_ = {rect.right - rect.left, rect.bottom - rect.top};
}

// A control anchored on both opposite edges stretches; on the far edge only it moves.
void DialogWindow::Layout() {
    if (anchored_.empty())
        return;
    RECT client{};
    GetClientRect(window_, &client);
    // If the dialog is widened by 40 pixels, a control anchored right only moves 40 right, one
    // anchored left and right grows 40 wider, and one with neither stays put.
    const LONG dx = client.right - startClient_.cx;
    const LONG dy = client.bottom - startClient_.cy;
    HDWP positions = BeginDeferWindowPos(static_cast<int>(anchored_.size()));
    for (const Anchored& a : anchored_) {
        RECT r = a.start;
        if (a.anchors & kRight) {
            if (!(a.anchors & kLeft))
                r.left += dx;
            r.right += dx;
        }
        if (a.anchors & kBottom) {
            if (!(a.anchors & kTop))
                r.top += dy;
            r.bottom += dy;
        }
        // If BeginDeferWindowPos or a DeferWindowPos call fails, positions becomes null and the
        // remaining controls are not moved this time.
        if (positions)
            positions =
                DeferWindowPos(positions, a.control, nullptr, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (positions)
        EndDeferWindowPos(positions);
    // Repaints the whole dialog so areas uncovered by the moves are redrawn.
    InvalidateRect(window_, nullptr, TRUE);
}

// Over the owner when it is visible, else over the work area of the screen.
void DialogWindow::CentreOverOwner() {
    RECT area{};
    HWND owner = GetWindow(window_, GW_OWNER);
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT self{};
    GetWindowRect(window_, &self);
    const LONG width = self.right - self.left;
    const LONG height = self.bottom - self.top;
    // Integer halves. A dialog larger than the area gets a negative offset and starts left of or
    // above it.
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kf::model::ui
