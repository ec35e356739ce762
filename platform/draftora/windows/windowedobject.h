// What the tool's objects with windows share: the node's members through IDispatch, the
// window through IOleWindow (made on first request, hidden until a host shows it), the
// context menus they hand out as fresh pop-ups, and the journal lines of what they get.
#pragma once

#include <windows.h>

#include <oleidl.h>

#include <string>
#include <vector>

#include "kf/automation/comobject.h"
#include "kf/draftora/tool.h"

namespace kf::draftora {

inline void Note(Tool& tool, const std::string& line) {
    if (tool.fixture().journal)
        tool.journal().Note(line);
}

struct PopupItem {
    UINT command; // 0: a separator
    const wchar_t* caption;
};

inline HMENU NewPopup(const std::vector<PopupItem>& items) {
    HMENU menu = CreatePopupMenu();
    for (const auto& item : items)
        AppendMenuW(menu, item.command ? MF_STRING : MF_SEPARATOR, item.command, item.caption);
    return menu;
}

// The host program asks a view window for a fresh copy of one of its pop-ups with this
// message: wParam the first caption (a wide string of this process), the result the menu.
inline UINT PopupRequest() {
    static const UINT message = RegisterWindowMessageW(L"KFToolViewPopup");
    return message;
}

// The state a window procedure works on: the creation parameter, kept in the window's user
// data from WM_NCCREATE on; null before.
template <class State> State* WindowState(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Others: the further interfaces the object answers, through Cast.
template <class... Others>
class WindowedObject : public kf::automation::ComObject<IDispatch, IOleWindow, Others...> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        return members_->GetTypeInfoCount(count);
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return members_->GetTypeInfo(index, lcid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                               DISPID* ids) override {
        return members_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* error, UINT* argError) override {
        return members_->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }

    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        if (!frame_)
            frame_ = MakeFrame();
        *window = frame_;
        return frame_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

protected:
    // Takes over the reference to the members.
    explicit WindowedObject(IDispatch* members) : members_(members) {}
    ~WindowedObject() override {
        if (members_)
            members_->Release();
    }

    // The frame window; null when it cannot be made.
    virtual HWND MakeFrame() = 0;
    // Each class destroys its frame while the state its windows use still lives.
    void DestroyFrame() {
        if (frame_)
            DestroyWindow(frame_);
        frame_ = nullptr;
    }

    void* Cast(REFIID iid) override {
        if (iid == IID_IDispatch)
            return static_cast<IDispatch*>(this);
        if (iid == IID_IOleWindow)
            return static_cast<IOleWindow*>(this);
        return nullptr;
    }

private:
    IDispatch* members_;
    HWND frame_ = nullptr;
};

} // namespace kf::draftora
