// The host's view objects: the generic view (KFPGenericView), a minimal but real ActiveX
// container that makes a plug-in's control by class id and keeps it in place in a pane, and
// the embedding object (KFPEmbedding) that puts a hosted window into a control's area and
// keeps it sized. The dockable views the view service opens are made through the plug-in's
// registered factories.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"

namespace kf::pluginhost {
using kf::automation::ComObject;

namespace {

// The status bar object an editor asks its site's service provider for.
const GUID SID_StatusBar = IID_IKFPStatusBar;

// The pane the next generic view is placed in (ToggleView sets it around CreateView); none:
// the view makes a pane window of its own.
HWND g_nextPane = nullptr;

// A document's status bar panes; recorded, since what the frame draws is not in a window's
// text.
class StatusBarObject final : public ComObject<IKFPStatusBar> {
public:
    // Rejects a negative count, or a positive count without widths; a count of 0 with null widths
    // is accepted. For example, count 3 with widths {100, 50, -1} is recorded as
    // "StatusBar.SetPanes 3 100,50,-1" before the frame applies it, and a failed SetStatusPanes
    // becomes E_FAIL.
    STDMETHODIMP SetPanes(LONG count, const LONG* widths) override {
        if (count < 0 || (count > 0 && !widths))
            return E_INVALIDARG;
        std::string line = "StatusBar.SetPanes " + std::to_string(count);
        // The first width is preceded by a space and each later one by a comma, which gives the
        // recorded form shown above.
        for (LONG i = 0; i < count; ++i)
            line += (i ? "," : " ") + std::to_string(widths[i]);
        HostTranscript().Add("host", line);
        return SetStatusPanes(count, widths) ? S_OK : E_FAIL;
    }
    STDMETHODIMP SetPaneText(LONG pane, BSTR text) override {
        // A null BSTR is treated as empty text. The copy is widened element by element into a
        // u16string for the transcript, and the same text goes to the frame.
        const std::wstring w = text ? text : L"";
        HostTranscript().Add("host", "StatusBar.SetPaneText " + std::to_string(pane) + " " +
                                         QuoteText(std::u16string(w.begin(), w.end())));
        // Failure to set the pane's text is reported as E_INVALIDARG, not E_FAIL.
        return SetStatusPaneText(pane, w.c_str()) ? S_OK : E_INVALIDARG;
    }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPStatusBar ? static_cast<IKFPStatusBar*>(this) : nullptr;
    }
};

// Answered only by this module's generic views, so that the host reaches their control.
const GUID kGenericViewClass = {
    0x7c3e0006, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};

// One object serves as the view, its initializer and every site, frame and service interface the
// control asks for, so all of the control's calls back to its container land here. A control
// exists only from a successful InitializeView until Close or destruction.
class GenericView final : public ComObject<IKFPView, IKFPViewInit, IOleClientSite, IOleInPlaceSite,
                                           IOleInPlaceFrame, IOleControlSite, IServiceProvider> {
public:
    // A view released without Close still closes its control, drops its references and destroys a
    // pane it made.
    ~GenericView() override { CloseControl(); }

    // IDispatch: the container's ambient properties (the site's dispatch interface).
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    // Only property gets with a result slot are answered. User mode is true so the control runs
    // rather than designs; UI dead, hatching and grab handles are false; the back colour sets the
    // OLE_COLOR system-colour bit over COLOR_WINDOW; the display name is a newly allocated BSTR
    // the caller frees.
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        if (!(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        switch (member) {
        case DISPID_AMBIENT_USERMODE:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_FALSE;
            return S_OK;
        case DISPID_AMBIENT_BACKCOLOR:
            result->vt = VT_I4;
            result->lVal = static_cast<LONG>(0x80000000u | COLOR_WINDOW);
            return S_OK;
        case DISPID_AMBIENT_DISPLAYNAME:
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(L"Kestrelforge");
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // IKFPView: forwarded to the control.
    STDMETHODIMP GetName(BSTR* name) override { return Forward(&IKFPView::GetName, name); }
    STDMETHODIMP GetCaption(BSTR* caption) override {
        return Forward(&IKFPView::GetCaption, caption);
    }
    STDMETHODIMP GetDescription(BSTR* text) override {
        return Forward(&IKFPView::GetDescription, text);
    }
    STDMETHODIMP GetHelpTopic(LONG* topic) override {
        return Forward(&IKFPView::GetHelpTopic, topic);
    }
    STDMETHODIMP RegisterMenus(IUnknown* s) override {
        return Forward(&IKFPView::RegisterMenus, s);
    }
    STDMETHODIMP RegisterToolbars(IUnknown* s) override {
        return Forward(&IKFPView::RegisterToolbars, s);
    }
    STDMETHODIMP UpdateToolbars(IUnknown* s) override {
        return Forward(&IKFPView::UpdateToolbars, s);
    }
    STDMETHODIMP GetIcon(LONG* icon) override { return Forward(&IKFPView::GetIcon, icon); }
    // Closes the control: its own Close, then out of place, without a site, released.
    STDMETHODIMP Close() override {
        // S_FALSE tells the caller there was no control to close.
        if (!control_)
            return S_FALSE;
        CloseControl();
        return S_OK;
    }
    STDMETHODIMP GetState(VARIANT* state) override { return Forward(&IKFPView::GetState, state); }
    STDMETHODIMP SetState(VARIANT state) override {
        // Called directly on view_; as with Forward, E_UNEXPECTED means the control gave no
        // IKFPView.
        return view_ ? view_->SetState(state) : E_UNEXPECTED;
    }
    STDMETHODIMP ExecuteDefault() override {
        return view_ ? view_->ExecuteDefault() : E_UNEXPECTED;
    }
    STDMETHODIMP ShowObject(IDispatch* o) override { return Forward(&IKFPView::ShowObject, o); }
    STDMETHODIMP RefreshCommands(BSTR name) override {
        return Forward(&IKFPView::RefreshCommands, name);
    }

    // IKFPViewInit: the control by class id, site first, InitNew, in place in the pane.
    STDMETHODIMP InitializeView(IUnknown* site, IUnknown* document, BSTR controlClsid,
                                LONG) override {
        // One control per view: a second initialization fails rather than replacing the first.
        if (control_)
            return E_UNEXPECTED;
        CLSID clsid{};
        if (!controlClsid || FAILED(CLSIDFromString(controlClsid, &clsid)))
            return E_INVALIDARG;
        // The site and document each keep their own reference, released by CloseControl, which
        // also runs from the destructor.
        if (site) {
            site->AddRef();
            hostSite_ = site;
        }
        // An editor's document, which its control asks its site for.
        if (document) {
            document->AddRef();
            document_ = document;
        }
        // g_nextPane is set only around a factory's CreateView; otherwise a hidden 300 by 200
        // popup is made and marked as owned, so CloseControl destroys it.
        pane_ = g_nextPane;
        if (!pane_) {
            pane_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0,
                                    0, 300, 200, nullptr, nullptr, Module(), nullptr);
            ownPane_ = true;
        }
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void**>(&control_));
        // On failure the site, document and any own pane stay held until CloseControl runs.
        if (FAILED(hr))
            return hr;
        // view_ may stay null when the control has no IKFPView; the forwarded calls then return
        // E_UNEXPECTED.
        control_->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view_));
        DWORD misc = 0;
        // A control with OLEMISC_SETCLIENTSITEFIRST gets its site before InitNew, any other
        // control after it, which is why SetClientSite appears twice around InitNew.
        control_->GetMiscStatus(DVASPECT_CONTENT, &misc);
        if (misc & OLEMISC_SETCLIENTSITEFIRST)
            control_->SetClientSite(static_cast<IOleClientSite*>(this));
        IPersistStreamInit* persist = nullptr;
        if (SUCCEEDED(control_->QueryInterface(IID_IPersistStreamInit,
                                               reinterpret_cast<void**>(&persist)))) {
            persist->InitNew();
            persist->Release();
        }
        if (!(misc & OLEMISC_SETCLIENTSITEFIRST))
            control_->SetClientSite(static_cast<IOleClientSite*>(this));
        // The control is activated in place with the pane as parent, covering the pane's whole
        // client area.
        RECT area = PaneRect();
        hr = control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this),
                              0, pane_, &area);
        // A failed activation undoes everything, so the view is left as if never initialized.
        if (FAILED(hr))
            CloseControl();
        return hr;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (site and frame): the pane.
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = pane_;
        return pane_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return pane_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // The frame is this object, with a reference added because the caller releases it; there is no
    // separate document window. Position and clip are both the pane's client rectangle, the frame
    // window is the pane's root ancestor, and no accelerators are shared.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        if (!frame || !document || !position || !clip)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *document = nullptr;
        *position = *clip = PaneRect();
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = GetAncestor(pane_, GA_ROOT);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no border space, menus or accelerators to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    // A control's status text goes to the first status pane.
    STDMETHODIMP SetStatusText(LPCOLESTR text) override {
        return SetStatusPaneText(0, text ? text : L"") ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE: the container has no accelerators, so the control handles the key itself.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** control) override {
        if (control)
            *control = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IServiceProvider: the status bar object and the editor's document here, the host's
    // services otherwise.
    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (service == IID_IKFPDocument)
            return document_ ? document_->QueryInterface(iid, out) : E_NOINTERFACE;
        if (service == SID_StatusBar) {
            auto* bar = new StatusBarObject();
            HRESULT hr = bar->QueryInterface(iid, out);
            bar->Release();
            return hr;
        }
        IServiceProvider* host = nullptr;
        IUnknown* provider = HostProvider();
        if (!provider ||
            FAILED(provider->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&host))))
            return E_NOINTERFACE;
        HRESULT hr = host->QueryService(service, iid, out);
        host->Release();
        return hr;
    }

    // The pane the control sits in, resized with it.
    HWND Pane() const { return pane_; }
    // E_UNEXPECTED when no control is in place.
    HRESULT QueryControl(REFIID iid, void** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return control_ ? control_->QueryInterface(iid, out) : E_UNEXPECTED;
    }
    // Position and clip are both set to the pane's current client area; a control without
    // IOleInPlaceObject is not resized.
    void Resize() {
        if (!control_)
            return;
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(control_->QueryInterface(IID_IOleInPlaceObject,
                                               reinterpret_cast<void**>(&inPlace)))) {
            RECT r = PaneRect();
            inPlace->SetObjectRects(&r, &r);
            inPlace->Release();
        }
    }

