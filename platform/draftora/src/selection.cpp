#include "kf/draftora/selection.h"

#include <new>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

namespace kf::draftora {
namespace {

namespace xml = xercesc;

// The text is UTF-16 without a declaration; the parser reads it from memory with one in
// front, so that the bytes are taken as what they are.
constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";

// Thrown from the parser's callback when the text declares a document type: nothing of a
// DTD (entity declarations, external subsets) is read.
struct DoctypeRefused {};

class SelectionParser final : public xml::XercesDOMParser {
public:
    void doctypeDecl(const xml::DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override {
        throw DoctypeRefused{};
    }
};

class CountErrors final : public xml::ErrorHandler {
public:
    void warning(const xml::SAXParseException&) override {}
    void error(const xml::SAXParseException&) override { ++count; }
    void fatalError(const xml::SAXParseException&) override { ++count; }
    void resetErrors() override { count = 0; }
    int count = 0;
};

// The parser's library is set up for the length of one read; its count of users keeps a
// client in the same process that uses it too unharmed.
struct XercesInUse {
    XercesInUse() { xml::XMLPlatformUtils::Initialize(); }
    ~XercesInUse() { xml::XMLPlatformUtils::Terminate(); }
    XercesInUse(const XercesInUse&) = delete;
    XercesInUse& operator=(const XercesInUse&) = delete;
};

std::u16string_view Name(const xml::DOMNode& node) {
    return std::u16string_view(node.getNodeName());
}

// An attribute's value; nothing when the element lacks it.
std::optional<std::u16string> Attribute(const xml::DOMElement& element, std::u16string_view name) {
    const xml::DOMAttr* a = element.getAttributeNode(std::u16string(name).c_str());
    if (!a)
        return std::nullopt;
    return std::u16string(a->getValue());
}

bool Blank(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

// The element children of `parent`, or nothing when it holds other than elements and
// blanks (text, CDATA, processing instructions).
std::optional<std::vector<const xml::DOMElement*>> Elements(const xml::DOMNode& parent) {
    std::vector<const xml::DOMElement*> out;
    for (const xml::DOMNode* n = parent.getFirstChild(); n; n = n->getNextSibling()) {
        switch (n->getNodeType()) {
        case xml::DOMNode::ELEMENT_NODE:
            out.push_back(static_cast<const xml::DOMElement*>(n));
            break;
        case xml::DOMNode::TEXT_NODE:
            if (!Blank(std::u16string_view(n->getNodeValue())))
                return std::nullopt;
            break;
        case xml::DOMNode::COMMENT_NODE:
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<Selection> FromDocument(const xml::DOMElement& root, std::string& why) {
    if (Name(root) != u"KFTarget") {
        why = "the root element is not KFTarget";
        return std::nullopt;
    }
    Selection s;
    auto path = Attribute(root, u"path");
    if (!path) {
        why = "KFTarget has no path";
        return std::nullopt;
    }
    s.target = *path;
    auto packages = Elements(root);
    if (!packages) {
        why = "KFTarget holds text";
        return std::nullopt;
    }
    s.all = packages->empty();
    for (const auto* p : *packages) {
        auto name = Attribute(*p, u"name");
        if (Name(*p) != u"DRPackage" || !name) {
            why = "KFTarget holds other than DRPackage elements with a name";
            return std::nullopt;
        }
        Selection::Package package{*name, {}};
        auto objects = Elements(*p);
        if (!objects) {
            why = "DRPackage holds text";
            return std::nullopt;
        }
        for (const auto* o : *objects) {
            auto code = Attribute(*o, u"name");
            auto inner = Elements(*o);
            if (Name(*o) != u"DRObject" || !code || !inner || !inner->empty()) {
                why = "DRPackage holds other than empty DRObject elements with a name";
                return std::nullopt;
            }
            package.classes.push_back(*code);
        }
        s.packages.push_back(std::move(package));
    }
    return s;
}

} // namespace

std::optional<Selection> ReadSelection(std::u16string_view text, std::string& why) {
    std::vector<XMLByte> bytes;
    bytes.reserve((kDeclaration.size() + text.size()) * 2);
    for (const std::u16string_view part : {kDeclaration, text})
        for (const char16_t c : part) {
            bytes.push_back(static_cast<XMLByte>(c & 0xFF));
            bytes.push_back(static_cast<XMLByte>(c >> 8));
        }
    try {
        XercesInUse xerces;
        std::optional<Selection> result;
        {
            SelectionParser parser;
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
            try {
                xml::MemBufInputSource source(bytes.data(), bytes.size(), "selection");
                parser.parse(source);
                const xml::DOMDocument* document = parser.getDocument();
                if (errors.count != 0 || parser.getErrorCount() != 0 || !document ||
                    !document->getDocumentElement())
                    why = "not well-formed XML";
                else
                    result = FromDocument(*document->getDocumentElement(), why);
            } catch (const DoctypeRefused&) {
                why = "a document type is not accepted";
            } catch (const xml::XMLException&) {
                why = "not well-formed XML";
            } catch (const xml::SAXException&) {
                why = "not well-formed XML";
            } catch (const xml::DOMException&) {
                why = "not well-formed XML";
            }
        }
        return result;
    } catch (const xml::XMLException&) {
        why = "the XML parser cannot start";
    } catch (const xml::OutOfMemoryException&) {
        why = "out of memory";
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    return std::nullopt;
}

} // namespace kf::draftora
