/*
 * Parses a selection description from XML text. ReadSelection starts the Xerces library for the
 * length of the call and hands the text to a parse helper; FromDocument then walks the root
 * element. The root must be KFTarget with a path. It holds either KFLibrary elements, with
 * KFObject children naming entries and an optional type, or DRPackage elements, with DRObject
 * children, never both. Any other element, a missing attribute or non-blank text fails with a
 * reason in `why`.
 */
#include "kf/draftora/selection.h"

#include <new>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "kf/support/xmltext.h"

namespace kf::draftora {
namespace {

namespace xml = xercesc;

// The parser's library is set up for the length of one read; its count of users keeps a
// client in the same process that uses it too unharmed.
struct XercesInUse {
    // Initialize and Terminate are paired one to one; copying is deleted so a copy cannot call
    // Terminate a second time.
    XercesInUse() { xml::XMLPlatformUtils::Initialize(); }
    ~XercesInUse() { xml::XMLPlatformUtils::Terminate(); }
    XercesInUse(const XercesInUse&) = delete;
    XercesInUse& operator=(const XercesInUse&) = delete;
};

// A view into the parser's own string, valid only while the document lives; the conversion needs
// the parser's character type to be char16_t.
std::u16string_view Name(const xml::DOMNode& node) {
    return std::u16string_view(node.getNodeName());
}

// An attribute's value; nothing when the element lacks it.
std::optional<std::u16string> Attribute(const xml::DOMElement& element, std::u16string_view name) {
    // Asking for the attribute node tells a missing attribute from an empty one: an empty value
    // gives "", not nothing.
    const xml::DOMAttr* a = element.getAttributeNode(std::u16string(name).c_str());
    if (!a)
        return std::nullopt;
    return std::u16string(a->getValue());
}

// Empty text counts as blank.
bool Blank(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

// The element children of `parent`, or nothing when it holds other than elements and
// blanks (text, CDATA, processing instructions).
std::optional<std::vector<const xml::DOMElement*>> Elements(const xml::DOMNode& parent) {
    std::vector<const xml::DOMElement*> out;
    // Comments are skipped; text with non-blank characters, and any other node kind such as CDATA
    // or a processing instruction, rejects the whole parent.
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
    // `all` is true only when KFTarget has no element children at all.
    s.all = packages->empty();
    for (const auto* p : *packages) {
        if (Name(*p) == u"KFLibrary") {
            // Mixing is caught in both directions: here a KFLibrary after a DRPackage, and below a
            // DRPackage after a KFLibrary.
            if (!s.packages.empty()) {
                why = "KFTarget mixes DRPackage and KFLibrary elements";
                return std::nullopt;
            }
            auto libraryPath = Attribute(*p, u"path");
            auto objects = Elements(*p);
            if (!libraryPath || !objects) {
                why = "KFLibrary without a path or holding text";
                return std::nullopt;
            }
            Selection::Library library{*libraryPath, {}};
            for (const auto* o : *objects) {
                auto name = Attribute(*o, u"name");
                auto inner = Elements(*o);
                if (Name(*o) != u"KFObject" || !name || !inner || !inner->empty()) {
                    why = "KFLibrary holds other than empty KFObject elements with a name";
                    return std::nullopt;
                }
                // A missing type becomes empty, which Resolve replaces with the kind's name.
                library.objects.push_back({*name, Attribute(*o, u"type").value_or(u"")});
            }
            s.libraries.push_back(std::move(library));
            continue;
        }
        // Any element that is not KFLibrary reaches this check, so an unknown element name fails
        // here too.
        auto name = Attribute(*p, u"name");
        if (Name(*p) != u"DRPackage" || !name || !s.libraries.empty()) {
            why = "KFTarget holds other than DRPackage or KFLibrary elements with a name";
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

// Returns nothing with `why` set on any failure; on a successful parse the result is whatever
// FromDocument produced, which sets its own reason.
std::optional<Selection> ReadSelection(std::u16string_view text, std::string& why) {
    try {
        // The library stays initialized until the function returns, so the whole parse and walk
        // run inside it.
        XercesInUse xerces;
        std::optional<Selection> result;
        switch (kf::support::ParseXmlText(text, "selection", [&](const xml::DOMElement& root) {
            result = FromDocument(root, why);
        })) {
        case kf::support::XmlTextResult::Parsed:
            return result;
        case kf::support::XmlTextResult::Malformed:
            why = "not well-formed XML";
            break;
        case kf::support::XmlTextResult::DocumentType:
            why = "a document type is not accepted";
            break;
        case kf::support::XmlTextResult::OutOfMemory:
            why = "out of memory";
            break;
        }
    } catch (const xml::XMLException&) {
        why = "the XML parser cannot start";
    }
    return std::nullopt;
}

} // namespace kf::draftora
