// Quoted texts of the small line-based formats: between double quotes, with the backslash
// escapes \\ \" \r \n \t.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kf::support {

// The text in quotes, its backslashes, quotes, CR, LF and tabs escaped; every other byte as
// it is.
std::string Quote(std::string_view text);

// The same for a UTF-16 text, written as UTF-8.
std::string Quote(std::u16string_view text);

// Reads the quoted text that starts at text[at] and leaves `at` just past its closing quote.
// Throws std::invalid_argument with "expected a quoted text", "unterminated quoted text" (also
// for a backslash at the very end) or "unknown escape \x".
std::string Unquote(std::string_view text, std::size_t& at);

} // namespace kf::support