private:
    // IDispatch resolves to the IKFPView base, whose dispatch methods above answer ambient
    // properties. kGenericViewClass is answered only here, with the IKFPView pointer, which is
    // what lets ControlInterface recognize this class. IOleWindow goes through the in-place site
    // and IOleInPlaceUIWindow through the frame.
    void* Cast(REFIID iid) override {
        if (iid == IID_IKFPView || iid == IID_IDispatch || iid == kGenericViewClass)
            return static_cast<IKFPView*>(this);
        if (iid == IID_IKFPViewInit)
            return static_cast<IKFPViewInit*>(this);
        if (iid == IID_IOleClientSite)
            return static_cast<IOleClientSite*>(this);
        if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
            return static_cast<IOleInPlaceSite*>(this);
        if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
            return static_cast<IOleInPlaceFrame*>(this);
        if (iid == IID_IOleControlSite)
            return static_cast<IOleControlSite*>(this);
        if (iid == IID_IServiceProvider)
            return static_cast<IServiceProvider*>(this);
        return nullptr;
    }

    // Arg is deduced from both the member pointer and the argument, so the two must match exactly.
    template <class Arg>
    HRESULT Forward(HRESULT (STDMETHODCALLTYPE IKFPView::*method)(Arg), Arg a) {
        return view_ ? (view_->*method)(a) : E_UNEXPECTED;
    }

    // An empty rectangle when there is no pane.
    RECT PaneRect() const {
        RECT r{0, 0, 0, 0};
        if (pane_)
            GetClientRect(pane_, &r);
        return r;
    }

    // Runs in order: the view's own Close, in-place deactivation, Close without saving, then
    // SetClientSite(nullptr) so the control drops its hold on this site before it is released. A
    // pane taken from g_nextPane belongs to the caller and is left alone. Every field is cleared,
    // so a second call does nothing more.
    void CloseControl() {
        if (view_) {
            view_->Close();
            view_->Release();
            view_ = nullptr;
        }
        if (control_) {
            IOleInPlaceObject* inPlace = nullptr;
            if (SUCCEEDED(control_->QueryInterface(IID_IOleInPlaceObject,
                                                   reinterpret_cast<void**>(&inPlace)))) {
                inPlace->InPlaceDeactivate();
                inPlace->Release();
            }
            control_->Close(OLECLOSE_NOSAVE);
            control_->SetClientSite(nullptr);
            control_->Release();
            control_ = nullptr;
        }
        if (hostSite_) {
            hostSite_->Release();
            hostSite_ = nullptr;
        }
        if (document_) {
            document_->Release();
            document_ = nullptr;
        }
        if (ownPane_ && pane_)
            DestroyWindow(pane_);
        pane_ = nullptr;
        ownPane_ = false;
    }

    // control_ and view_ are two references to the same control; hostSite_ and document_ are held
    // references, and pane_ is destroyed only when ownPane_ is set.
    IOleObject* control_ = nullptr;
    IKFPView* view_ = nullptr;
    IUnknown* hostSite_ = nullptr;
    IUnknown* document_ = nullptr; // an editor's host document
    HWND pane_ = nullptr;
    bool ownPane_ = false;
};

