// The callback classes the modelling tool calls. The workspace event sink that the plug-in
// service hands the tool forwards a closed model to the service, the status bar its text,
// the shell callback a view to open; the other behaviour comes with the views and the event sinks,
// and until then answers E_NOTIMPL.
#include "callbackfactory.h"
#include "classes.h"
#include "comedge.h"
#include "comobject.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"
#include "viewobject.h"

namespace kf::model {
namespace {

// The tool asks the IDE to open one of its views. The interface pointer travels in the open
// location as a number, so it is the dispatch pointer the tool passed, all its bits. Made by
// the class factory it has no service and opens nothing.
class ShellCallBack final : public ComObject<_IShellCallBack> {
public:
    using ComObject::ComObject;
    STDMETHODIMP OnViewOpen(IDispatch* view) override {
        return Guarded([&]() -> HRESULT {
            auto service = service_.lock();
            if (!service)
                return E_UNEXPECTED;
            // The kind is the interface the object answers, which only QueryInterface tells.
            const ObjectRef object = automation::FromDispatch(view);
            return service->OnViewOpen(object, AnsweredViewInterface(view),
                                       reinterpret_cast<std::uintptr_t>(view));
        });
    }

    std::weak_ptr<Service> service_;
};

// The tool writes its status through this object into the host's status bar; the panes
// themselves are the host's, so only the text is taken. Made by the class factory it has no
// service and writes nowhere.
class ShellStatusBar final : public ComObject<_IShellStatusBar> {
public:
    using ComObject::ComObject;
    STDMETHODIMP InsertPane(INT, INT, StatusBarPaneStyles) override { return E_NOTIMPL; }
    STDMETHODIMP DeletePane(INT) override { return E_NOTIMPL; }
    STDMETHODIMP GetPaneCount(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetPaneText(INT, BSTR text, VARIANT_BOOL) override {
        return Guarded([&]() -> HRESULT {
            auto service = service_.lock();
            if (!service)
                return E_UNEXPECTED;
            return service->SetStatusText(TextOf(text));
        });
    }
    STDMETHODIMP SetPaneStyle(INT, StatusBarPaneStyles) override { return E_NOTIMPL; }

    std::weak_ptr<Service> service_;
};

// A new object of class T with its service set, asked for `iid`.
template <class T, class Interface>
HRESULT CreateWithService(std::weak_ptr<Service> service, REFIID own, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Interface* object = nullptr;
    HRESULT hr = CreateObject<T>(nullptr, own, reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        return hr;
    static_cast<T*>(object)->service_ = std::move(service);
    hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

class ShellProgressBar final : public ComObject<_IShellProgressBar> {
public:
    using ComObject::ComObject;
    STDMETHODIMP StartProgress(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EndProgress() override { return E_NOTIMPL; }
    STDMETHODIMP Canceled() override { return E_NOTIMPL; }
    STDMETHODIMP SetPos(INT) override { return E_NOTIMPL; }
    STDMETHODIMP SetText(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetText2(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatus(INT, INT, INT, BSTR*, BSTR*, ULONG, ULONG) override { return E_NOTIMPL; }
};

// Made by the class factory it has no service: nothing handles its events.
class WorkspaceEventSink final : public ComObject<IDRWorkspaceEventSink> {
public:
    using ComObject::ComObject;
    STDMETHODIMP OnOpenModel(IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP OnCloseModel(IDispatch* model) override {
        return Guarded([&]() -> HRESULT {
            auto service = service_.lock();
            if (!service)
                return E_UNEXPECTED;
            return service->OnCloseModel(automation::FromDispatch(model));
        });
    }

    std::weak_ptr<Service> service_;
};

class LayoutManager final : public ComObject<IDRLayoutManager> {
public:
    using ComObject::ComObject;
    STDMETHODIMP RefreshLayout() override { return E_NOTIMPL; }
    STDMETHODIMP RefreshCommandState(BSTR) override { return E_NOTIMPL; }
};

class AddInMenuProvider final : public ComObject<IDRAddInMenuProvider> {
public:
    using ComObject::ComObject;
    STDMETHODIMP ProvideMenuItems(BSTR, IDispatch*, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP IsCommandSupported(BSTR, IDispatch*, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP DoCommand(BSTR, IDispatch*, BSTR) override { return E_NOTIMPL; }
};

class ModelCodeSyncManager final : public ComObject<IDRModelCodeSyncManager> {
public:
    using ComObject::ComObject;
    STDMETHODIMP RefreshCode(IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP RefreshFilename(IDispatch*, BSTR) override { return E_NOTIMPL; }
};

class ObjectEventHandler final : public ComObject<IDRObjectEventHandler> {
public:
    using ComObject::ComObject;
    STDMETHODIMP HandleEvent(IDispatch*, EventHandlerKind, VARIANT*) override { return E_NOTIMPL; }
};

class AttributeEventSink final : public ComObject<IDRAttributeEventSink> {
public:
    using ComObject::ComObject;
    STDMETHODIMP OnAttributeChange(IDispatch*, LONG) override { return E_NOTIMPL; }
};

class CollectionEventSink final : public ComObject<IDRCollectionEventSink> {
public:
    using ComObject::ComObject;
    STDMETHODIMP OnCollectionInsert(IDispatch*, LONG, IDispatch*, LONG) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP OnCollectionRemove(IDispatch*, LONG, IDispatch*) override { return E_NOTIMPL; }
};

} // namespace

HRESULT CreateShellCallBack(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ShellCallBack>(o, i, p);
}
HRESULT CreateShellStatusBar(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ShellStatusBar>(o, i, p);
}
HRESULT CreateShellProgressBar(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ShellProgressBar>(o, i, p);
}
HRESULT CreateWorkspaceEventSink(IUnknown* o, REFIID i, void** p) {
    return CreateObject<WorkspaceEventSink>(o, i, p);
}
HRESULT CreateWorkspaceEventSinkFor(std::weak_ptr<Service> service, REFIID iid, void** out) {
    return CreateWithService<WorkspaceEventSink, IDRWorkspaceEventSink>(
        std::move(service), IID_IDRWorkspaceEventSink, iid, out);
}
HRESULT CreateShellCallBackFor(std::weak_ptr<Service> service, REFIID iid, void** out) {
    return CreateWithService<ShellCallBack, _IShellCallBack>(std::move(service),
                                                             IID__IShellCallBack, iid, out);
}
HRESULT CreateShellStatusBarFor(std::weak_ptr<Service> service, REFIID iid, void** out) {
    return CreateWithService<ShellStatusBar, _IShellStatusBar>(std::move(service),
                                                               IID__IShellStatusBar, iid, out);
}
HRESULT CreateLayoutManager(IUnknown* o, REFIID i, void** p) {
    return CreateObject<LayoutManager>(o, i, p);
}
HRESULT CreateAddInMenuProvider(IUnknown* o, REFIID i, void** p) {
    return CreateObject<AddInMenuProvider>(o, i, p);
}
HRESULT CreateModelCodeSyncManager(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ModelCodeSyncManager>(o, i, p);
}
HRESULT CreateObjectEventHandler(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ObjectEventHandler>(o, i, p);
}
HRESULT CreateAttributeEventSink(IUnknown* o, REFIID i, void** p) {
    return CreateObject<AttributeEventSink>(o, i, p);
}
HRESULT CreateCollectionEventSink(IUnknown* o, REFIID i, void** p) {
    return CreateObject<CollectionEventSink>(o, i, p);
}

} // namespace kf::model
