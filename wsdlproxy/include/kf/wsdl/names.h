// Script names made from XML names: ASCII letters, digits and "_", a letter first, at most
// the name rule's length, never a word of the given kind; so they always pass the name rule.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "kf/support/namerule.h"

namespace kf::wsdl {

inline constexpr std::size_t kMaxName = support::kMaxNameLength;

enum class NameKind { Class, Member, Parameter, Key };

// `prefix` goes in front (class names only); a reserved word or a name that does not begin
// with a letter gets "ws_" in front, other characters become "_", long names are cut.
std::string LegalName(std::u16string_view name, NameKind kind, std::string_view prefix = {});

std::string LowerAscii(std::string_view text);

// Names taken so far in one scope, compared without case; a taken name gets "_1", "_2", ...
class NameScope {
public:
    std::string Take(const std::string& name);
    void Reserve(const std::string& name) { taken_.insert(LowerAscii(name)); }
    bool Has(const std::string& name) const { return taken_.count(LowerAscii(name)) != 0; }

private:
    std::set<std::string> taken_;
};

} // namespace kf::wsdl
