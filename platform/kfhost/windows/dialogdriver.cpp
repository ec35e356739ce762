/*
 * Drives the modal Win32 dialogs of the calling thread from a queue of scripted steps, so that a
 * call which opens a dialog can run unattended. Begin installs a 50 ms thread timer, and each Tick
 * finds the active dialog, logs dialogs shown and closed, ends cancelled dialogs that stayed open,
 * settles any pending check-box click and then plays queued steps. A "wait" step picks the current
 * dialog by its title, and the later steps act on that dialog's controls. A step that keeps
 * retrying past its time-out fails, the steps after it up to the next wait are skipped, and the
 * dialog is cancelled. End stops the timer, reports what is left and returns the failure count.
 */
#include "dialogdriver.h"

#include "screenshot.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

namespace kf::kfhost {
namespace {

using pluginhost::QuoteText;
using pluginhost::Utf8;

// A thread timer's callback gets no user pointer, so it reaches the driver through this per-thread
// pointer; Begin sets it and End and the destructor clear it.
thread_local WindowsDialogDriver* tDriver = nullptr;

// A click on a check box is seen within this time, or it did nothing.
constexpr DWORD kClickMs = 2000;
// A dialog that ignores Cancel is ended this long after it was sent.
constexpr DWORD kEndMs = 2000;

// Reinterprets UTF-16 as wchar_t, which holds on Windows where wchar_t is 16 bits.
const wchar_t* W(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::u16string U(const wchar_t* s, std::size_t n) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

// Sizes the buffer from the length plus the terminator and keeps only the count GetWindowTextW
// reports, so an empty title gives an empty string.
std::u16string Text(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(n) + 1);
    n = GetWindowTextW(h, buffer.data(), n + 1);
    return U(buffer.data(), static_cast<std::size_t>(n));
}

// A class name longer than 63 characters is cut, and a failed call returns 0, which gives an empty
// string.
std::u16string ClassOf(HWND h) {
    wchar_t name[64];
    int n = GetClassNameW(h, name, 64);
    return U(name, static_cast<std::size_t>(n));
}

// Ordinal compare with case ignored, so "edit" matches "Edit".
bool IsClass(HWND h, const char16_t* name) {
    return CompareStringOrdinal(W(ClassOf(h)), -1, reinterpret_cast<const wchar_t*>(name), -1,
                                TRUE) == CSTR_EQUAL;
}

// combo selects the CB_ or LB_ messages; a negative length (LB_ERR or CB_ERR for a bad index)
// gives an empty string.
std::u16string ListText(HWND h, bool combo, int i) {
    auto n = SendMessageW(h, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
    if (n < 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(n) + 1);
    n = SendMessageW(h, combo ? CB_GETLBTEXT : LB_GETTEXT, i,
                     reinterpret_cast<LPARAM>(buffer.data()));
    return U(buffer.data(), n < 0 ? 0 : static_cast<std::size_t>(n));
}

// Text is cut at 511 characters; the zeroed first character makes a failed query read as empty.
std::u16string TreeText(HWND tree, HTREEITEM item) {
    wchar_t buffer[512];
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = 512;
    buffer[0] = 0;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return U(buffer, wcslen(buffer));
}

// With TVGN_ROOT and a null item this yields the first root; a null result ends the walks that use
// it.
HTREEITEM TreeNext(HWND tree, HTREEITEM item, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// 0 no check box, 1 unchecked, 2 checked.
UINT CheckImage(HWND tree, HTREEITEM item) {
    // The state image index sits in bits 12 to 15 of the item state: for example, state 0x2000
    // shifts to 2, checked.
    auto state =
        SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    return static_cast<UINT>((state & TVIS_STATEIMAGEMASK) >> 12);
}

// Any index other than 1 or 2 reads as "no check box".
const char* CheckWord(UINT image) {
    return image == 2 ? "checked" : image == 1 ? "unchecked" : "no check box";
}

// Column 0 is the item itself and higher columns are its subitems; text is cut at 511 characters.
std::u16string ListViewText(HWND list, int row, int column) {
    wchar_t buffer[512];
    buffer[0] = 0;
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = buffer;
    it.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&it));
    return U(buffer, wcslen(buffer));
}

// Counts the header's columns; a list view without a header or with no columns still counts one,
// so each row prints its item text.
int ListViewColumns(HWND list) {
    auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int n = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    return n > 0 ? n : 1;
}

// Accumulator handed to EnumThreadWindows through its LPARAM.
struct Found {
    std::vector<HWND> dialogs;
};

// Keeps visible, enabled windows of the standard dialog class and returns TRUE so that enumeration
// goes on.
BOOL CALLBACK CollectDialog(HWND h, LPARAM p) {
    if (IsWindowVisible(h) && IsWindowEnabled(h) && IsClass(h, u"#32770"))
        reinterpret_cast<Found*>(p)->dialogs.push_back(h);
    return TRUE;
}

// The dialog a user would be typing into: the enabled, visible dialog of this thread (the
// owner of a modal dialog is disabled), the active one when there are several.
HWND ActiveDialog() {
    Found found;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&found));
    if (found.dialogs.empty())
        return nullptr;
    // GetActiveWindow is per thread; if no collected dialog is active, the first one enumerated is
    // used.
    HWND active = GetActiveWindow();
    for (HWND d : found.dialogs)
        if (d == active)
            return d;
    return found.dialogs.front();
}

