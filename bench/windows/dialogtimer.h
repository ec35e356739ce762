// Times a plug-in call that runs a modal dialog, as the user meets it: the call starts, the
// dialog becomes ready for input (initialised, shown and painted: the first idle of its
// modal loop), the benchmark acts on it at once and presses a button, and the call returns.
// A dialog still open when the time to give up has passed (it showed a message and stayed)
// is cancelled, so a benchmark never hangs.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace kf::bench {

// Runs the calling thread's messages until none waits: its windows laid out and painted.
void Settle();

class DialogTimer {
public:
    using Clock = std::chrono::steady_clock;

    struct Moments {
        Clock::time_point start;
        Clock::time_point ready;
        Clock::time_point end;
        HWND dialog = nullptr; // null: no dialog became ready
    };

    // Called on the dialog's thread when it is ready; fills it in and returns the button to
    // press (IDOK, IDCANCEL).
    using OnReady = std::function<int(HWND dialog)>;

    // One timer at a time: it hooks the calling thread's messages while it lives.
    explicit DialogTimer(UINT giveUpMilliseconds);
    ~DialogTimer();
    DialogTimer(const DialogTimer&) = delete;
    DialogTimer& operator=(const DialogTimer&) = delete;

    Moments Time(const std::function<void()>& call, const OnReady& onReady);

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD);

    UINT giveUp_;
    HHOOK hook_ = nullptr;
    Moments moments_;
    OnReady onReady_;
};

} // namespace kf::bench
