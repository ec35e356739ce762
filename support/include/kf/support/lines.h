// The lines of a text file: split at LF, a CR before the LF dropped.
#pragma once

#include <string_view>
#include <vector>

namespace kf::support {

// A final line without LF counts; the empty text after a final LF does not.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace kf::support
