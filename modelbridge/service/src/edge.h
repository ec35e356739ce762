// The edge of one service operation: an automation error raised inside it ends the
// operation, is shown to the user with the error's text (or 40602's) and answers kFail.
#pragma once

#include <utility>

#include "kf/model/service.h"

namespace kf::model {

template <class Operation> Status AtEdge(Service& service, Operation&& operation) {
    try {
        return std::forward<Operation>(operation)();
    } catch (const automation::AutomationError& error) {
        service.ShowText(error.Description());
        return automation::kFail;
    }
}

} // namespace kf::model
