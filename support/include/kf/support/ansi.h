// Texts written for programs that read the system's ANSI code page: the code page of the
// system on Windows, Windows-1252 elsewhere, so that one expected file serves both. A
// character the code page lacks becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace kf::support {

std::string ToAnsi(std::u16string_view text);

} // namespace kf::support
