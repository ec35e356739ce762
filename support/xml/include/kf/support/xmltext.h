// Small XML texts handed over in memory as UTF-16 without a declaration (menu descriptions,
// selection descriptions), read with Xerces-C's DOM parser: no DTD (a document type is
// refused), no namespaces, no validation, nothing external, the parser's security limits on.
// Both the plug-in and the tool's stand-in read such texts; this is their one parser setup.
#pragma once

#include <functional>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace kf::support {

enum class XmlTextResult { Parsed, Malformed, DocumentType, OutOfMemory };

// Parses `text` and hands its document element to `visit`; `systemId` names the text in the
// parser's messages. Anything but Parsed leaves `visit` uncalled; DOM exceptions and memory
// failures inside `visit` end as Malformed and OutOfMemory. Xerces-C must be initialised.
XmlTextResult
ParseXmlText(std::u16string_view text, const char* systemId,
             const std::function<void(const XERCES_CPP_NAMESPACE::DOMElement&)>& visit);

// An attribute of an element; empty when absent.
std::u16string_view XmlAttribute(const XERCES_CPP_NAMESPACE::DOMElement& element,
                                 std::u16string_view name);

} // namespace kf::support
