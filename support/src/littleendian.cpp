/*
 * Reads little-endian 16- and 32-bit values from byte spans or byte strings, and turns byte pairs
 * into UTF-16 code units; nothing is bounds-checked, so the caller must keep at+1 (or at+3 for 32
 * bits) inside the bytes.
 */
#include "kf/support/littleendian.h"

namespace kf::support {

std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint16_t ReadLe16(std::string_view bytes, std::size_t at) {
    // Each char goes through uint8_t first, so a byte such as 0xFF counts as 0xFF and not as a
    // negative value.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
    return std::uint32_t{ReadLe16(bytes, at)} | (std::uint32_t{ReadLe16(bytes, at + 2)} << 16);
}

std::u16string Utf16LeUnits(std::span<const std::uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // The test on i + 1 drops an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(ReadLe16(bytes, i));
    return out;
}

} // namespace kf::support
