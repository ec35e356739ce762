// Names a script object may take: 1 to 40 characters, a letter first, then letters, digits
// and "#", "$", "%", "-", "_". Letters are Unicode letters by a table of our own, so the
// answer is the same on every platform and in every locale.
#pragma once

#include <string_view>

namespace kf::support {

inline constexpr std::size_t kMaxNameLength = 40;

// Whether the UTF-16 code unit is a letter (a lone surrogate is not).
bool IsLetter(char16_t c);
bool IsDigit(char16_t c);

bool IsLegalName(std::u16string_view name);

} // namespace kf::support
