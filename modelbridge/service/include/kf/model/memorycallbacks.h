// The plug-in's callback objects as plain automation objects, for a tool that runs in the
// same process without COM. The workspace event sink hands a closed model to the service, the
// shell callback a view to open (OnViewOpen) and the status bar's SetPaneText its text; every other
// member the callback classes declare answers "not implemented", and a name they do not declare is
// unknown, as a late-binding caller sees it on Windows.
#pragma once

#include <memory>

#include "kf/model/service.h"

namespace kf::model {

class MemoryCallbacks final : public CallbackFactory {
public:
    MemoryCallbacks();
    // Lets go of the service: objects the tool still holds then answer as if it were gone.
    ~MemoryCallbacks() override;

    // The service the sinks forward to; null detaches them.
    void Attach(Service* service);

    Status Create(Callback kind, ObjectRef& object) override;

    // The shared link between the factory and the objects it made.
    struct Link {
        Service* service = nullptr;
    };

private:
    std::shared_ptr<Link> link_;
};

} // namespace kf::model
