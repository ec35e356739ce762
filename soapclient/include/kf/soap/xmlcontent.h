// What may cross between script values and XML text: characters XML 1.0 cannot carry are
// refused before a request is sent, and a compound answer is not read as a simple value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/soapparameter.h"

namespace kf::soap {

// Raised for a string that XML 1.0 cannot carry; the request builder adds the parameter's
// name to the message.
class NonXmlCharacter : public easysoap::SOAPException {
public:
    using SOAPException::SOAPException;
};

// The first code unit or code point of text outside XML 1.0's characters: controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, and surrogates without a partner.
std::optional<char32_t> FindNonXmlCharacter(std::u16string_view text);
// NonXmlCharacter when the text holds such a character.
void RefuseNonXmlCharacters(std::u16string_view text);

// SOAPException naming the expected type and what came instead when an element meant to
// hold a simple value is a structure or an array.
void RequireSimpleValue(const easysoap::SOAPParameter& element, std::u16string_view expectedType);

} // namespace kf::soap