// The area a control gives the embedding: the hosted window becomes its child, filling it.
constexpr wchar_t kAreaClass[] = L"KFPEmbeddingArea";

// On WM_SIZE the area's first child is stretched to the new client width and height carried in
// lParam.
LRESULT CALLBACK AreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE)
        if (HWND hosted = GetWindow(window, GW_CHILD))
            MoveWindow(hosted, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return DefWindowProcW(window, message, wParam, lParam);
}

// CreateArea must come first: Host fails without an area. Destruction returns the hosted window,
// destroys the area and releases the hosted object.
class Embedding final : public ComObject<IKFPEmbedding> {
public:
    // GiveBack runs before the area is destroyed, since destroying a parent window also destroys
    // its children.
    ~Embedding() override {
        GiveBack();
        if (area_)
            DestroyWindow(area_);
        if (hosted_)
            hosted_->Release();
    }
    STDMETHODIMP SetContainerWindow(HWND window) override {
        container_ = window;
        return S_OK;
    }
    STDMETHODIMP CreateArea(HWND window, const RECT*, OLEINPLACEFRAMEINFO*, IUnknown*,
                            LONG) override {
        // One area per embedding, made only in an existing window. The passed rectangle and frame
        // info are not used; the area fills the window's client area as it is at this moment.
        if (!window || !IsWindow(window) || area_)
            return E_INVALIDARG;
        // The class is registered once per process, on the first call; if that fails, every later
        // call fails too.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = AreaProc;
            wc.hInstance = Module();
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = kAreaClass;
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered)
            return E_FAIL;
        RECT r{};
        GetClientRect(window, &r);
        area_ = CreateWindowExW(0, kAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                r.right, r.bottom, window, nullptr, Module(), nullptr);
        return area_ ? S_OK : E_FAIL;
    }
    // The object's window moves into the area until the embedding goes; an object without a
    // window is only kept.
    STDMETHODIMP Host(IUnknown* object) override {
        if (!object || !area_)
            return E_INVALIDARG;
        // Any earlier window is returned first. The new object is referenced before the old one is
        // released, so hosting the same object twice keeps it alive.
        GiveBack();
        object->AddRef();
        if (hosted_)
            hosted_->Release();
        hosted_ = object;
        IOleWindow* ole = nullptr;
        HWND window = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)))) {
            ole->GetWindow(&window);
            ole->Release();
        }
        // Popup, caption and thick-frame styles are removed and WS_CHILD added before reparenting;
        // SWP_FRAMECHANGED makes the window recompute its now frameless non-client area.
        if (window && IsWindow(window)) {
            window_ = window;
            oldParent_ = GetParent(window);
            oldStyle_ = GetWindowLongPtrW(window, GWL_STYLE);
            SetWindowLongPtrW(window, GWL_STYLE,
                              (oldStyle_ & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME)) | WS_CHILD);
            SetParent(window, area_);
            RECT r{};
            GetClientRect(area_, &r);
            SetWindowPos(window, nullptr, 0, 0, r.right, r.bottom,
                         SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        }
        return S_OK;
    }
    STDMETHODIMP Activate() override {
        if (area_)
            ShowWindow(area_, SW_SHOW);
        return S_OK;
    }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPEmbedding ? static_cast<IKFPEmbedding*>(this) : nullptr;
    }

    // The hosted window goes back where it was, hidden, before the area is destroyed.
    void GiveBack() {
        // A window that has been destroyed in the meantime is simply forgotten.
        if (window_ && IsWindow(window_)) {
            ShowWindow(window_, SW_HIDE);
            SetParent(window_, oldParent_);
            SetWindowLongPtrW(window_, GWL_STYLE, oldStyle_);
        }
        window_ = nullptr;
    }

    HWND container_ = nullptr;
    HWND area_ = nullptr;
    HWND window_ = nullptr;
    HWND oldParent_ = nullptr;
    LONG_PTR oldStyle_ = 0;
    IUnknown* hosted_ = nullptr;
};

