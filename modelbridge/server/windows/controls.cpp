// The ActiveX controls that host the modelling tool's windows: two editors and three
// dockable views. The dockable views host the tool's browser, result list and output in any
// container; the editors' hosting, menus and command routing come later, and until then
// their host view, document and control methods answer E_NOTIMPL, except what registration
// already states (class id and miscellaneous status).
#include "classes.h"
#include "comedge.h"
#include "comobject.h"
#include "controlsite.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolview.h"
#include "kf/model/dockableview.h"
#include "kf/model/resources.h"
#include "viewprocedure.h"

namespace kf::model {
namespace {

// Recompose on resize, can't link inside, inside-out, activate when visible, set client
// site first: the value registration writes under MiscStatus\1.
constexpr DWORD kMiscStatus = 131473;

#define KF_NOTIMPL                                                                                 \
    { return E_NOTIMPL; }

// Methods every control has: the host view interface and the control interfaces.
#define KF_CONTROL_METHODS                                                                         \
    STDMETHODIMP GetName(BSTR* name) override {                                                    \
        if (name)                                                                                  \
            *name = nullptr;                                                                       \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    STDMETHODIMP GetCaption(BSTR* caption) override {                                              \
        if (caption)                                                                               \
            *caption = nullptr;                                                                    \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    STDMETHODIMP GetDescription(BSTR* description) override {                                      \
        if (description)                                                                           \
            *description = nullptr;                                                                \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    STDMETHODIMP GetHelpTopic(LONG*) override KF_NOTIMPL;                                          \
    STDMETHODIMP RegisterMenus(IUnknown*) override KF_NOTIMPL;                                     \
    STDMETHODIMP RegisterToolbars(IUnknown*) override KF_NOTIMPL;                                  \
    STDMETHODIMP UpdateToolbars(IUnknown*) override KF_NOTIMPL;                                    \
    STDMETHODIMP GetIcon(LONG*) override KF_NOTIMPL;                                               \
    STDMETHODIMP Close() override KF_NOTIMPL;                                                      \
    STDMETHODIMP GetState(VARIANT*) override KF_NOTIMPL;                                           \
    STDMETHODIMP SetState(VARIANT)                                                                 \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP ExecuteDefault() override KF_NOTIMPL;                                             \
    STDMETHODIMP ShowObject(IDispatch*) override KF_NOTIMPL;                                       \
    STDMETHODIMP RefreshCommands(BSTR)                                                             \
    override KF_NOTIMPL;                                                                           \
    /* IOleObject */                                                                               \
    STDMETHODIMP SetClientSite(IOleClientSite*) override KF_NOTIMPL;                               \
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {                                   \
        if (site)                                                                                  \
            *site = nullptr;                                                                       \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR)                                                \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP Close(DWORD)                                                                      \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override KF_NOTIMPL;                                 \
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override KF_NOTIMPL;                         \
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD)                                           \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override KF_NOTIMPL;                       \
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT)                         \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override KF_NOTIMPL;                                    \
    STDMETHODIMP Update() override KF_NOTIMPL;                                                     \
    STDMETHODIMP IsUpToDate() override KF_NOTIMPL;                                                 \
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {                                           \
        if (!clsid)                                                                                \
            return E_POINTER;                                                                      \
        *clsid = ControlClassId(Kind);                                                             \
        return S_OK;                                                                               \
    }                                                                                              \
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override KF_NOTIMPL;                                \
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override KF_NOTIMPL;                                     \
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override KF_NOTIMPL;                                     \
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override KF_NOTIMPL;                                 \
    STDMETHODIMP Unadvise(DWORD)                                                                   \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override KF_NOTIMPL;                                  \
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {                             \
        if (!status)                                                                               \
            return E_POINTER;                                                                      \
        *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;                                    \
        return S_OK;                                                                               \
    }                                                                                              \
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override KF_NOTIMPL;                                  \
    /* IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject */                                   \
    STDMETHODIMP GetWindow(HWND* window) override {                                                \
        if (window)                                                                                \
            *window = nullptr;                                                                     \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    STDMETHODIMP ContextSensitiveHelp(BOOL)                                                        \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP InPlaceDeactivate() override KF_NOTIMPL;                                          \
    STDMETHODIMP UIDeactivate() override KF_NOTIMPL;                                               \
    STDMETHODIMP SetObjectRects(LPCRECT, LPCRECT)                                                  \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP ReactivateAndUndo() override KF_NOTIMPL;                                          \
    STDMETHODIMP TranslateAccelerator(LPMSG)                                                       \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP OnFrameWindowActivate(BOOL)                                                       \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP OnDocWindowActivate(BOOL)                                                         \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)                                 \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP EnableModeless(BOOL)                                                              \
    override KF_NOTIMPL;                                                                           \
    /* IOleControl */                                                                              \
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override KF_NOTIMPL;                                 \
    STDMETHODIMP OnMnemonic(MSG*) override KF_NOTIMPL;                                             \
    STDMETHODIMP OnAmbientPropertyChange(DISPID)                                                   \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP FreezeEvents(BOOL)                                                                \
    override KF_NOTIMPL;                                                                           \
    /* IViewObject2 */                                                                             \
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL,           \
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)                              \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**)               \
        override KF_NOTIMPL;                                                                       \
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override KF_NOTIMPL;                           \
    STDMETHODIMP Unfreeze(DWORD)                                                                   \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override KF_NOTIMPL;                        \
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override KF_NOTIMPL;                     \
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL)                                  \
    override KF_NOTIMPL;                                                                           \
    /* IPersist, IPersistStreamInit */                                                             \
    STDMETHODIMP GetClassID(CLSID* clsid) override {                                               \
        return GetUserClassID(clsid);                                                              \
    }                                                                                              \
    STDMETHODIMP IsDirty() override {                                                              \
        return S_FALSE;                                                                            \
    }                                                                                              \
    STDMETHODIMP Load(LPSTREAM)                                                                    \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP Save(LPSTREAM, BOOL)                                                              \
    override KF_NOTIMPL;                                                                           \
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override KF_NOTIMPL;                                  \
    STDMETHODIMP InitNew() override KF_NOTIMPL;                                                    \
    /* IOleCommandTarget */                                                                        \
    STDMETHODIMP QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) override KF_NOTIMPL;       \
    STDMETHODIMP Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override KF_NOTIMPL;          \
                                                                                                   \
