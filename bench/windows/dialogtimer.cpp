/*
 * A thread hook on sent messages catches the first WM_ENTERIDLE that a dialog's modal loop sends
 * its owner, stamps the ready moment and posts the button that onReady picks. Time clears the
 * moments, arms a windowless thread timer whose GiveUp cancels the active window, runs the call
 * and stamps its end. The static hook and timer procedures reach the timer through one file-level
 * pointer, set by the constructor and cleared by the destructor.
 */
#include "dialogtimer.h"

namespace kf::bench {

void Settle() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
namespace {

// The only route from the static hook procedure back to its instance, which is why one timer may
// live at a time.
DialogTimer* active = nullptr;

} // namespace

DialogTimer::DialogTimer(UINT giveUpMilliseconds) : giveUp_(giveUpMilliseconds) {
    active = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, OnMessage, nullptr, GetCurrentThreadId());
}

DialogTimer::~DialogTimer() {
    UnhookWindowsHookEx(hook_);
    active = nullptr;
}

// The modal loop of a dialog box sends WM_ENTERIDLE to the owner when its queue is empty; the
// first one is the moment the user can act.
LRESULT CALLBACK DialogTimer::OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The check on moments_.dialog keeps the first idle of a run only; later idles, such as those
    // while the posted button is handled, leave ready as it was.
    if (active && code == HC_ACTION && message->message == WM_ENTERIDLE &&
        message->wParam == MSGF_DIALOGBOX && !active->moments_.dialog) {
        active->moments_.ready = Clock::now();
        HWND dialog = reinterpret_cast<HWND>(message->lParam);
        active->moments_.dialog = dialog;
        const int button = active->onReady_ ? active->onReady_(dialog) : IDCANCEL;
        // Posted rather than sent, so the click is handled by the dialog's own modal loop after
        // the hook returns.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    return CallNextHookEx(active ? active->hook_ : nullptr, code, wParam, lParam);
}

void CALLBACK DialogTimer::GiveUp(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND window = GetActiveWindow())
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

DialogTimer::Moments DialogTimer::Time(const std::function<void()>& call, const OnReady& onReady) {
    moments_ = Moments{};
    onReady_ = onReady;
    // A timer with no window is dispatched by whatever loop pumps this thread's messages, here the
    // dialog's modal loop inside call.
    const UINT_PTR timer = SetTimer(nullptr, 0, giveUp_, GiveUp);
    moments_.start = Clock::now();
    call();
    moments_.end = Clock::now();
    KillTimer(nullptr, timer);
    return moments_;
}

} // namespace kf::bench
