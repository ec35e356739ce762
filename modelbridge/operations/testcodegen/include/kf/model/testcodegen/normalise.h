// How two source files are compared: both are reduced to a form that ignores line breaks,
// indentation and the blanks around "=", "(", ")" and ",", then compared ignoring letter case.
// A blank before "{" or after "}" is kept, and tabs are not blanks.
#pragma once

#include <string>
#include <string_view>

namespace kf::model::testcodegen {

// The file's bytes reduced: split at CR into lines; in a line every blank right after "=",
// "(", ")", "," or "{" is dropped, and one blank right before "=", "(", ")", "," or "}";
// then blanks and LF at both ends are trimmed; empty lines are left out and the rest joined
// without separator.
std::string NormaliseSource(std::string_view bytes);

// Whether the two files' reduced forms are equal ignoring the case of ASCII letters.
bool SameSource(std::string_view left, std::string_view right);

} // namespace kf::model::testcodegen
