// The words of a line in the line-based text formats (fixtures, scenarios): separated by
// blanks and tabs; a word in double quotes may hold blanks and the escapes of quoting.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kf::support {

// Throws std::invalid_argument for a malformed quoted word (see Unquote).
std::vector<std::string> SplitWords(std::string_view line);

// The same words as UTF-16; throws std::invalid_argument("text is not UTF-8") when a word is
// not UTF-8.
std::vector<std::u16string> SplitWordsUtf16(std::string_view line);

} // namespace kf::support
