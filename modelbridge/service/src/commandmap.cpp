#include "kf/model/commandmap.h"

#include <cstdint>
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

std::u16string_view Attribute(const xml::DOMElement& element, std::u16string_view name) {
    const XMLCh* value = element.getAttribute(std::u16string(name).c_str());
    return value ? std::u16string_view(value) : std::u16string_view();
}

// The decimal number at the start of the text before the first ":"; none without a ":" gives
// 0; false when it does not fit a command number.
bool CommandNumber(std::u16string_view staticId, std::uint16_t& number) {
    number = 0;
    const std::size_t colon = staticId.find(u':');
    if (colon == std::u16string_view::npos)
        return true;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < colon && staticId[i] >= u'0' && staticId[i] <= u'9'; ++i) {
        value = value * 10 + std::uint32_t(staticId[i] - u'0');
        if (value > 0xFFFF)
            return false;
    }
    number = static_cast<std::uint16_t>(value);
    return true;
}

struct Found {
    std::uint16_t number;
    std::u16string dynamicId;
    std::uint8_t flags;
};

// Every Command below `root` in document order; iterative, so deep nesting costs no stack.
void Collect(const xml::DOMNode* root, std::vector<Found>& found) {
    const xml::DOMNode* node = root;
    while (node) {
        if (node->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
            std::u16string_view(node->getNodeName()) == u"Command") {
            const auto& element = static_cast<const xml::DOMElement&>(*node);
            std::uint16_t number = 0;
            if (CommandNumber(Attribute(element, u"StaticID"), number)) {
                std::uint8_t flags = kCommandKnown;
                if (Attribute(element, u"Enabled") == u"1")
                    flags |= kCommandEnabled;
                if (Attribute(element, u"Checked") == u"1")
                    flags |= kCommandChecked;
                found.push_back({number, std::u16string(Attribute(element, u"DynamicID")), flags});
            }
        }
        if (const xml::DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != root && !node->getNextSibling())
            node = node->getParentNode();
        node = node == root ? nullptr : node->getNextSibling();
    }
}

// The commands of the text, or false when it does not parse.
bool Parse(std::u16string_view text, std::vector<Found>& found) {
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
        Collect(document->getDocumentElement(), found);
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

} // namespace

bool RefreshCommandMap(CommandMap& map, std::u16string_view xml) {
    std::vector<Found> found;
    if (!Parse(xml, found))
        return false;
    for (auto& command : found) {
        auto [entry, added] = map.try_emplace(command.number);
        if (added)
            entry->second.dynamicId = std::move(command.dynamicId);
        entry->second.flags = command.flags;
    }
    return true;
}

} // namespace kf::model
