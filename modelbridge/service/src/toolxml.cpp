#include "kf/model/toolxml.h"

#include <new>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

namespace kf::model {
namespace {

namespace xml = xercesc;

// The text is UTF-16 without a declaration; the parser reads it from memory with one in front.
constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";
constexpr const char* kSystemId = "DRPlugin";

// Thrown from the parser's callback when the text declares a document type: nothing of a
// DTD (entities, external subsets) is read.
struct DoctypeRefused {};

class MenuParser final : public xml::XercesDOMParser {
public:
    void doctypeDecl(const xml::DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override {
        throw DoctypeRefused{};
    }
};

// Counts errors instead of throwing them; the parser stops at the first fatal one.
class CountErrors final : public xml::ErrorHandler {
public:
    void warning(const xml::SAXParseException&) override {}
    void error(const xml::SAXParseException&) override { ++count; }
    void fatalError(const xml::SAXParseException&) override { ++count; }
    void resetErrors() override { count = 0; }
    int count = 0;
};

} // namespace

std::u16string_view ToolXmlAttribute(const xml::DOMElement& element, std::u16string_view name) {
    const XMLCh* value = element.getAttribute(std::u16string(name).c_str());
    return value ? std::u16string_view(value) : std::u16string_view();
}

bool ParseToolXml(std::u16string_view text,
                  const std::function<void(const xml::DOMElement&)>& visit) {
    std::vector<XMLByte> bytes;
    bytes.reserve((kDeclaration.size() + text.size()) * 2);
    for (const std::u16string_view part : {kDeclaration, text})
        for (const char16_t c : part) {
            bytes.push_back(static_cast<XMLByte>(c & 0xFF));
            bytes.push_back(static_cast<XMLByte>(c >> 8));
        }

    MenuParser parser;
    CountErrors errors;
    xml::SecurityManager limits;
    parser.setErrorHandler(&errors);
    parser.setSecurityManager(&limits);
    parser.setValidationScheme(xml::XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setCreateEntityReferenceNodes(false);
    parser.setCreateCommentNodes(false);
    try {
        xml::MemBufInputSource source(bytes.data(), bytes.size(), kSystemId);
        parser.parse(source);
        const xml::DOMDocument* document = parser.getDocument();
        if (errors.count != 0 || parser.getErrorCount() != 0 || !document ||
            !document->getDocumentElement())
            return false;
        visit(*document->getDocumentElement());
        return true;
    } catch (const DoctypeRefused&) {
    } catch (const xml::XMLException&) {
    } catch (const xml::SAXException&) {
    } catch (const xml::DOMException&) {
    } catch (const xml::OutOfMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

} // namespace kf::model
