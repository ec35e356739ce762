/*
 * Places a control inside its container's window and hosts a tool object there. Activate first
 * checks the client site's in-place site, then creates the host framework's embedding, a child
 * window of the registered control class, and an embedding area inside that window. Host hands an
 * object to the embedding and hooks the object's window so host_ sees its messages. Unhost and
 * Deactivate undo these steps in reverse order. SetClientSite must come before Activate, and
 * Activate before Host. The control window's messages reach owner_ through the pointer stored when
 * the window is created.
 */
#include "controlsite.h"

#include "module.h"

namespace kf::model {
namespace {

// The host framework's embedding class (pluginhost.dll).
const CLSID CLSID_KFPEmbedding = {
    0x7c3e0009, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};

constexpr wchar_t kControlWindowClass[] = L"KFPControlWindow";

// The owner pointer arrives as the last argument of CreateWindowExW and is kept in GWLP_USERDATA
// at WM_NCCREATE. Messages sent before that find no owner and go to DefWindowProcW.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<ControlWindowOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The owner is read before the slot is cleared, so it still receives WM_NCDESTROY itself.
    // Nothing after that message can reach it.
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (owner)
        return owner->ControlMessage(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registered once per module; unregistered when the module goes (module.cpp keeps no
// window classes, so the class dies with the process or the module's unload).
bool RegisterControlClass() {
    // The function-local static is initialized once, so a failed registration is not retried. A
    // class that already exists counts as registered.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ControlWindowProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        // COLOR_WINDOW + 1 is the Win32 convention for naming a system colour as the class
        // background brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kControlWindowClass;
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

ControlSite::~ControlSite() {
    Deactivate();
}

// The new site gets a reference that the ComPtr then adopts. The move assignment releases the
// previous site, and a null site simply clears it.
HRESULT ControlSite::SetClientSite(IOleClientSite* site) {
    if (site)
        site->AddRef();
    clientSite_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

// A second activation does nothing while the window exists. Members are assigned only after every
// step has succeeded, so any failure leaves the site as it was, and the ComPtrs release what was
// obtained along the way.
HRESULT ControlSite::Activate() {
    if (window_)
        return S_OK;
    if (!clientSite_)
        return E_FAIL;
    ComPtr<IOleInPlaceSite> site;
    if (FAILED(clientSite_.As(IID_IOleInPlaceSite, site)) || !site)
        return E_FAIL;
    // Only S_OK allows activation; S_FALSE from the container refuses it.
    if (site->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    HWND container = nullptr;
    if (FAILED(site->GetWindow(&container)) || !container || !IsWindow(container))
        return E_FAIL;
    ComPtr<IKFPEmbedding> embedding;
    if (FAILED(CoCreateInstance(CLSID_KFPEmbedding, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IKFPEmbedding, embedding.PutVoid())) ||
        !embedding)
        return E_FAIL;
    if (FAILED(embedding->SetContainerWindow(container)))
        return E_FAIL;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    // OLE requires cb to be set before GetWindowContext fills the structure.
    frameInfo.cb = sizeof frameInfo;
    if (FAILED(site->GetWindowContext(frame.Put(), document.Put(), &position, &clip, &frameInfo)))
        return E_FAIL;
    if (!RegisterControlClass())
        return E_FAIL;
    // The window is created without WS_VISIBLE at the site's rectangle. For example,
    // {10,20,310,220} gives a 300×200 window at (10,20). It is shown only once the members are
    // set.
    HWND window = CreateWindowExW(0, kControlWindowClass, L"", WS_CHILD | WS_CLIPCHILDREN,
                                  position.left, position.top, position.right - position.left,
                                  position.bottom - position.top, container, nullptr,
                                  ModuleInstance(), static_cast<ControlWindowOwner*>(&owner_));
    if (!window)
        return E_FAIL;
    ComPtr<IUnknown> siteUnknown;
    // If this query fails, siteUnknown stays null and null is passed to CreateArea.
    clientSite_.As(IID_IUnknown, siteUnknown);
    // If the area cannot be made, the window is destroyed so that the failed activation leaves
    // nothing behind.
    if (FAILED(embedding->CreateArea(window, &position, &frameInfo, siteUnknown.Get(), 1))) {
        DestroyWindow(window);
        return E_FAIL;
    }
    // The container hears of activation only after every step has succeeded.
    site->OnInPlaceActivate();
    inPlaceSite_ = std::move(site);
    embedding_ = std::move(embedding);
    window_ = window;
    ShowWindow(window_, SW_SHOWNA);
    return S_OK;
}

// Identity is compared through IUnknown pointers, by COM's rule. Hosting the same object again
// returns S_OK without change; a different object first unhosts the current one.
HRESULT ControlSite::Host(IUnknown* object) {
    if (!embedding_ || !object)
        return E_FAIL;
    if (hosted_) {
        ComPtr<IUnknown> now, next;
        hosted_.As(IID_IUnknown, now);
        object->QueryInterface(IID_IUnknown, next.PutVoid());
        if (now.Get() == next.Get())
            return S_OK;
        Unhost();
    }
    HRESULT hr = embedding_->Host(object);
    if (FAILED(hr))
        return hr;
    object->AddRef();
    hosted_ = ComPtr<IUnknown>(object);
    ComPtr<IOleWindow> ole;
    HWND hostedWindow = nullptr;
    // The window is hooked only when the object answers IOleWindow with a window. Otherwise the
    // object stays hosted unhooked and the result is still S_OK.
    if (SUCCEEDED(hosted_.As(IID_IOleWindow, ole)) && ole &&
        SUCCEEDED(ole->GetWindow(&hostedWindow)) && hostedWindow &&
        ui::HookWindow(hostedWindow, host_))
        hostedWindow_ = hostedWindow;
    return S_OK;
}

// Extra windows are hooked only while something is hosted. They are remembered so that Unhost can
// unhook them.
bool ControlSite::HookAlso(HWND window) {
    if (!hosted_ || !ui::HookWindow(window, host_))
        return false;
    alsoHooked_.push_back(window);
    return true;
}

HRESULT ControlSite::ActivateHosted() {
    if (!embedding_ || !hosted_)
        return E_FAIL;
    // The window is shown whatever the embedding answers, and the embedding's result is returned.
    const HRESULT hr = embedding_->Activate();
    Show(true);
    return hr;
}

// The hooks come off before hosted_ is released, while the hosted object is still held.
void ControlSite::Unhost() {
    for (HWND window : alsoHooked_)
        ui::UnhookWindow(window, host_);
    alsoHooked_.clear();
    if (hostedWindow_) {
        ui::UnhookWindow(hostedWindow_, host_);
        hostedWindow_ = nullptr;
    }
    hosted_.Reset();
}

// Each step checks its own state, so a repeated call, such as one from a destructor after Close,
// does nothing more.
void ControlSite::Deactivate() {
    Unhost();
    // The embedding gives the tool its window back when it goes, before ours is destroyed.
    embedding_.Reset();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    // The container is told last, after the control window is gone.
    if (inPlaceSite_) {
        inPlaceSite_->OnInPlaceDeactivate();
        inPlaceSite_.Reset();
    }
}

// Before activation there is no window and the move does nothing; Show below behaves the same way.
void ControlSite::Move(const RECT& position) {
    if (window_)
        MoveWindow(window_, position.left, position.top, position.right - position.left,
                   position.bottom - position.top, TRUE);
}

void ControlSite::Show(bool visible) {
    if (window_)
        ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

} // namespace kf::model
