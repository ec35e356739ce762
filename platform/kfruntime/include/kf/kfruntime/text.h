// Small text helpers: case folding of script names and narrow <-> UTF-16 for messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kf::rt {

// Script names are case-insensitive and ASCII; only A-Z are folded.
std::u16string Lower(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// UTF-8 for messages and files; malformed input is replaced, never rejected.
std::string Narrow(std::u16string_view text);
std::u16string Widen(std::string_view text);

// The first byte of a script that is no text: one that is no UTF-8, or a NUL. Line and
// column count from 1, the column in characters.
struct BadByte {
    int line = 0;
    int column = 0;
    unsigned char byte = 0;
};
std::optional<BadByte> FindBadByte(std::string_view bytes);

// "0xFF" for a byte, "\0" for NUL (which would end a message where it stands).
std::string ShowByte(unsigned char byte);

} // namespace kf::rt
