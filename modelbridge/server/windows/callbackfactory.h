// The plug-in's own objects that the modelling tool is handed at start, as COM classes of
// this server driven through their dispatch interfaces.
#pragma once

#include <windows.h>

#include <memory>

#include "kf/model/service.h"

namespace kf::model {

class ComCallbackFactory final : public CallbackFactory {
public:
    // The service that the workspace event sinks and status bars made from now on forward to
    // while it lives.
    void SetService(std::weak_ptr<Service> service) { service_ = std::move(service); }

    Status Create(Callback kind, ObjectRef& object) override;

private:
    std::weak_ptr<Service> service_;
};

// A workspace event sink that forwards the tool's events to `service` (callbacks.cpp).
HRESULT CreateWorkspaceEventSinkFor(std::weak_ptr<Service> service, REFIID iid, void** out);
// A shell callback that asks `service` to open the tool's views (callbacks.cpp).
HRESULT CreateShellCallBackFor(std::weak_ptr<Service> service, REFIID iid, void** out);
// A status bar callback that writes the tool's text through `service` (callbacks.cpp).
HRESULT CreateShellStatusBarFor(std::weak_ptr<Service> service, REFIID iid, void** out);

} // namespace kf::model
