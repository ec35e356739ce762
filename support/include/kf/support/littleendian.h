// Integers stored least significant byte first, as in UTF-16LE text and Windows file formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kf::support {

// The 16-bit value at bytes[at], bytes[at + 1]; the caller checks that both are there.
std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at);
// The same over bytes held as text (file contents), and the 32-bit value at bytes[at] to
// bytes[at + 3].
std::uint16_t ReadLe16(std::string_view bytes, std::size_t at);
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at);

// The code units of UTF-16LE bytes, unchecked; an odd last byte is left out.
std::u16string Utf16LeUnits(std::span<const std::uint8_t> bytes);

} // namespace kf::support
