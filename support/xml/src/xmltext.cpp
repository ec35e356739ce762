/*
 * Parses a UTF-16 text with Xerces-C's DOM parser and hands the document element to a callback.
 * ParseXmlText writes the text as little-endian bytes behind a declaration naming that encoding,
 * then parses them with a TextParser that throws on any document type, has namespaces, validation,
 * schemas and external loading off and a security manager set, and whose errors CountErrors
 * tallies. Each counted error, missing document or caught exception maps onto one XmlTextResult;
 * the callback runs only after a parse without errors.
 */
#include "kf/support/xmltext.h"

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

namespace kf::support {
namespace {

namespace xml = xercesc;

// The text is UTF-16 without a declaration; the parser reads it from memory with one in
// front, so that the bytes are taken as what they are.
constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";

// Thrown from the parser's callback when the text declares a document type: nothing of a
// DTD (entity declarations, external subsets) is read.
struct DoctypeRefused {};

class TextParser final : public xml::XercesDOMParser {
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

std::u16string_view XmlAttribute(const xml::DOMElement& element, std::u16string_view name) {
    // getAttribute needs a null-terminated name, hence the copy; the returned view points into the
    // DOM, which the parser destroys when ParseXmlText returns, so it must not outlive the visit
    // callback.
    const XMLCh* value = element.getAttribute(std::u16string(name).c_str());
    return value ? std::u16string_view(value) : std::u16string_view();
}

XmlTextResult ParseXmlText(std::u16string_view text, const char* systemId,
                           const std::function<void(const xml::DOMElement&)>& visit) {
    try {
        std::vector<XMLByte> bytes;
        bytes.reserve((kDeclaration.size() + text.size()) * 2);
        for (const std::u16string_view part : {kDeclaration, text})
            for (const char16_t c : part) {
                // Low byte first, matching the UTF-16LE declaration: u'<' (0x003C) becomes 0x3C,
                // 0x00.
                bytes.push_back(static_cast<XMLByte>(c & 0xFF));
                bytes.push_back(static_cast<XMLByte>(c >> 8));
            }

        TextParser parser;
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
        xml::MemBufInputSource source(bytes.data(), bytes.size(), systemId);
        parser.parse(source);
        const xml::DOMDocument* document = parser.getDocument();
        // Both tallies are checked: CountErrors sees what reaches the handler, getErrorCount what
        // the parser counted itself.
        if (errors.count != 0 || parser.getErrorCount() != 0 || !document ||
            !document->getDocumentElement())
            return XmlTextResult::Malformed;
        visit(*document->getDocumentElement());
        return XmlTextResult::Parsed;
    } catch (const DoctypeRefused&) {
        return XmlTextResult::DocumentType;
    } catch (const xml::XMLException&) {
    } catch (const xml::SAXException&) {
    } catch (const xml::DOMException&) {
    } catch (const xml::OutOfMemoryException&) {
        return XmlTextResult::OutOfMemory;
    } catch (const std::bad_alloc&) {
        return XmlTextResult::OutOfMemory;
    }
    return XmlTextResult::Malformed;
}

} // namespace kf::support