// Registered dockable views: view id -> factory class and side.
struct ViewEntry {
    CLSID factory{};
    DWORD side = 0;
};

// Each subkey of the view service key is one view with a DWORD "ID" and its factory class id as
// the default value. The first subkey whose ID matches and whose class id parses wins; a match
// with a bad class id is skipped. False when the key cannot be opened or nothing matches.
bool FindViewEntry(LONG viewId, ViewEntry& entry) {
    HKEY views = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\"
                      L"KFGenericPlugin.KFPViewService",
                      0, KEY_READ, &views) != ERROR_SUCCESS)
        return false;
    bool found = false;
    wchar_t name[256];
    // Ends on any enumeration error, including running out of subkeys or a name longer than the
    // buffer.
    for (DWORD i = 0; !found; ++i) {
        // Reset on every pass, since RegEnumKeyExW overwrites it with the name's length.
        DWORD length = 256;
        if (RegEnumKeyExW(views, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DWORD id = 0, size = sizeof id;
        if (RegGetValueW(views, name, L"ID", RRF_RT_REG_DWORD, nullptr, &id, &size) !=
                ERROR_SUCCESS ||
            static_cast<LONG>(id) != viewId)
            continue;
        wchar_t clsid[64];
        // RegGetValueW counts bytes: 64 characters is 128 bytes, room for a braced class id string
        // and its terminator.
        DWORD clsidSize = sizeof clsid;
        if (RegGetValueW(views, name, nullptr, RRF_RT_REG_SZ, nullptr, clsid, &clsidSize) !=
                ERROR_SUCCESS ||
            FAILED(CLSIDFromString(clsid, &entry.factory)))
            continue;
        size = sizeof entry.side;
        if (RegGetValueW(views, name, L"Side", RRF_RT_REG_DWORD, nullptr, &entry.side, &size) !=
            ERROR_SUCCESS)
            entry.side = 0;
        found = true;
    }
    RegCloseKey(views);
    return found;
}

// Each open view holds one reference to its GenericView and owns its pane, which CloseDockableView
// and CloseDockableViews destroy.
struct OpenView {
    GenericView* view = nullptr; // our reference
    HWND pane = nullptr;
};

std::map<LONG, OpenView>& OpenViews() {
    static std::map<LONG, OpenView> views;
    return views;
}

} // namespace

