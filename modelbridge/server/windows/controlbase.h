// What every ActiveX control of the plug-in answers its container alike, the dockable panes
// and the editors: the standard control interfaces over ControlSite (in place in the
// container's window, the tool's object hosted, all of it undone at deactivation). Each kind
// of control adds its host view interface, its command target and what its windows do.
#pragma once

#include <windows.h>

#include <docobj.h>
#include <ocidl.h>
#include <ole2.h>

#include "classes.h"
#include "comedge.h"
#include "comobject.h"
#include "controlsite.h"
#include "interfaces.h"

namespace kf::model {

// Recompose on resize, can't link inside, inside-out, activate when visible, set client
// site first: the value registration writes under MiscStatus\1.
inline constexpr DWORD kControlMiscStatus = 131473;

// The control's interfaces form one ComObject, so QueryInterface answers through Interface and
// then MoreInterfaces. The class itself serves as the ControlWindowOwner and ui::WindowHost that
// site_ is built on. Kind picks the class id through ControlClassId, and Extra lets a kind of
// control list further interfaces.
template <int Kind, class... Extra>
class HostingControl
    : public ComObject<IKFPView, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                       IOleControl, IViewObject2, IPersistStreamInit, IOleCommandTarget,
                       IProvideClassInfo2, Extra...>,
      public ControlWindowOwner,
      public ui::WindowHost {
    using Base = ComObject<IKFPView, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                           IOleControl, IViewObject2, IPersistStreamInit, IOleCommandTarget,
                           IProvideClassInfo2, Extra...>;

public:
    // site_ takes *this twice: as the owner that receives the control window's messages, and as
    // the host whose hooks route the hosted tool window's messages. Both bases are constructed
    // before any member, so they exist when site_ is built.
    explicit HostingControl(IUnknown* outer) : Base(outer), site_(*this, *this) {}
    // The derived control deactivates first: the control's window calls back into it.
    ~HostingControl() override {
        // The advise holder and the view sink are released only here; Close and Deactivate leave
        // both in place.
        if (adviseHolder_)
            adviseHolder_->Release();
        if (viewSink_)
            viewSink_->Release();
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override { return site_.SetClientSite(site); }
    // The caller gets its own reference to the site. When no site is set, *site is null and the
    // call still succeeds.
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        if (!site)
            return E_POINTER;
        *site = site_.ClientSite();
        if (*site)
            (*site)->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Close ignores the save option because the control has nothing to save, so closing is the
    // same as in-place deactivation.
    STDMETHODIMP Close(DWORD) override {
        Deactivate();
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
        // Every showing verb ends in the derived control's InPlaceActivate. A site passed with the
        // verb is taken only when none was set, so an earlier SetClientSite wins. Hiding only
        // hides the window and keeps the activation. Other verbs get OLEOBJ_S_INVALIDVERB, which
        // is a success code.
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
    // GetClassID returns the same class id, which is the one ControlClassId gives for Kind.
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = ControlClassId(Kind);
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override {
        if (type)
            *type = nullptr;
        // OLE_S_USEREG tells the caller to read the user type name from the registry.
        return OLE_S_USEREG;
    }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        // The extent is only stored and does not resize the window, which follows SetObjectRects
        // instead. Under OLE's convention the units are HIMETRIC, so the default 5000×3000 is
        // 50×30 mm.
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
        // The holder comes from OLE at the first Advise, and any failure in creating it is
        // reported as E_OUTOFMEMORY.
        if (!adviseHolder_ && FAILED(CreateOleAdviseHolder(&adviseHolder_)))
            return E_OUTOFMEMORY;
        return adviseHolder_->Advise(sink, connection);
    }
    STDMETHODIMP Unadvise(DWORD connection) override {
        // Before the first Advise there is no holder, so Unadvise returns OLE_E_NOCONNECTION and
        // EnumAdvise below returns E_FAIL.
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
        *status = aspect == DVASPECT_CONTENT ? kControlMiscStatus : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = site_.Window();
        // Before activation, or after deactivation, the site has no window and the call fails.
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        // Both this and Close go through the virtual Deactivate, so a derived control's override
        // runs either way.
        Deactivate();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
        if (!position)
            return E_POINTER;
        // Only the position is used and the clip rectangle is ignored.
        site_.Move(*position);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
    // S_FALSE means no accelerator was translated, so the container handles the message itself.
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl: no mnemonics, no ambient property the pane depends on.
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
        if (!info)
            return E_POINTER;
        // There is no accelerator table: the handle is null and the count is zero.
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
        // The picture is the window colour over the given bounds on the drawing DC. The unnamed
        // HDC before it is the target information context and goes unused.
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
        // The new sink is referenced before the old one is released, so passing the same sink
        // again cannot free it. The aspect and flags are not kept; GetAdvise always reports
        // content and 0.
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
        // The view extent ignores the index and target device and returns the same stored extent
        // as IOleObject.
        return GetExtent(aspect, size);
    }

    // IPersist, IPersistStreamInit: the pane keeps no state of its own.
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    // Nothing is ever dirty, loaded or saved, and the maximum save size is 0.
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

    // IProvideClassInfo2: the control's class; it raises no events.
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
        if (!info)
            return E_POINTER;
        // The type information comes from the class entry for Kind's class id.
        return ClassTypeInfo(ControlClassId(Kind), info);
    }
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override {
        if (!guid)
            return E_POINTER;
        *guid = GUID_NULL;
        // The default source interface gets E_FAIL because the control has none, and any other
        // kind gets E_INVALIDARG. The GUID is zeroed in both cases.
        return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
    }

protected:
    void* MoreInterfaces(REFIID iid) override {
        // Each base interface resolves through one listed interface derived from it. Casting
        // through a single path removes the ambiguity where two listed interfaces share a base,
        // such as IOleWindow under both in-place interfaces.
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
    // What the control's window does with a message the control has no use for: the
    // embedding's area fills the control.
    static LRESULT OtherControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_SIZE)
            return DefWindowProcW(window, message, wParam, lParam);
        // The first child is the area the embedding created. It takes the new client size:
        // lParam's low word is the width and its high word the height, so a 640×480 size moves the
        // area to (0,0,640,480).
        if (HWND area = ::GetWindow(window, GW_CHILD))
            MoveWindow(area, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    // The control's creation steps, at its first in-place activation.
    virtual HRESULT InPlaceActivate() = 0;
    // Out of place: what is hosted let go, the windows unhooked, the control's window gone.
    virtual void Deactivate() { site_.Deactivate(); }

    // site_ is protected so that derived controls can activate, host, show and deactivate through
    // it.
    ControlSite site_;

private:
    SIZEL extent_{5000, 3000};
    // Both pointers stay null until the first Advise or SetAdvise, and each holds one reference.
    IOleAdviseHolder* adviseHolder_ = nullptr;
    IAdviseSink* viewSink_ = nullptr;
};

// The editors' controls (editorcontrol.cpp).
template <int Kind> HRESULT CreateEditorControl(IUnknown* outer, REFIID iid, void** out);

} // namespace kf::model
