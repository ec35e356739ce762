// Integers stored least significant byte first, as in UTF-16LE text and Windows file formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kf::support {

// The 16-bit value at bytes[at], bytes[at + 1]; the caller checks that both are there.
std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at);

// The code units of UTF-16LE bytes, unchecked; an odd last byte is left out.
std::u16string Utf16LeUnits(std::span<const std::uint8_t> bytes);

} // namespace kf::support
