#include "callbackfactory.h"

#include "classes.h"
#include "comptr.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"

namespace kf::model {

// Each object is created asking for its own interface, as the tool knows it, and handed to
// the service as its dispatch interface (the tool gets that same interface back).
Status ComCallbackFactory::Create(Callback kind, ObjectRef& object) {
    object.reset();
    ComPtr<IUnknown> created;
    HRESULT hr = E_INVALIDARG;
    switch (kind) {
    case Callback::WorkspaceEventSink:
        hr = CreateWorkspaceEventSinkFor(service_, IID_IDRWorkspaceEventSink, created.PutVoid());
        break;
    case Callback::LayoutManager:
        hr = CreateLayoutManager(nullptr, IID_IDRLayoutManager, created.PutVoid());
        break;
    case Callback::ShellCallBack:
        hr = CreateShellCallBackFor(service_, IID__IShellCallBack, created.PutVoid());
        break;
    case Callback::ShellStatusBar:
        hr = CreateShellStatusBarFor(service_, IID__IShellStatusBar, created.PutVoid());
        break;
    }
    if (FAILED(hr))
        return hr;
    ComPtr<IDispatch> dispatch;
    hr = created.As(IID_IDispatch, dispatch);
    if (FAILED(hr))
        return hr;
    object = automation::FromDispatch(dispatch.Get());
    return object ? S_OK : E_FAIL;
}

} // namespace kf::model
