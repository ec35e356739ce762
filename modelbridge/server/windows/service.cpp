// The plug-in service: the IDE's single entry point, as a COM object over the portable
// kf::model::Service. Each method turns its BSTRs and interfaces into the portable call and
// the answer back; the host's services, the tool's plug-out and the plug-in's own callback
// objects come from the COM edges beside it.
#include <memory>

#include "callbackfactory.h"
#include "classes.h"
#include "comedge.h"
#include "comobject.h"
#include "comptr.h"
#include "dialogrunner.h"
#include "hostprovider.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"
#include "kf/model/service.h"

namespace kf::model {
namespace {

// The identity of an automation object made from a COM object: its own IUnknown.
HRESULT PutUnknown(const ObjectRef& object, IUnknown** out) {
    IDispatch* dispatch = automation::ToDispatch(object);
    if (!dispatch)
        return E_FAIL;
    HRESULT hr = dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    dispatch->Release();
    return hr;
}

// A menu set the service filled and handed over, returned to the IDE.
HRESULT PutMenuSet(Status status, automation::HostMenuService* set, IUnknown** out) {
    if (FAILED(status) || !set)
        return status;
    *out = MenuSetOf(set);
    return *out ? status : E_NOINTERFACE;
}

// The IDE makes one plug-in service. The controls ask the framework for it by its service
// id; this tells which portable service is behind the object the framework hands out.
struct LiveService {
    IUnknown* identity = nullptr; // not a reference: cleared when the object goes
    std::weak_ptr<Service> service;
};
LiveService& LiveServiceSlot() {
    static LiveService slot;
    return slot;
}

class PluginService final
    : public ComObject<IKFPDRService, IKFPPluginLifecycle, IKFPPluginSite, IKFPPluginCommands> {
public:
    explicit PluginService(IUnknown* outer)
        : ComObject(outer), host_(ModuleInstance()), dialogs_(ModuleInstance()) {}
    ~PluginService() override {
        if (LiveServiceSlot().identity == outer_)
            LiveServiceSlot() = {};
    }

    HRESULT FinalConstruct() {
        return Guarded([&] {
            service_ = std::make_shared<Service>(host_, callbacks_);
            callbacks_.SetService(service_);
            LiveServiceSlot() = {outer_, service_};
            service_->SetDialogRunner(dialogs_);
            return S_OK;
        });
    }

    // IKFPDRService
    STDMETHODIMP ReverseEngineer(BSTR targetPath) override {
        return Guarded([&] { return service_->ReverseEngineer(TextOf(targetPath)); });
    }
    // The diagram is optional: a null out-pointer only leaves it out.
    STDMETHODIMP OpenDiagram(BSTR modelFile, BSTR libraryPath, IDispatch** diagram) override {
        if (diagram)
            *diagram = nullptr;
        return Guarded([&] {
            ObjectRef opened;
            HRESULT hr = service_->OpenDiagram(TextOf(modelFile), TextOf(libraryPath),
                                               diagram ? &opened : nullptr);
            if (diagram && SUCCEEDED(hr))
                *diagram = automation::ToDispatch(opened);
            return hr;
        });
    }
    STDMETHODIMP FindInDiagram(BSTR modelFile, BSTR libraryPath, BSTR objectName) override {
        return Guarded([&] {
            return service_->FindInDiagram(TextOf(modelFile), TextOf(libraryPath),
                                           TextOf(objectName));
        });
    }
    STDMETHODIMP NewModel(LONG kind) override {
        return Guarded([&] { return service_->NewModel(kind); });
    }
    STDMETHODIMP CodeGeneration() override {
        return Guarded([&] { return service_->CodeGeneration(); });
    }
    STDMETHODIMP CheckModel() override {
        return Guarded([&] { return service_->CheckModel(); });
    }
    STDMETHODIMP KFCheckModel() override {
        return Guarded([&] { return service_->KFCheckModel(); });
    }
    STDMETHODIMP GetPlugout(IUnknown** plugout) override {
        if (!plugout)
            return E_POINTER;
        *plugout = nullptr;
        return Guarded([&] {
            ObjectRef object;
            HRESULT hr = service_->GetPlugout(object);
            return FAILED(hr) ? hr : PutUnknown(object, plugout);
        });
    }

    // Host lifecycle
    STDMETHODIMP Initialize() override {
        return Guarded([&] { return service_->Initialize(); });
    }
    STDMETHODIMP Terminate() override {
        return Guarded([&] { return service_->Terminate(); });
    }

    // Host site: the service keeps the site's reference, released with the service.
    STDMETHODIMP GetSite(IUnknown** site) override {
        if (!site)
            return E_POINTER;
        *site = nullptr;
        return Guarded([&] {
            std::shared_ptr<void> held;
            HRESULT hr = service_->GetSite(held);
            if (FAILED(hr))
                return hr;
            if (!held)
                return E_UNEXPECTED;
            *site = static_cast<IUnknown*>(held.get());
            (*site)->AddRef();
            return hr;
        });
    }
    STDMETHODIMP SetSite(IUnknown* site) override {
        return Guarded([&] {
            std::shared_ptr<void> held;
            if (site) {
                site->AddRef();
                held.reset(site, [](void* p) { static_cast<IUnknown*>(p)->Release(); });
            }
            return service_->SetSite(std::move(held));
        });
    }

    // Host commands
    STDMETHODIMP GetName(BSTR* name) override {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        return Guarded([&] {
            std::u16string text;
            HRESULT hr = service_->GetName(text);
            return FAILED(hr) ? hr : PutText(name, text);
        });
    }
    STDMETHODIMP GetContextMenu(BSTR menuName, IUnknown** menu) override {
        if (!menu)
            return E_POINTER;
        *menu = nullptr;
        return Guarded([&] {
            std::unique_ptr<automation::HostMenuService> set;
            HRESULT hr = service_->GetContextMenu(TextOf(menuName), set);
            return PutMenuSet(hr, set.get(), menu);
        });
    }
    STDMETHODIMP GetToolbars(IUnknown** toolbars) override {
        if (toolbars)
            *toolbars = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMainMenu(IUnknown** menu) override {
        if (!menu)
            return E_POINTER;
        *menu = nullptr;
        return Guarded([&] {
            std::unique_ptr<automation::HostMenuService> set;
            HRESULT hr = service_->GetMainMenu(set);
            return PutMenuSet(hr, set.get(), menu);
        });
    }
    STDMETHODIMP InvokeCommand(LONG commandId, BSTR location, VARIANT) override {
        return Guarded([&] { return service_->InvokeCommand(commandId, TextOf(location)); });
    }
    STDMETHODIMP QueryCommandState(BSTR menuId, LONG commandId, unsigned char* state) override {
        if (!state)
            return E_POINTER;
        *state = 0;
        return Guarded([&] {
            std::uint8_t answer = 0;
            HRESULT hr = service_->QueryCommandState(TextOf(menuId), commandId, answer);
            *state = answer;
            return hr;
        });
    }
    STDMETHODIMP RebuildCommands() override {
        return Guarded([&] { return service_->RebuildCommands(); });
    }
    STDMETHODIMP Notify(LONG kind, BSTR location) override {
        return Guarded([&] { return service_->Notify(kind, TextOf(location)); });
    }

private:
    // The service refers to these; it goes first.
    ComPluginHost host_;
    ComCallbackFactory callbacks_;
    ui::WindowsDialogRunner dialogs_;
    std::shared_ptr<Service> service_;
};

} // namespace

std::shared_ptr<Service> FrameworkService() {
    ComPtr<IUnknown> handedOut;
    if (FAILED(QueryHostService(HostService::Plugin, IID_IUnknown, handedOut.PutVoid())))
        return nullptr;
    const LiveService& live = LiveServiceSlot();
    return handedOut.Get() == live.identity ? live.service.lock() : nullptr;
}

HRESULT CreateService(IUnknown* o, REFIID i, void** p) {
    return CreateObject<PluginService>(o, i, p);
}

} // namespace kf::model
