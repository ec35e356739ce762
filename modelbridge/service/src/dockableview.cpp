/*
 * Maps each dockable kind to its fixed view description and follows one dockable view through
 * activation, commands and close. Activation and close each take effect once, and only the Browser
 * kind reaches the service on them: it reopens the workspace models on first activation and
 * remembers them on close. The service is looked up through the stored callable on every call, and
 * only an active one is used, except by Command. The destructor calls Closed, so a view dropped
 * without a close still remembers its models.
 */
#include "kf/model/dockableview.h"

#include "edge.h"
#include "kf/automation/toolcontract.h"

namespace kf::model {

using automation::kFail;
using automation::kFalse;
using automation::kOk;

// Any kind other than Browser and ResultList, including an out-of-range value, falls through to
// the output view's description.
const DockableViewInfo& DockableViewOf(DockableKind kind) {
    static const DockableViewInfo browser{2100, 40002, 40003, u"BrowserView"};
    static const DockableViewInfo resultList{2102, 40004, 40005, u"ResultListView"};
    static const DockableViewInfo output{2101, 40006, 40007, u"OutputView"};
    switch (kind) {
    case DockableKind::Browser:
        return browser;
    case DockableKind::ResultList:
        return resultList;
    case DockableKind::Output:
        break;
    }
    return output;
}

DockableViewLife::DockableViewLife(DockableKind kind, ServiceLookup service)
    : kind_(kind), service_(std::move(service)) {}

// Closed's own flag makes this a no-op after an explicit close.
DockableViewLife::~DockableViewLife() {
    Closed();
}

// An empty lookup, a null answer or an inactive service all count as no service.
Service* DockableViewLife::ConnectedService() const {
    Service* service = service_ ? service_() : nullptr;
    return service && service->Active() ? service : nullptr;
}

Status DockableViewLife::Activated() {
    // Activation after a close does nothing, so models are never reopened for a closed view.
    if (activated_ || closed_)
        return kOk;
    activated_ = true;
    if (kind_ != DockableKind::Browser)
        return kOk;
    Service* service = ConnectedService();
    return service ? service->ReopenWorkspaceModels() : kOk;
}

Status DockableViewLife::HostedObject(ObjectRef& object) {
    object.reset();
    Service* service = ConnectedService();
    if (!service)
        return kFail;
    // An automation error is shown by AtEdge and answers kFail; a null property value also answers
    // kFail.
    const Status status = AtEdge(*service, [&] {
        object = automation::Get(service->Application(), DockableViewOf(kind_).toolView).AsObject();
        return kOk;
    });
    if (automation::Failed(status))
        return status;
    return object ? kOk : kFail;
}

Status DockableViewLife::Command(std::int32_t command) {
    // kFalse leaves other kinds and commands for whoever else handles them.
    if (kind_ != DockableKind::Browser ||
        (command != kNewModelCommand && command != kCheckModelCommand))
        return kFalse;
    // Unlike the other calls, this one does not require the service to be active.
    Service* service = service_ ? service_() : nullptr;
    if (!service)
        return kFail;
    return command == kNewModelCommand ? service->NewModel(automation::kModelClass)
                                       : service->CheckModel();
}

Status DockableViewLife::Closed() {
    if (closed_)
        return kOk;
    closed_ = true;
    if (kind_ != DockableKind::Browser)
        return kOk;
    Service* service = ConnectedService();
    return service ? service->RememberWorkspaceModels() : kOk;
}

} // namespace kf::model
