// The words generated names must avoid: reserved words, built-in types and system classes
// of the script language, and the built-in functions that members must not shadow. Every
// generator and the runtime extensions read the same tables. Names are given in lower case.
#pragma once

#include <string_view>

namespace kf::support {

// The 301 class words: reserved words, built-in types, system classes.
bool IsReservedClassName(std::string_view lowerCaseName);
// The 103 member words: reserved words a call cannot qualify, and built-in functions.
bool IsReservedMemberName(std::string_view lowerCaseName);
// The 128 words a structure field or a parameter is never named: reserved words and the
// names of types.
bool IsReservedFieldName(std::string_view lowerCaseName);

} // namespace kf::support