protected:                                                                                         \
    void* MoreInterfaces(REFIID iid) override {                                                    \
        if (iid == IID_IOleWindow)                                                                 \
            return static_cast<IOleInPlaceObject*>(this);                                          \
        if (iid == IID_IViewObject)                                                                \
            return static_cast<IViewObject2*>(this);                                               \
        if (iid == IID_IPersist)                                                                   \
            return static_cast<IPersistStreamInit*>(this);                                         \
        return nullptr;                                                                            \
    }

constexpr DockableKind DockableKindOf(int kind) {
    return kind == kModelView        ? DockableKind::Browser
           : kind == kResultListView ? DockableKind::ResultList
                                     : DockableKind::Output;
}

// The inner view of the hosted tool object (its view interface's fourth method), asked for
// `iid`; null when nothing is hosted or the object has none.
template <class T> HRESULT InnerView(IUnknown* hosted, REFIID iid, ComPtr<T>& out) {
    if (!hosted)
        return E_FAIL;
    ComPtr<automation::IToolView> view;
    ComPtr<IUnknown> inner;
    HRESULT hr = hosted->QueryInterface(automation::ToolViewIid(), view.PutVoid());
    if (SUCCEEDED(hr))
        hr = view->GetInnerView(inner.Put());
    if (SUCCEEDED(hr) && !inner)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = inner.As(iid, out);
    return hr;
}