// Rounds up to whole seconds: 2000 gives "2 s", 2001 gives "3 s".
std::string Seconds(DWORD ms) {
    return std::to_string((ms + 999) / 1000) + " s";
}

// Parses the step's second argument as a decimal number; std::stol throws when it does not start
// with one.
int ControlId(const Step& s) {
    return static_cast<int>(std::stol(Utf8(s.args[1])));
}

} // namespace

// timeoutMs_ is both the default step time-out and the time an undriven dialog may stay open.
WindowsDialogDriver::WindowsDialogDriver(pluginhost::Transcript& transcript, DWORD timeoutMs)
    : transcript_(transcript), timeoutMs_(timeoutMs) {}

// Kills a timer left by a run without End, and clears the thread pointer only if it still names
// this driver.
WindowsDialogDriver::~WindowsDialogDriver() {
    if (timer_)
        KillTimer(nullptr, timer_);
    if (tDriver == this)
        tDriver = nullptr;
}

// The queue is borrowed by pointer and must outlive the run until End. A timer with no window is
// posted to this thread's message queue, so modal dialog loops dispatch it too.
void WindowsDialogDriver::Begin(std::deque<Step>& queue, const std::string& file) {
    queue_ = &queue;
    file_ = file;
    failures_ = 0;
    stepStarted_ = false;
    current_ = nullptr;
    unattended_ = nullptr;
    tDriver = this;
    timer_ = SetTimer(nullptr, 0, 50, OnTimer);
}

// Stops the timer first so that no Tick runs while the run is being closed.
int WindowsDialogDriver::End() {
    KillTimer(nullptr, timer_);
    timer_ = 0;
    tDriver = nullptr;
    // Backdating the click by kClickMs makes VerifyClick give its final verdict now instead of
    // Retry.
    if (click_.pending) {
        click_.since = GetTickCount() - kClickMs;
        VerifyClick();
    }
    // Same sweep as NoteShown: dialogs gone since the last tick are reported closed.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        transcript_.Add("dialog", "closed " + QuoteText(it->second));
        it = seen_.erase(it);
    }
    // Steps meant for a dialog that closed before they came can never be played.
    if (current_ && !IsWindow(current_))
        while (!queue_->empty() && queue_->front().args[0] != u"wait") {
            Fail(queue_->front(), "its dialog " + QuoteText(currentTitle_) + " closed before");
            queue_->pop_front();
        }
    queue_ = nullptr;
    dismissed_.clear();
    return failures_;
}

