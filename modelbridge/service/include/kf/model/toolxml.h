// The modelling tool's menu and toolbar descriptions as the plug-in parses them: UTF-16 text
// without a declaration, read from memory with one put in front, no DTD, no namespaces, no
// validation, nothing external. The command map's refresh and the menus built from the tool's
// descriptions share this one parser setup.
#pragma once

#include <functional>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace kf::model {

// Parses `text` and hands its document element to `visit`; false, without calling `visit`,
// when the text does not parse or declares a document type. Failures of the parser inside
// `visit` (DOM exceptions, memory) also give false. Xerces-C must be initialised.
bool ParseToolXml(std::u16string_view text,
                  const std::function<void(const XERCES_CPP_NAMESPACE::DOMElement&)>& visit);

// An attribute of an element; empty when absent.
std::u16string_view ToolXmlAttribute(const XERCES_CPP_NAMESPACE::DOMElement& element,
                                     std::u16string_view name);

} // namespace kf::model