// The Release drops the construction reference: if QueryInterface fails the object is freed,
// otherwise the caller holds the only reference.
HRESULT CreateGenericView(REFIID iid, void** out) {
    auto* view = new GenericView();
    HRESULT hr = view->QueryInterface(iid, out);
    view->Release();
    return hr;
}

HRESULT CreateEmbedding(REFIID iid, void** out) {
    auto* embedding = new Embedding();
    HRESULT hr = embedding->QueryInterface(iid, out);
    embedding->Release();
    return hr;
}

// The caller must reset this to null after CreateView, or later views are placed in the same pane.
void SetNextViewPane(HWND pane) {
    g_nextPane = pane;
}

// A generic view of this module gives its control; any other view is asked itself.
HRESULT ControlInterface(IKFPView* view, REFIID iid, void** out) {
    if (!view || !out)
        return E_POINTER;
    // The query succeeds only for this module's GenericView, and it returns the IKFPView pointer,
    // which is cast back to the class; the Release drops the reference the query added.
    void* generic = nullptr;
    if (SUCCEEDED(view->QueryInterface(kGenericViewClass, &generic)) && generic) {
        auto* own = static_cast<GenericView*>(static_cast<IKFPView*>(generic));
        const HRESULT hr = own->QueryControl(iid, out);
        own->Release();
        return hr;
    }
    return view->QueryInterface(iid, out);
}