// Static timer callback that forwards to the registered driver, if any.
void CALLBACK WindowsDialogDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (tDriver)
        tDriver->Tick();
}

// A "wait" step with a third argument takes that many seconds: "wait Title 5" gives 5000 ms.
DWORD WindowsDialogDriver::Timeout(const Step& step) const {
    if (step.args[0] == u"wait" && step.args.size() > 2)
        return static_cast<DWORD>(std::stol(Utf8(step.args[2]))) * 1000;
    return timeoutMs_;
}

// Counts the failure and logs it with the scenario file, the step's line and its text.
void WindowsDialogDriver::Fail(const Step& step, const std::string& why) {
    ++failures_;
    transcript_.Add("dialog", "FAILED at " + file_ + ":" + std::to_string(step.line) + " (" +
                                  StepText(step) + "): " + why);
}

// Posts Cancel as a click would; the time is kept so that Tick can call EndDialog once kEndMs has
// passed and the dialog still exists.
void WindowsDialogDriver::Dismiss(HWND dialog, const std::string& why) {
    transcript_.Add("dialog", "closed " + QuoteText(Text(dialog)) + " with Cancel: " + why);
    dismissed_[dialog] = GetTickCount();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Dialogs that closed are dropped first, then the active dialog is logged once, under the title it
// had when first seen, which is also the title its "closed" line uses later.
void WindowsDialogDriver::NoteShown(HWND active) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        transcript_.Add("dialog", "closed " + QuoteText(it->second));
        it = seen_.erase(it);
    }
    if (active && !seen_.count(active)) {
        seen_[active] = Text(active);
        transcript_.Add("dialog", "shown " + QuoteText(seen_[active]));
    }
}

void WindowsDialogDriver::Tick() {
    // A step's own messages can run a nested modal loop that fires the timer again.
    if (inTick_ || !queue_)
        return;
    inTick_ = true;
    // GetTickCount wraps after about 49.7 days, and the unsigned differences below still give the
    // elapsed time across the wrap.
    DWORD now = GetTickCount();
    HWND active = ActiveDialog();
    NoteShown(active);
    // A dismissed dialog still alive kEndMs after Cancel was posted is ended directly with
    // IDCANCEL.
    for (auto it = dismissed_.begin(); it != dismissed_.end();) {
        if (IsWindow(it->first) && now - it->second >= kEndMs) {
            EndDialog(it->first, IDCANCEL);
            it = dismissed_.erase(it);
        } else
            ++it;
    }
    // A pending click holds back every step until it is confirmed or times out; a Failed verdict
    // lets the steps go on.
    if (click_.pending && VerifyClick() == Outcome::Retry) {
        inTick_ = false;
        return;
    }
    while (!queue_->empty()) {
        // Copied, because the front is popped before Fail uses the step.
        Step step = queue_->front();
        // stepSince_ is the first tick on which this step was tried, so its time-out counts from
        // there and not from the start of the run.
        if (!stepStarted_) {
            stepStarted_ = true;
            stepSince_ = now;
        }
        auto outcome = Play(step, active);
        if (outcome == Outcome::Retry) {
            // Leaving the step at the front retries it on the next tick.
            if (now - stepSince_ < Timeout(step))
                break;
            queue_->pop_front();
            stepStarted_ = false;
            Fail(step, retryWhy_);
            // The rest of that dialog's steps have nothing to act on.
            while (!queue_->empty() && queue_->front().args[0] != u"wait") {
                transcript_.Add("dialog", "skipped: step at " + file_ + ":" +
                                              std::to_string(queue_->front().line) + " (" +
                                              StepText(queue_->front()) + ")");
                queue_->pop_front();
            }
            // Cancels the dialog only once; a dialog already in dismissed_ is left to its timer.
            if (active && !dismissed_.count(active))
                Dismiss(active, "the scenario has no step for it");
            break;
        }
        queue_->pop_front();
        stepStarted_ = false;
        // A Done or Failed step lets the loop play the next step in this same tick.
        if (outcome == Outcome::Posted)
            break; // the dialog handles the input before the next step
    }
    // A dialog nobody drives would hang the call: close it after the time-out.
    if (active && queue_->empty() && !click_.pending && !dismissed_.count(active)) {
        // The idle clock belongs to one dialog: a different active dialog restarts it, and once a
        // dialog is dismissed the else branch below clears it.
        if (unattended_ != active) {
            unattended_ = active;
            idleSince_ = now;
        } else if (now - idleSince_ >= timeoutMs_) {
            // Counted as a failure although no step failed.
            ++failures_;
            transcript_.Add("dialog", "FAILED: " + QuoteText(Text(active)) +
                                          " stayed open with no step for it");
            Dismiss(active, "no step for it within " + Seconds(timeoutMs_));
        }
    } else
        unattended_ = nullptr;
    inTick_ = false;
}

