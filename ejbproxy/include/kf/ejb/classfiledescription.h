#pragma once
// The classic description text of a class read from its class file: what javap shows
// with "-s -public", after the rewriting the javap path applies, through the same writer.

#include <optional>
#include <string>
#include <string_view>

#include "kf/ejb/classfile.h"

namespace kf::ejb {

// The text, with `lineEnd` after each line (javap's line end on the host). nullopt when
// the class holds something javap's text would show in a way the rewriting leaves alone
// (a module, a name that is no plain Java name, text beyond ASCII, a malformed signature
// or descriptor): such a class is left to javap, so both paths give the same text.
std::optional<std::string> DescribeClassFile(const ClassFile& file, std::string_view lineEnd);

} // namespace kf::ejb
