#include "kf/model/toolxml.h"

#include "kf/support/xmltext.h"

namespace kf::model {

// The name the parser gives the tool's texts in its messages.
constexpr const char* kSystemId = "DRPlugin";

std::u16string_view ToolXmlAttribute(const xercesc::DOMElement& element, std::u16string_view name) {
    return support::XmlAttribute(element, name);
}

bool ParseToolXml(std::u16string_view text,
                  const std::function<void(const xercesc::DOMElement&)>& visit) {
    return support::ParseXmlText(text, kSystemId, visit) == support::XmlTextResult::Parsed;
}

} // namespace kf::model