// Done means consumed, so go on; Posted means consumed, so wait a tick for the dialog; Retry keeps
// the step with retryWhy_ as its reason; Failed means consumed and already reported.
WindowsDialogDriver::Outcome WindowsDialogDriver::Play(const Step& step, HWND active) {
    const auto& action = step.args[0];
    if (action == u"wait") {
        // The title must match exactly, case included.
        if (active && Text(active) == step.args[1]) {
            current_ = active;
            currentTitle_ = step.args[1];
            return Outcome::Done;
        }
        retryWhy_ = "no dialog " + QuoteText(step.args[1]) + " within " + Seconds(Timeout(step)) +
                    (active ? " (open: " + QuoteText(Text(active)) + ")" : "");
        return Outcome::Retry;
    }
    // A scenario without a wait adopts whichever dialog is active for its first action.
    if (!current_) {
        if (!active) {
            retryWhy_ = "no dialog within " + Seconds(Timeout(step));
            return Outcome::Retry;
        }
        current_ = active;
        currentTitle_ = Text(active);
    }
    // A closed dialog fails at once instead of waiting for its time-out.
    if (!IsWindow(current_)) {
        Fail(step, "its dialog " + QuoteText(currentTitle_) + " is closed");
        return Outcome::Failed;
    }
    // Another dialog of this thread is active, so the step retries until the current one is active
    // again.
    if (current_ != active) {
        retryWhy_ = QuoteText(currentTitle_) + " is not the active dialog within " +
                    Seconds(Timeout(step)) +
                    (active ? " (active: " + QuoteText(Text(active)) + ")" : "");
        return Outcome::Retry;
    }
    if (action == u"record") {
        Record(current_);
        return Outcome::Done;
    }
    if (action == u"screenshot") {
        // The dialog as the user sees it now, the path relative to the run's folder.
        int width = 0, height = 0;
        // WriteScreenshot fills in the size written, or an error message on failure.
        std::string error;
        if (!WriteScreenshot(current_, std::filesystem::path(W(step.args[1])), width, height,
                             error)) {
            Fail(step, error);
            return Outcome::Failed;
        }
        transcript_.Add("dialog", "screenshot " + QuoteText(step.args[1]) + " " +
                                      std::to_string(width) + "x" + std::to_string(height));
        return Outcome::Done;
    }
    if (action == u"press")
        return Press(step);
    // GetDlgItem finds only direct children of the dialog with that id.
    HWND control = GetDlgItem(current_, ControlId(step));
    std::string id = Utf8(step.args[1]);
    if (!control) {
        Fail(step, "no control " + id + " in " + QuoteText(currentTitle_));
        return Outcome::Failed;
    }
    // Tests the control's own WS_VISIBLE bit rather than IsWindowVisible, so the control is judged
    // by its own style alone.
    if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) {
        Fail(step, "control " + id + " is hidden");
        return Outcome::Failed;
    }
    if (!IsWindowEnabled(control)) {
        Fail(step, "control " + id + " is disabled");
        return Outcome::Failed;
    }
    if (action == u"focus") {
        // As a user's Tab or click would: the control losing the focus hears of it on the
        // dialog's thread before the next step.
        transcript_.Add("dialog", "focus " + id);
        // With a TRUE lParam, wParam is the control's handle; posted so that the dialog manager
        // moves the focus inside its own loop.
        PostMessageW(current_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        return Outcome::Posted;
    }
    if (action == u"set")
        return Set(step, control);
    if (action == u"choose")
        return Choose(step, control);
    // Any other action is taken as check or uncheck of a tree item.
    return Check(step, control);
}

