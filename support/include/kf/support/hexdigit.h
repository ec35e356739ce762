// The value of one hexadecimal digit, for the hex codec, URL unescaping and location strings.
#pragma once

namespace kf::support {

// 0 to 15; -1 for anything that is not a hex digit. Takes narrow and UTF-16 characters alike.
constexpr int HexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

} // namespace kf::support