// The first call for an id creates the view in a new dock pane; later calls only show or hide it.
// Returns the pane, or null when the view cannot be found or made.
HWND ShowDockableView(LONG viewId, bool visible) {
    auto& views = OpenViews();
    auto it = views.find(viewId);
    if (it == views.end()) {
        // A view the host fixture says is there but hidden is made hidden.
        ViewEntry entry;
        if (!FindViewEntry(viewId, entry))
            return nullptr;
        HWND pane = NewDockPane(entry.side);
        if (!pane)
            return nullptr;
        IKFPViewFactory* factory = nullptr;
        IUnknown* created = nullptr;
        HRESULT hr = CoCreateInstance(entry.factory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IKFPViewFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr)) {
            // Set only around CreateView so the view's InitializeView puts its control in the dock
            // pane, and cleared at once so no other view lands there.
            g_nextPane = pane;
            hr = factory->CreateView(HostProvider(), nullptr, &created);
            g_nextPane = nullptr;
            factory->Release();
        }
        // The class is this module's own, so its view interface is a GenericView.
        IKFPView* itf = nullptr;
        if (SUCCEEDED(hr) && created)
            created->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&itf));
        // The query's reference becomes the map's reference once created is released.
        auto* view = static_cast<GenericView*>(itf);
        if (created)
            created->Release();
        // Any failure removes the new dock pane and lays the frame out again without it.
        if (!view) {
            DestroyWindow(pane);
            LayOutFrame();
            return nullptr;
        }
        it = views.emplace(viewId, OpenView{view, pane}).first;
    }
    // SW_SHOWNA shows without activating. The frame is laid out before Resize, so the control is
    // fitted to the pane's new size.
    ShowWindow(it->second.pane, visible ? SW_SHOWNA : SW_HIDE);
    LayOutFrame();
    it->second.view->Resize();
    return it->second.pane;
}

void ResizeDockableViews() {
    // Each open view fits its control to its pane's current client area.
    for (auto& [id, open] : OpenViews())
        open.view->Resize();
}

bool CloseDockableView(LONG viewId) {
    auto& views = OpenViews();
    auto it = views.find(viewId);
    if (it == views.end())
        return false;
    // Closes the control, drops the map's reference, then destroys the pane; false when the id is
    // not open.
    it->second.view->Close();
    it->second.view->Release();
    DestroyWindow(it->second.pane);
    views.erase(it);
    LayOutFrame();
    return true;
}

void CloseDockableViews() {
    // Editors are closed before any dockable view, then every view is closed and its pane
    // destroyed before the map is emptied.
    CloseEditors();
    auto& views = OpenViews();
    for (auto& [id, open] : views) {
        open.view->Close();
        open.view->Release();
        DestroyWindow(open.pane);
    }
    views.clear();
    LayOutFrame();
}

} // namespace kf::pluginhost
