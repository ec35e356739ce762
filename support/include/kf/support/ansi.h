// Texts written for programs that read the system's ANSI code page: the code page of the
// system on Windows, Windows-1252 elsewhere, so that one expected file serves both. A
// character the code page lacks becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace kf::support {

std::string ToAnsi(std::u16string_view text);

// Bytes of that code page as UTF-16 (a byte the code page leaves undefined keeps its value).
std::u16string FromAnsi(std::string_view bytes);

} // namespace kf::support
