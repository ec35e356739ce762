// Names a script object may take: 1 to 40 characters, a letter first, then letters, digits
// and "#", "$", "%", "-", "_". Letters are Unicode letters by a table of our own, so the
// answer is the same on every platform and in every locale.
#pragma once

#include <string>
#include <string_view>

namespace kf::support {

inline constexpr std::size_t kMaxNameLength = 40;

// Whether the UTF-16 code unit is a letter (a lone surrogate is not).
bool IsLetter(char16_t c);
bool IsDigit(char16_t c);

bool IsLegalName(std::u16string_view name);

// The code a name gives a model object (model, package, class, an application's appname):
// letters and digits, and the characters "#$%&,:;?[\\]^{}@", stay; every other character,
// "-" included although names may hold it, becomes "_". The length stays the same.
std::u16string DeriveCode(std::u16string_view name);

} // namespace kf::support
