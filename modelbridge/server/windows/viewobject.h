// What a view object the tool hands over answers as: its base object interface, its report
// interface, or neither; asked by QueryInterface with the identifiers the tool publishes.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include "kf/model/service.h"

namespace kf::model {

ViewObjectInterface AnsweredViewInterface(IUnknown* object);

} // namespace kf::model