WindowsDialogDriver::Outcome WindowsDialogDriver::Set(const Step& step, HWND control) {
    std::string id = Utf8(step.args[1]);
    // An extended combo box (the file-name field of the platform's file dialogs) is typed
    // into through its edit part.
    if (IsClass(control, u"ComboBoxEx32"))
        if (HWND part = reinterpret_cast<HWND>(SendMessageW(control, CBEM_GETEDITCONTROL, 0, 0)))
            control = part;
    // After the ComboBoxEx32 swap the control may be its inner Edit, which then gets the read-only
    // and limit checks below.
    bool edit = IsClass(control, u"Edit");
    // A combo box takes typing only when it has an edit part.
    bool typed = IsClass(control, u"ComboBox") &&
                 (GetWindowLongW(control, GWL_STYLE) & 3) != CBS_DROPDOWNLIST;
    if (!edit && !typed) {
        Fail(step, "control " + id + " is a " + Utf8(ClassOf(control)) + ", not an edit");
        return Outcome::Failed;
    }
    if (edit && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY)) {
        Fail(step, "control " + id + " is read-only");
        return Outcome::Failed;
    }
    // Typing stops at the edit's limit; setting the text would not.
    auto text = step.args[2];
    std::string cut;
    if (edit) {
        // The limit counts UTF-16 units: with a limit of 10, a 14-unit text keeps its first 10
        // units and the transcript notes the cut.
        auto limit = static_cast<std::size_t>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
        if (text.size() > limit) {
            text.resize(limit);
            cut = " (typed up to its limit of " + std::to_string(limit) + ")";
        }
    }
    SetWindowTextW(control, W(text));
    transcript_.Add("dialog", "set " + id + " " + QuoteText(text) + cut);
    // Posted, so the dialog's reaction to the new text runs before the next step.
    return Outcome::Posted;
}

// Finds the entry whose text equals the wanted text exactly (column 0 for a list view); the
// entries passed over are gathered for the failure message.
WindowsDialogDriver::Outcome WindowsDialogDriver::Choose(const Step& step, HWND control) {
    std::string id = Utf8(step.args[1]);
    const auto& wanted = step.args[2];
    HWND parent = GetParent(control);
    auto ctlId = static_cast<WORD>(GetDlgCtrlID(control));
    std::string entries;
    if (IsClass(control, u"SysListView32")) {
        int n = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            auto text = ListViewText(control, i, 0);
            if (text == wanted) {
                LVITEMW it{};
                // Changing the item state through LVM_SETITEMSTATE makes the list view send its
                // own change notification, so nothing is posted here.
                it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                it.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(control, LVM_ENSUREVISIBLE, i, FALSE);
                SendMessageW(control, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
                transcript_.Add("dialog", "choose " + id + " " + QuoteText(wanted));
                return Outcome::Posted;
            }
            entries += (entries.empty() ? "" : " ") + QuoteText(text);
        }
    } else {
        bool combo = IsClass(control, u"ComboBox");
        if (!combo && !IsClass(control, u"ListBox")) {
            Fail(step, "control " + id + " is a " + Utf8(ClassOf(control)) + ", not a list");
            return Outcome::Failed;
        }
        int n = static_cast<int>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            auto text = ListText(control, combo, i);
            if (text != wanted) {
                entries += (entries.empty() ? "" : " ") + QuoteText(text);
                continue;
            }
            LONG style = GetWindowLongW(control, GWL_STYLE);
            if (combo) {
                // CB_SETCURSEL sends no CBN_SELCHANGE, so one is posted as a user's choice would
                // send it.
                SendMessageW(control, CB_SETCURSEL, i, 0);
                PostMessageW(parent, WM_COMMAND, MAKEWPARAM(ctlId, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(control));
            } else {
                // LB_SETSEL (wParam TRUE, lParam index) adds to a multiple selection; LB_SETCURSEL
                // applies to single-selection lists only.
                if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
                    SendMessageW(control, LB_SETSEL, TRUE, i);
                else
                    SendMessageW(control, LB_SETCURSEL, i, 0);
                // A list box tells its parent only when it was made to.
                if (style & LBS_NOTIFY)
                    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(ctlId, LBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(control));
            }
            transcript_.Add("dialog", "choose " + id + " " + QuoteText(wanted));
            return Outcome::Posted;
        }
    }
    // For example: no entry "C" in control 1001 (entries: "A" "B").
    Fail(step, "no entry " + QuoteText(wanted) + " in control " + id +
                   " (entries: " + (entries.empty() ? "none" : entries) + ")");
    return Outcome::Failed;
}

