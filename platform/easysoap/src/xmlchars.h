// Character, reference, name and declaration checks of XML 1.0 with namespaces, as both
// in-memory readers apply them: what they accept, Xerces-C accepts too and reads the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kf::easysoap::detail {

inline constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNs = "http://www.w3.org/2000/xmlns/";

bool IsXmlChar(std::uint32_t c);

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One UTF-8 sequence at s[i] (a lead byte of 0x80 or more); false for anything that is not
// UTF-8 (overlong forms and surrogates included) or not an XML character. i is left on its
// last byte.
bool SkipUtf8(std::string_view s, std::size_t& i);

// Where the first byte of s that does not begin a UTF-8 sequence is: its line and column
// (counted in characters from 1, as a reader shows them; a line ends at a line feed, a carriage
// return or both) and the byte; nothing when s is UTF-8 throughout.
struct BytePlace {
    std::size_t line = 1, column = 1;
    unsigned char byte = 0;
};
std::optional<BytePlace> FindNonUtf8(std::string_view s);

// A reference at s[i] ('&'): one of the five predefined entities or a character reference to
// an XML character; i is left on its ';'. value, when given, receives the character.
bool SkipReference(std::string_view s, std::size_t& i, std::uint32_t* value = nullptr);

// c in UTF-8 at the end of out.
void AppendUtf8(std::string& out, std::uint32_t c);

// The XML declaration, when there is one, as these readers accept it: version 1.0, UTF-8 or no
// encoding named. pos moves past it.
bool SkipDeclaration(std::string_view s, std::size_t& pos);

// Names of ASCII letters, digits, '_', '-' and '.'; names outside ASCII are left to Xerces-C.
inline bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsNcName(std::string_view name);

// prefix:local or local, both NCNames.
bool SplitName(std::string_view name, std::string_view& prefix, std::string_view& local);

// What an attribute of a start tag is: an ordinary attribute, a namespace declaration (prefix
// set, empty for the default namespace), or a declaration these readers refuse (a bad prefix,
// an undeclared prefix, a reserved namespace name).
enum class Declaration { None, Namespace, Refused };
Declaration ReadDeclaration(std::string_view name, std::string_view value,
                            std::string_view& prefix);

} // namespace kf::easysoap::detail
