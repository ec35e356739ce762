/*
 * Converts raw bytes to and from base64 and uppercase hexadecimal text. Both decoders skip spaces,
 * tabs, CR and LF anywhere in the text and throw SOAPException on any other character outside
 * their alphabet. They check the overall length only after the loop: base64 needs whole groups of
 * four symbols, and hex needs an even number of digits.
 */
#include "kf/easysoap/soapbase64.h"

#include "kf/easysoap/soapexception.h"

#include "kf/support/hexdigit.h"

namespace kf::easysoap {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet's order, so 'A'..'Z' map to 0..25, 'a'..'z' to 26..51 ('a' gives 26), digits
// to 52..61, '+' to 62 and '/' to 63. Every other character, '=' included, gives -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Rounds up to whole groups of four characters, each worth three bytes: 10 characters give 13 / 4
// * 3 = 9. It is only a reserve hint, since whitespace and padding in the text make the output
// smaller.
std::size_t SOAPBase64Base::EstimateSize(std::size_t textLength) {
    return (textLength + 3) / 4 * 3;
}

std::string SOAPBase64Base::Encode(const void* bytes, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full group of three bytes becomes 24 bits, cut into four 6-bit indexes. For example,
    // "Man" = 0x4D616E gives 19, 22, 5, 46, which is "TWFu".
    for (; i + 2 < length; i += 3) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // A tail of one byte gives two symbols and "==" ("M" becomes "TQ=="). A tail of two bytes
    // gives three symbols and one '='.
    if (i < length) {
        std::uint32_t v = p[i] << 16;
        if (i + 1 < length)
            v |= p[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> SOAPBase64Base::Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(EstimateSize(text.size()));
    std::uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    std::size_t symbols = 0;
    // acc keeps fewer than 8 pending bits between symbols. Each symbol adds 6 bits, and a byte is
    // emitted once 8 are available, so bits goes 6, 4, 2, 0 over a group of four.
    for (char c : text) {
        if (IsSpace(c))
            continue;
        // Padding counts as a symbol, so the multiple-of-four check covers it. A data symbol after
        // any '=' is rejected at the next check.
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int v = Base64Value(c);
        if (v < 0 || padding > 0)
            throw SOAPException("Invalid base64 text");
        ++symbols;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            // Masks off the bits just emitted, so only the leftover low bits stay in acc.
            acc &= (1u << bits) - 1;
        }
    }
    // For "TQ==", the two data symbols yield one byte and four unused bits, with symbols = 4 and
    // padding = 2, which passes. Empty or all-whitespace text returns an empty vector.
    if (padding > 2 || symbols % 4 != 0)
        throw SOAPException("Invalid base64 text");
    return out;
}

// Writes two digits per byte, high nibble first: 0xAF becomes "AF".
std::string SOAPHexBase::Encode(const void* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

// high holds the first digit of a pair, or -1 when no digit is pending. Because whitespace is
// skipped even between the two digits, "4 1" decodes to 0x41.
std::vector<std::uint8_t> SOAPHexBase::Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : text) {
        if (IsSpace(c))
            continue;
        const int v = support::HexDigitValue(c);
        if (v < 0)
            throw SOAPException("Invalid hex text");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        throw SOAPException("Invalid hex text: odd number of digits");
    return out;
}

} // namespace kf::easysoap