// A dockable pane's control: the tool's browser, result list or output view hosted in the
// container's window. The creation steps run at in-place activation, the first moment the
// control has a window to host in.
template <int Kind>
class DockableView final
    : public ComObject<IKFPView, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                       IOleControl, IViewObject2, IPersistStreamInit, IOleCommandTarget,
                       IProvideClassInfo2>,
      public ControlWindowOwner,
      public ui::WindowHost {
public:
    explicit DockableView(IUnknown* outer)
        : ComObject(outer), site_(*this, *this),
          life_(DockableKindOf(Kind), [] { return FrameworkService().get(); }) {}
    ~DockableView() override {
        site_.Deactivate();
        if (adviseHolder_)
            adviseHolder_->Release();
        if (viewSink_)
            viewSink_->Release();
    }

    // IKFPView
    STDMETHODIMP GetName(BSTR* name) override {
        if (!name)
            return E_POINTER;
        return PutText(name, Text(DockableViewOf(DockableKindOf(Kind)).nameText));
    }
    STDMETHODIMP GetCaption(BSTR* caption) override {
        if (!caption)
            return E_POINTER;
        return PutText(caption, Text(DockableViewOf(DockableKindOf(Kind)).captionText));
    }
    STDMETHODIMP GetDescription(BSTR* description) override {
        if (description)
            *description = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetHelpTopic(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterMenus(IUnknown* service) override {
        ComPtr<IKFPView> inner;
        HRESULT hr = InnerView(site_.Hosted(), IID_IKFPView, inner);
        return FAILED(hr) ? hr : inner->RegisterMenus(service);
    }
    STDMETHODIMP RegisterToolbars(IUnknown* service) override {
        ComPtr<IKFPView> inner;
        HRESULT hr = InnerView(site_.Hosted(), IID_IKFPView, inner);
        return FAILED(hr) ? hr : inner->RegisterToolbars(service);
    }
    STDMETHODIMP UpdateToolbars(IUnknown* service) override {
        ComPtr<IKFPView> inner;
        HRESULT hr = InnerView(site_.Hosted(), IID_IKFPView, inner);
        return FAILED(hr) ? hr : inner->UpdateToolbars(service);
    }
    STDMETHODIMP GetIcon(LONG* icon) override {
        if (!icon)
            return E_POINTER;
        *icon = 0;
        ComPtr<IKFPView> inner;
        HRESULT hr = InnerView(site_.Hosted(), IID_IKFPView, inner);
        return FAILED(hr) ? hr : inner->GetIcon(icon);
    }
    // Closes and lets go of the hosted object; the browser remembers the workspace's models.
    STDMETHODIMP Close() override {
        return Guarded([&] {
            life_.Closed();
            site_.Deactivate();
            return S_OK;
        });
    }
    STDMETHODIMP GetState(VARIANT* state) override {
        if (state && DockableKindOf(Kind) == DockableKind::Browser)
            VariantInit(state);
        return E_NOTIMPL;
    }
    STDMETHODIMP SetState(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ExecuteDefault() override { return E_NOTIMPL; }
    STDMETHODIMP ShowObject(IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP RefreshCommands(BSTR) override { return E_NOTIMPL; }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override { return site_.SetClientSite(site); }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        if (!site)
            return E_POINTER;
        *site = site_.ClientSite();
        if (*site)
            (*site)->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override {
        site_.Deactivate();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override {
        if (data)
            *data = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override {
        return Guarded([&]() -> HRESULT {
            switch (verb) {
            case OLEIVERB_PRIMARY:
            case OLEIVERB_SHOW:
            case OLEIVERB_INPLACEACTIVATE:
            case OLEIVERB_UIACTIVATE:
                if (!site_.ClientSite() && site)
                    site_.SetClientSite(site);
                return InPlaceActivate();
            case OLEIVERB_HIDE:
                site_.Show(false);
                return S_OK;
            default:
                return OLEOBJ_S_INVALIDVERB;
            }
        });
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override {
        if (verbs)
            *verbs = nullptr;
        return OLEOBJ_E_NOVERBS;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = ControlClassId(Kind);
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override {
        if (type)
            *type = nullptr;
        return OLE_S_USEREG;
    }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        extent_ = *size;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        *size = extent_;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override {
        if (!adviseHolder_ && FAILED(CreateOleAdviseHolder(&adviseHolder_)))
            return E_OUTOFMEMORY;
        return adviseHolder_->Advise(sink, connection);
    }
    STDMETHODIMP Unadvise(DWORD connection) override {
        return adviseHolder_ ? adviseHolder_->Unadvise(connection) : OLE_E_NOCONNECTION;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override {
        if (!advise)
            return E_POINTER;
        *advise = nullptr;
        return adviseHolder_ ? adviseHolder_->EnumAdvise(advise) : E_FAIL;
    }
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {
        if (!status)
            return E_POINTER;
        *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = site_.Window();
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        site_.Deactivate();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
        if (!position)
            return E_POINTER;
        site_.Move(*position);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl: no mnemonics, no ambient property the pane depends on.
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
        if (!info)
            return E_POINTER;
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // IViewObject2: the pane draws itself while in place; a container that asks for a
    // picture gets the window's background.
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds,
                      LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (!hdc || !bounds)
            return E_INVALIDARG;
        RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
        FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                             LOGPALETTE** colors) override {
        if (colors)
            *colors = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override {
        if (sink)
            sink->AddRef();
        if (viewSink_)
            viewSink_->Release();
        viewSink_ = sink;
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
        if (aspects)
            *aspects = DVASPECT_CONTENT;
        if (flags)
            *flags = 0;
        if (sink) {
            *sink = viewSink_;
            if (viewSink_)
                viewSink_->AddRef();
        }
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        return GetExtent(aspect, size);
    }

    // IPersist, IPersistStreamInit: the pane keeps no state of its own.
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size)
            return E_POINTER;
        size->QuadPart = 0;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }

    // IOleCommandTarget: the tool's inner view routes its own commands.
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD commands[],
                             OLECMDTEXT* text) override {
        ComPtr<IOleCommandTarget> inner;
        if (FAILED(InnerView(site_.Hosted(), IID_IOleCommandTarget, inner)))
            return OLECMDERR_E_UNKNOWNGROUP;
        return inner->QueryStatus(group, count, commands, text);
    }
    STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in,
                      VARIANT* out) override {
        ComPtr<IOleCommandTarget> inner;
        if (FAILED(InnerView(site_.Hosted(), IID_IOleCommandTarget, inner)))
            return OLECMDERR_E_UNKNOWNGROUP;
        return inner->Exec(group, command, options, in, out);
    }

    // IProvideClassInfo2: the control's class; it raises no events.
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
        if (!info)
            return E_POINTER;
        return ClassTypeInfo(ControlClassId(Kind), info);
    }
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override {
        if (!guid)
            return E_POINTER;
        *guid = GUID_NULL;
        return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
    }

    // The control's window: the browser's commands reach the service.
    LRESULT ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_COMMAND:
            Guarded([&] { return life_.Command(LOWORD(wParam)); });
            return 0;
        case WM_SIZE:
            // The embedding's area fills the control.
            if (HWND area = ::GetWindow(window, GW_CHILD))
                MoveWindow(area, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    // The hosted tool window's messages, routed by the pane's table.
    LRESULT HostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          WNDPROC previous) override {
        return ui::RouteDockableMessage(DockableKindOf(Kind), site_.Window(), window, message,
                                        wParam, lParam, previous);
    }

protected:
    void* MoreInterfaces(REFIID iid) override {
        if (iid == IID_IOleWindow)
            return static_cast<IOleInPlaceObject*>(this);
        if (iid == IID_IViewObject)
            return static_cast<IViewObject2*>(this);
        if (iid == IID_IPersist)
            return static_cast<IPersistStreamInit*>(this);
        if (iid == IID_IProvideClassInfo)
            return static_cast<IProvideClassInfo2*>(this);
        return nullptr;
    }

private:
    // The creation steps: in place in the container, the tool's object hosted, its window
    // hooked; then the browser reopens the remembered models.
    HRESULT InPlaceActivate() {
        if (site_.Active()) {
            site_.Show(true);
            return S_OK;
        }
        HRESULT hr = site_.Activate();
        if (FAILED(hr))
            return hr;
        automation::ObjectRef object;
        if (SUCCEEDED(life_.HostedObject(object))) {
            if (IDispatch* dispatch = automation::ToDispatch(object)) {
                site_.Host(dispatch);
                dispatch->Release();
            }
        }
        life_.Activated();
        return S_OK;
    }

    ControlSite site_;
    DockableViewLife life_;
    SIZEL extent_{5000, 3000};
    IOleAdviseHolder* adviseHolder_ = nullptr;
    IAdviseSink* viewSink_ = nullptr;
};

template <int Kind>
class Editor final : public ComObject<IKFPView, IKFPDocument, IKFPDocumentEvents, IOleObject,
                                      IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl,
                                      IViewObject2, IPersistStreamInit, IOleCommandTarget> {
public:
    using ComObject::ComObject;

    // Host document interface
    STDMETHODIMP GetDocumentFileName(BSTR* name) override {
        if (name)
            *name = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentTitle(BSTR* title) override {
        if (title)
            *title = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentSaveName(BSTR* name) override {
        if (name)
            *name = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFileTypeFilter(BSTR, BSTR* filter) override {
        if (filter)
            *filter = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Activate() override { return E_NOTIMPL; }
    STDMETHODIMP Save() override { return E_NOTIMPL; }

    // Host document sink
    STDMETHODIMP OnDocumentChanged() override { return E_NOTIMPL; }
    STDMETHODIMP OnDocumentSaved() override { return E_NOTIMPL; }
    STDMETHODIMP OnDocumentClosing() override { return E_NOTIMPL; }

    KF_CONTROL_METHODS
};

} // namespace

template <int Kind> HRESULT CreateControl(IUnknown* o, REFIID i, void** p) {
    if constexpr (Kind == kOomView || Kind == kPdmView)
        return CreateObject<Editor<Kind>>(o, i, p);
    else
        return CreateObject<DockableView<Kind>>(o, i, p);
}

template HRESULT CreateControl<kOomView>(IUnknown*, REFIID, void**);
template HRESULT CreateControl<kPdmView>(IUnknown*, REFIID, void**);
template HRESULT CreateControl<kModelView>(IUnknown*, REFIID, void**);
template HRESULT CreateControl<kResultListView>(IUnknown*, REFIID, void**);
template HRESULT CreateControl<kOutputView>(IUnknown*, REFIID, void**);

const CLSID& ControlClassId(int kind) {
    switch (kind) {
    case kOomView:
        return CLSID_KFPOOMEditor;
    case kPdmView:
        return CLSID_KFPPDMEditor;
    case kModelView:
        return CLSID_KFPModelView;
    case kResultListView:
        return CLSID_KFPResultListView;
    default:
        return CLSID_KFPOutputView;
    }
}

} // namespace kf::model
