// The host menu service: the plug-in's menu resources loaded from its module, the items the
// plug-in adds appended to their first pop-up, registered under the IDE's menu ids and handed
// over through the menu set.
#include "comedge.h"
#include "comptr.h"
#include "handlemenuservice.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::Status;

Status ComPluginHost::CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) {
    service.reset();
    ComPtr<IKFPMenuRegistration> registration;
    HRESULT hr = CoCreateInstance(CLSID_KFPMenuService, nullptr, CLSCTX_ALL,
                                  IID_IKFPMenuRegistration, registration.PutVoid());
    if (FAILED(hr))
        return hr;
    service = std::make_unique<ui::HandleMenuService>(registration.Get(), resources_);
    return S_OK;
}

IUnknown* MenuSetOf(automation::HostMenuService* service) {
    auto* ours = dynamic_cast<ui::HandleMenuService*>(service);
    return ours ? ours->MenuSet() : nullptr;
}

} // namespace kf::model
