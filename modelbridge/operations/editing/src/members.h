// Members the editing operations create on a class.
#pragma once

#include <string_view>

#include "kf/automation/automation.h"

namespace kf::model::editing::detail {

// An attribute with Name and Code `name`, its data type, stereotype "property" and initial
// value; nothing when the class makes none.
void AddAttribute(const automation::ObjectRef& cls, std::u16string_view name,
                  std::u16string_view type, std::u16string_view initial);

} // namespace kf::model::editing::detail