// The path names one item per level, joined by slashes, each matched exactly among its siblings.
WindowsDialogDriver::Outcome WindowsDialogDriver::Check(const Step& step, HWND tree) {
    std::string id = Utf8(step.args[1]);
    if (!IsClass(tree, u"SysTreeView32")) {
        Fail(step, "control " + id + " is a " + Utf8(ClassOf(tree)) + ", not a tree");
        return Outcome::Failed;
    }
    // Walk the path from the root level, expanding each item on the way as a user would.
    const auto& path = step.args[2];
    HTREEITEM item = TreeNext(tree, nullptr, TVGN_ROOT);
    std::u16string done;
    for (std::size_t start = 0;;) {
        auto slash = path.find(u'/', start);
        // The length is the distance to the slash, or npos for the rest: for "A/B" the first pass
        // takes "A" and the second, from index 2, takes "B".
        auto name = path.substr(start, slash == std::u16string::npos ? slash : slash - start);
        std::string there;
        while (item && TreeText(tree, item) != name) {
            there += (there.empty() ? "" : " ") + QuoteText(TreeText(tree, item));
            item = TreeNext(tree, item, TVGN_NEXT);
        }
        if (!item) {
            Fail(step, "no item " + QuoteText(name) +
                           (done.empty() ? " at the top" : " below " + QuoteText(done)) +
                           " of tree " + id + " (items: " + (there.empty() ? "none" : there) + ")");
            return Outcome::Failed;
        }
        // done holds the part of the path matched so far, for the message on the next level.
        done += (done.empty() ? u"" : u"/") + name;
        if (slash == std::u16string::npos)
            break;
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        item = TreeNext(tree, item, TVGN_CHILD);
        start = slash + 1;
    }
    // Index 2 is checked and 1 unchecked.
    UINT want = step.args[0] == u"check" ? 2 : 1;
    UINT now = CheckImage(tree, item);
    if (now == 0) {
        Fail(step, "item " + QuoteText(path) + " has no check box");
        return Outcome::Failed;
    }
    if (now == want) {
        transcript_.Add("dialog",
                        StepText(step) + " -> already " + CheckWord(want) + ", not clicked");
        return Outcome::Done;
    }
    // Find the state icon by hit test along the item's row, left of its text.
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    // TVM_GETITEMRECT takes the item in the rectangle it fills.
    RECT r{};
    static_assert(sizeof r >= sizeof item);
    std::memcpy(&r, &item, sizeof item);
    // With TRUE the rectangle covers the item's text only, so its left edge is where the state
    // icon ends.
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        Fail(step, "item " + QuoteText(path) + " cannot be shown");
        return Outcome::Failed;
    }
    // Scans left from just before the text on the row's middle line: right is the first pixel on
    // the state icon and left the last, and the scan stops at the first miss after a hit; an icon
    // covering x 20 to 35 is clicked at 27.
    int y = (r.top + r.bottom) / 2, right = -1, left = -1;
    for (int x = r.left - 1; x >= 0; --x) {
        TVHITTESTINFO ht{};
        ht.pt = {x, y};
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
        bool onIcon = ht.hItem == item && (ht.flags & TVHT_ONITEMSTATEICON);
        if (onIcon && right < 0)
            right = x;
        if (onIcon)
            left = x;
        else if (right >= 0)
            break;
    }
    if (right < 0) {
        Fail(step, "the check box of " + QuoteText(path) + " is not where a click reaches it");
        return Outcome::Failed;
    }
    // The cursor goes there too: handlers read the click's place from the message position.
    POINT p{(left + right) / 2, y};
    LPARAM at = MAKELPARAM(p.x, p.y);
    ClientToScreen(tree, &p);
    SetCursorPos(p.x, p.y);
    // Move, down and up are posted in order, as a real click would arrive; the outcome is
    // confirmed later by VerifyClick.
    PostMessageW(tree, WM_MOUSEMOVE, 0, at);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tree, WM_LBUTTONUP, 0, at);
    // The click is remembered so that Tick and End can check the item's new state.
    click_.pending = true;
    click_.tree = tree;
    click_.item = item;
    click_.want = want;
    click_.step = step;
    click_.since = GetTickCount();
    return Outcome::Posted;
}

