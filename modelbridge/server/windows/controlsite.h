// What every control of the plug-in does with its container, for the dockable views and the
// editors alike: the client site (set first), in-place activation into the container's
// window with the host's embedding object, the control's own window, the tool's object
// hosted in it with its window hooked, and all of it undone at deactivation.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <vector>

#include "comptr.h"
#include "hostedwindow.h"
#include "interfaces.h"

namespace kf::model {

// The control's side of its own window's messages.
class ControlWindowOwner {
public:
    virtual ~ControlWindowOwner() = default;
    virtual LRESULT ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class ControlSite {
public:
    ControlSite(ControlWindowOwner& owner, ui::WindowHost& host) : owner_(owner), host_(host) {}
    ~ControlSite();
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    HRESULT SetClientSite(IOleClientSite* site);
    IOleClientSite* ClientSite() const { return clientSite_.Get(); }

    // In place in the container: the container window from the in-place site, the embedding
    // object given that window, the in-place window context, the control's window, the
    // embedding's area in it. E_FAIL and nothing kept when a piece is missing.
    HRESULT Activate();
    bool Active() const { return window_ != nullptr; }
    // Hands the tool's object to the embedding object and hooks its window; an object that
    // gives no window is shown, not hooked. What was hosted before is let go and unhooked
    // first; the same object again stays as it is.
    HRESULT Host(IUnknown* object);
    IUnknown* Hosted() const { return hosted_.Get(); }
    HWND HostedWindow() const { return hostedWindow_; }
    // Hooks a further window of the hosted object (a child of its window); it is unhooked with
    // the hosted one. False when there is none or it cannot be hooked.
    bool HookAlso(HWND window);
    // Lets the embedding object activate what it hosts, and shows the control.
    HRESULT ActivateHosted();
    // Unhooks, lets go of the hosted object and the embedding, destroys the control's window
    // and tells the site.
    void Deactivate();

    HWND Window() const { return window_; }
    void Move(const RECT& position);
    void Show(bool visible);

private:
    void Unhost();

    ControlWindowOwner& owner_;
    ui::WindowHost& host_;
    ComPtr<IOleClientSite> clientSite_;
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IKFPEmbedding> embedding_;
    ComPtr<IUnknown> hosted_;
    HWND window_ = nullptr;
    HWND hostedWindow_ = nullptr;
    std::vector<HWND> alsoHooked_;
};

} // namespace kf::model
