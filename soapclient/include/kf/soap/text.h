// Small UTF-16 text helpers shared by the extension's files.
#pragma once

#include <string>
#include <string_view>

namespace kf::soap {

// ASCII letters only: names of classes, fields and keys are ASCII, and the result must
// not depend on the process locale.
std::u16string Lower(std::u16string_view text);
bool IsBlank(std::u16string_view text);
bool IsSpace(char16_t c);
std::u16string FromAscii(std::string_view text);
// UTF-8 for the SOAP library; UTF-16 back, with U+FFFD for malformed input.
std::string ToUtf8(std::u16string_view text);
// The same into `out`, which keeps its storage: for texts written on every call.
void AssignUtf8(std::string& out, std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// UTF-16 of a received text into `out` (its room reused); false for malformed UTF-8. Plain
// ASCII, as the texts of a large answer mostly are, is widened without decoding.
bool AssignUtf16(std::u16string& out, std::string_view text);

} // namespace kf::soap
