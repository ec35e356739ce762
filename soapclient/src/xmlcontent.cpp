/*
 * Checks text and parsed elements before they cross the SOAP boundary. FindNonXmlCharacter scans
 * UTF-16 text for a code unit that XML 1.0 cannot carry. RefuseNonXmlCharacters turns the first
 * such unit into a NonXmlCharacter exception that names it in U+ form. RequireSimpleValue throws a
 * SOAPException when an element that should hold a simple value turns out to be an array or a
 * structure.
 */
#include "kf/soap/xmlcontent.h"

#include <cstdio>

#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/text.h"

namespace kf::soap {
namespace {

using easysoap::SOAPParameter;
using easysoap::SOAPQName;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// Returns the first offending code unit, not a whole code point; e.g. for u"a\xD800b" the unpaired
// high surrogate 0xD800 itself is returned.
std::optional<char32_t> FindNonXmlCharacter(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return c;
        if (c == 0xFFFE || c == 0xFFFF || IsLowSurrogate(c))
            return c;
        if (IsHighSurrogate(c)) {
            // A high surrogate passes only when a low surrogate follows it; the i + 1 == size test
            // keeps text[i + 1] in range.
            if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1]))
                return c;
            ++i; // a pair: a character beyond the basic plane
        }
    }
    return std::nullopt;
}

void RefuseNonXmlCharacters(std::u16string_view text) {
    const auto found = FindNonXmlCharacter(text);
    if (!found)
        return;
    char code[16];
    // Units below 0x1000 are padded to four hex digits, so 0x07 prints as U+0007; 16 bytes hold
    // "U+" plus up to eight digits.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*found));
    throw NonXmlCharacter(std::string("holds ") + code +
                          ", a character XML 1.0 cannot carry; nothing was sent");
}

void RequireSimpleValue(const SOAPParameter& element, std::u16string_view expectedType) {
    const SOAPQName* arrayType = element.GetAttribute("arrayType", easysoap::kSoapEncNs);
    const SOAPQName* xsiType = element.GetAttribute("type", easysoap::kXsiNs);
    // An encoded arrayType or an xsi:type whose local name is Array marks an array; otherwise any
    // child element marks a structure.
    const bool array = arrayType || (xsiType && xsiType->name == "Array");
    if (!array && element.GetArray().empty())
        return;
    std::string received = array ? "an array" : "a structure";
    // The parser has resolved the prefixes; the local texts name the type well enough.
    if (arrayType)
        received += " (" + arrayType->name + ")";
    else if (xsiType)
        received += " (" + xsiType->name + ")";
    throw easysoap::SOAPException("Expected " + ToUtf8(expectedType) + " for element '" +
                                  element.GetName().name + "' but received " + received);
}

} // namespace kf::soap
