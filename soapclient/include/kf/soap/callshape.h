// An alias text as the calls need it: split, in UTF-8, its parameter list read. An alias text
// alone decides all of it, so one reading serves every proxy object of every class that
// declares the same text, for the life of the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kf/soap/aliascall.h"

namespace kf::soap {

struct CallShape {
    std::string method, ns, action, elementName, elementNs;
    bool hasAction = false;
    AliasSignature signature;
};

// The shape of an alias text, read on its first call in the process. Raises what SplitAlias
// raises for a text without a parameter list (nothing is kept for it).
std::shared_ptr<const CallShape> ShapeOfAlias(std::u16string_view alias);

} // namespace kf::soap
