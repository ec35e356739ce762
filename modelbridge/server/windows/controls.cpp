// The dockable panes' controls: the tool's browser, result list and output hosted in any
// container, their host view and command target passed to the tool's inner view. The
// editors are in editorcontrol.cpp.
#include "controlbase.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolview.h"
#include "kf/model/dockableview.h"
#include "kf/model/resources.h"
#include "viewprocedure.h"

namespace kf::model {
namespace {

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
template <int Kind> class DockableView final : public HostingControl<Kind> {
    using HostingControl<Kind>::site_;

public:
    using HostingControl<Kind>::Close;
    explicit DockableView(IUnknown* outer)
        : HostingControl<Kind>(outer),
          life_(DockableKindOf(Kind), [] { return FrameworkService().get(); }) {}
    ~DockableView() override { site_.Deactivate(); }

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

    // The control's window: the browser's commands reach the service.
    LRESULT ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_COMMAND:
            Guarded([&] { return life_.Command(LOWORD(wParam)); });
            return 0;
        default:
            return this->OtherControlMessage(window, message, wParam, lParam);
        }
    }

    // The hosted tool window's messages, routed by the pane's table.
    LRESULT HostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          WNDPROC previous) override {
        return ui::RouteDockableMessage(DockableKindOf(Kind), site_.Window(), window, message,
                                        wParam, lParam, previous);
    }

private:
    // The creation steps: in place in the container, the tool's object hosted, its window
    // hooked; then the browser reopens the remembered models.
    HRESULT InPlaceActivate() override {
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

    DockableViewLife life_;
};

} // namespace

template <int Kind> HRESULT CreateControl(IUnknown* o, REFIID i, void** p) {
    if constexpr (Kind == kOomView || Kind == kPdmView)
        return CreateEditorControl<Kind>(o, i, p);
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