// Done once the item shows the wanted state; Retry while less than kClickMs has passed since the
// click; Failed otherwise, or when the tree is gone.
WindowsDialogDriver::Outcome WindowsDialogDriver::VerifyClick() {
    if (!IsWindow(click_.tree)) {
        click_.pending = false;
        Fail(click_.step, "the tree closed after the click");
        return Outcome::Failed;
    }
    UINT now = CheckImage(click_.tree, click_.item);
    if (now == click_.want) {
        click_.pending = false;
        transcript_.Add("dialog", StepText(click_.step) + " -> " + CheckWord(now));
        return Outcome::Done;
    }
    if (GetTickCount() - click_.since < kClickMs)
        return Outcome::Retry;
    click_.pending = false;
    Fail(click_.step, std::string("the click on its check box left it ") + CheckWord(now));
    return Outcome::Failed;
}

WindowsDialogDriver::Outcome WindowsDialogDriver::Press(const Step& step) {
    // The id of a button to press, read from the step's second argument.
    int id = ControlId(step);
    HWND button = GetDlgItem(current_, id);
    if (!button) {
        // Escape presses Cancel even without a Cancel button.
        if (id == IDCANCEL) {
            transcript_.Add("dialog", "press 2 (Escape)");
            // Posted as the dialog manager's Escape would send it, with no control handle.
            PostMessageW(current_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return Outcome::Posted;
        }
        Fail(step, "no control " + std::to_string(id) + " in " + QuoteText(currentTitle_));
        return Outcome::Failed;
    }
    if (!(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE)) {
        Fail(step, "control " + std::to_string(id) + " is hidden");
        return Outcome::Failed;
    }
    if (!IsWindowEnabled(button)) {
        Fail(step, "control " + std::to_string(id) + " is disabled");
        return Outcome::Failed;
    }
    transcript_.Add("dialog", "press " + std::to_string(id) + " " + QuoteText(Text(button)));
    // A button clicks itself (check boxes toggle, radio buttons select); anything else
    // reports the press to its dialog.
    if (IsClass(button, u"Button"))
        PostMessageW(button, BM_CLICK, 0, 0);
    else
        PostMessageW(current_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    return Outcome::Posted;
}

// Logs every child window in z-order with its id, class, text, check state, visibility, enabled
// state and focus, and then the entries of lists, the items of trees and the rows of list views.
void WindowsDialogDriver::Record(HWND dialog) {
    transcript_.Add("dialog", "record " + QuoteText(Text(dialog)));
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        auto cls = ClassOf(c);
        LONG style = GetWindowLongW(c, GWL_STYLE);
        bool list = IsClass(c, u"ListBox");
        std::u16string text = Text(c);
        // A list box's window text is replaced by the selected entry's text, empty when nothing is
        // selected.
        if (list) {
            int sel = static_cast<int>(SendMessageW(c, LB_GETCURSEL, 0, 0));
            text = sel >= 0 ? ListText(c, false, sel) : u"";
        }
        std::string line =
            "  " + std::to_string(GetDlgCtrlID(c)) + " " + Utf8(cls) + " " + QuoteText(text);
        if (IsClass(c, u"Button")) {
            // Only check-box and radio-button types report a check state.
            auto type = style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
                auto check = SendMessageW(c, BM_GETCHECK, 0, 0);
                line += check == BST_CHECKED         ? " checked"
                        : check == BST_INDETERMINATE ? " indeterminate"
                                                     : " unchecked";
            }
        }
        line += (style & WS_VISIBLE) ? " visible" : " hidden";
        line += IsWindowEnabled(c) ? " enabled" : " disabled";
        // Style bits mean different things in different classes, hence the class test for
        // ES_READONLY.
        if ((style & ES_READONLY) && IsClass(c, u"Edit"))
            line += " read-only";
        // The focus may sit in a child of the control (a combo box's edit part).
        HWND focus = GetFocus();
        if (focus && (focus == c || IsChild(c, focus)))
            line += " focused";
        transcript_.Add("dialog", line);
        if (list || IsClass(c, u"ComboBox")) {
            bool combo = !list;
            int n = static_cast<int>(SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
            int sel = static_cast<int>(SendMessageW(c, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
            for (int i = 0; i < n; ++i) {
                // Combo boxes and single-selection lists compare with the current selection;
                // multiple-selection lists ask about each entry.
                bool selected = combo || !(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
                                    ? i == sel
                                    : SendMessageW(c, LB_GETSEL, i, 0) > 0;
                transcript_.Add("dialog", "    entry " + QuoteText(ListText(c, combo, i)) +
                                              (selected ? " selected" : ""));
            }
        } else if (IsClass(c, u"SysTreeView32")) {
            // Depth first, each item by its path.
            auto selected = TreeNext(c, nullptr, TVGN_CARET);
            std::vector<std::pair<HTREEITEM, std::u16string>> stack;
            for (auto i = TreeNext(c, nullptr, TVGN_ROOT); i; i = TreeNext(c, i, TVGN_NEXT))
                stack.insert(stack.begin(), {i, TreeText(c, i)});
            while (!stack.empty()) {
                auto [item, path] = stack.back();
                stack.pop_back();
                UINT image = CheckImage(c, item);
                transcript_.Add("dialog", "    item " + QuoteText(path) +
                                              (image ? std::string(" ") + CheckWord(image) : "") +
                                              (item == selected ? " selected" : ""));
                std::vector<std::pair<HTREEITEM, std::u16string>> children;
                for (auto k = TreeNext(c, item, TVGN_CHILD); k; k = TreeNext(c, k, TVGN_NEXT))
                    children.push_back({k, path + u"/" + TreeText(c, k)});
                // Children go on in reverse so the first child is popped next: roots A and B with
                // children A1 and A2 give A, A/A1, A/A2, B.
                stack.insert(stack.end(), children.rbegin(), children.rend());
            }
        } else if (IsClass(c, u"SysListView32")) {
            int n = static_cast<int>(SendMessageW(c, LVM_GETITEMCOUNT, 0, 0));
            int columns = ListViewColumns(c);
            for (int i = 0; i < n; ++i) {
                std::string row = "    row";
                for (int k = 0; k < columns; ++k)
                    row += " " + QuoteText(ListViewText(c, i, k));
                // LVM_GETITEMSTATE returns only the bits asked for in its mask.
                if (SendMessageW(c, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)
                    row += " selected";
                transcript_.Add("dialog", row);
            }
        }
    }
}

} // namespace kf::kfhost
