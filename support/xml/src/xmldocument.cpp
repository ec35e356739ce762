/*
 * Parses a byte buffer into an owned tree of XmlElementNode with Xerces-C's SAX2 reader, keeping
 * each element's namespace URI, local name, attributes, text and prefix declarations.
 * ParseXmlDocument first refuses a buffer over limits.maxBytes, then pre-scans the raw bytes for a
 * start tag with too many attributes before any parser exists. Only then does a Reader feed its
 * events to a TreeBuilder, which grows the tree through a current-element pointer and counts
 * depth, while the Reader throws as soon as a document type appears. Breached limits and parser
 * errors leave parse() as exceptions, which ParseXmlDocument turns into a result code, a line and
 * a message.
 */
#include "kf/support/xmldocument.h"

#include <new>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "kf/support/utf16.h"

namespace kf::support {
namespace {

namespace xml = xercesc;

// Both carry the line where reading stopped: the locator dies with the reader.
struct DoctypeRefused {
    // Taken from the builder's locator when thrown; 0 when the reader never set a locator.
    int line;
};
// Thrown from startElement when an element would open at depth maxDepth or deeper.
struct TooDeep {
    int line;
};
// Thrown when a tag's attributes plus the namespace declarations pending for it exceed
// maxAttributes.
struct TooManyAttributes {
    int line;
};

// A null pointer becomes an empty string, so absent prefixes, URIs and messages are stored as
// empty values.
std::u16string Text(const XMLCh* text) {
    return text ? std::u16string(text) : std::u16string();
}

class TreeBuilder final : public xml::DefaultHandler {
public:
    TreeBuilder(int maxDepth, std::size_t maxAttributes)
        : maxDepth_(maxDepth), maxAttributes_(maxAttributes) {}

    void setDocumentLocator(const xml::Locator* const locator) override { locator_ = locator; }

    // Declarations are reported before the start tag they belong to; they wait in pending_ until
    // startElement moves them onto that element.
    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override {
        pending_.emplace_back(Text(prefix), Text(uri));
    }

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                      const xml::Attributes& attrs) override {
        // depth_ counts the open elements: with maxDepth 2 the root (depth 0) and its child (1)
        // are accepted and a grandchild throws.
        if (depth_ >= maxDepth_)
            throw TooDeep{Line()};
        // With namespace prefixes off, xmlns attributes arrive only as prefix mappings, so they
        // are added here; with a limit of 3, two attributes and two declarations throw.
        if (attrs.getLength() + pending_.size() > maxAttributes_)
            throw TooManyAttributes{Line()};
        auto element = std::make_unique<XmlElementNode>();
        element->ns = Text(uri);
        element->local = Text(localname);
        element->line = Line();
        // A moved-from vector is left in an unspecified state; clearing it gives the next element
        // an empty start.
        element->declarations = std::move(pending_);
        pending_.clear();
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
            element->attributes.push_back(
                {Text(attrs.getURI(i)), Text(attrs.getLocalName(i)), Text(attrs.getValue(i))});
        // raw keeps the address after ownership moves to the parent or to root; as current_ it
        // receives the text and children until the matching end tag.
        XmlElementNode* raw = element.get();
        if (current_) {
            element->parent = current_;
            current_->children.push_back(std::move(element));
        } else {
            root = std::move(element);
        }
        current_ = raw;
        ++depth_;
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        // At the root's end tag current_ becomes null, so character data after the document
        // element is dropped.
        current_ = const_cast<XmlElementNode*>(current_->parent);
        --depth_;
    }

    // Text arrives in pieces and is appended, so an element's text is all its direct character
    // data joined, including the parts around its child elements.
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        if (current_)
            current_->text.append(chars, length);
    }

    // Errors and fatal errors both end the parse: Fail records the first and rethrows it.
    void error(const xml::SAXParseException& e) override { Fail(e); }
    void fatalError(const xml::SAXParseException& e) override { Fail(e); }

    // 0 until the reader has set a locator.
    int Line() const { return locator_ ? int(locator_->getLineNumber()) : 0; }

    std::unique_ptr<XmlElementNode> root;
    bool failed = false;
    int failLine = 0;
    std::string failMessage;

private:
    // Only the first failure is kept; rethrowing aborts reader.parse, and ParseXmlDocument reads
    // failLine and failMessage from here after catching it.
    void Fail(const xml::SAXParseException& e) {
        if (!failed) {
            failed = true;
            failLine = int(e.getLineNumber());
            failMessage = Utf16ToUtf8(Text(e.getMessage()));
        }
        throw e;
    }

    // The element that receives children and text; null before the root opens and after it closes.
    const xml::Locator* locator_ = nullptr;
    XmlElementNode* current_ = nullptr;
    std::vector<std::pair<std::u16string, std::u16string>> pending_;
    int depth_ = 0;
    int maxDepth_;
    std::size_t maxAttributes_;
};

// Thrown out of the parser as soon as a document type is declared: neither an internal
// subset nor an external one is read.
class Reader final : public xml::SAX2XMLReaderImpl {
public:
    // The builder is only asked for the current line, and it must outlive the reader.
    explicit Reader(const TreeBuilder& builder) : builder_(builder) {}
    void doctypeDecl(const xml::DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override {
        throw DoctypeRefused{builder_.Line()};
    }

private:
    const TreeBuilder& builder_;
};

// The line of the first start tag with more than `max` attributes, or 0. The parser gathers
// every attribute of a tag before it hands the tag on, at a few hundred bytes each: one tag of
// a 32 MB document would take more than a gigabyte. Markup is ASCII in every encoding the
// parser reads here but UTF-16, whose code units are looked at as such.
int TagWithTooManyAttributes(std::string_view bytes, std::size_t max) {
    // UTF-16 is recognised by a byte-order mark or by a '<' paired with a zero byte in the first
    // two bytes; any other buffer is scanned byte by byte.
    bool utf16 = false, littleEndian = false;
    if (bytes.size() >= 2) {
        const char b0 = bytes[0], b1 = bytes[1];
        if ((b0 == '\xFF' && b1 == '\xFE') || (b0 == '<' && b1 == '\0'))
            utf16 = littleEndian = true;
        else if ((b0 == '\xFE' && b1 == '\xFF') || (b0 == '\0' && b1 == '<'))
            utf16 = true;
    }
    const std::size_t step = utf16 ? 2 : 1;
    // Returns unit i as a char, '\0' past the end; a UTF-16 unit with a nonzero high byte becomes
    // '\x01', which matches no markup character.
    auto at = [&](std::size_t i) -> char {
        if (!utf16)
            return i < bytes.size() ? bytes[i] : '\0';
        if (2 * i + 1 >= bytes.size())
            return '\0';
        const char low = littleEndian ? bytes[2 * i] : bytes[2 * i + 1];
        const char high = littleEndian ? bytes[2 * i + 1] : bytes[2 * i];
        return high == '\0' ? low : '\x01'; // markup is ASCII
    };
    // Counted in code units, so a trailing odd byte of UTF-16 is never looked at.
    const std::size_t units = bytes.size() / step;
    // Index just past the first occurrence of end at or after i, or units when it never occurs;
    // for "<!--a-->" from 0 the match is at 5 and the result 8.
    auto skipPast = [&](std::size_t i, std::string_view end) {
        for (; i < units; ++i) {
            std::size_t k = 0;
            while (k < end.size() && at(i + k) == end[k])
                ++k;
            if (k == end.size())
                return i + k;
        }
        return units;
    };
    int line = 1;
    for (std::size_t i = 0; i < units; ++i) {
        const char c = at(i);
        if (c == '\n') {
            ++line;
        } else if (c == '<' && at(i + 1) == '!' && at(i + 2) == '-' && at(i + 3) == '-') {
            // Comments are skipped whole so that '<' and '=' inside them count neither as tags nor
            // as attributes, while their newlines still advance line; end - 1 lets the loop's
            // increment land on end.
            const std::size_t end = skipPast(i, "-->");
            for (std::size_t k = i; k < end; ++k)
                line += at(k) == '\n';
            i = end - 1;
        } else if (c == '<' && at(i + 1) == '!' && at(i + 2) == '[') {
            const std::size_t end = skipPast(i, "]]>");
            for (std::size_t k = i; k < end; ++k)
                line += at(k) == '\n';
            i = end - 1;
        } else if (c == '<' && at(i + 1) != '/' && at(i + 1) != '!' && at(i + 1) != '?') {
            const int tagLine = line;
            std::size_t count = 0;
            char quote = 0;
            for (++i; i < units; ++i) {
                const char d = at(i);
                line += d == '\n';
                if (quote) {
                    quote = d == quote ? 0 : quote;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '=') {
                    if (++count > max)
                        return tagLine;
                } else if (d == '>') {
                    break;
                }
            }
        }
    }
    return 0;
}

} // namespace

// Only attributes without a namespace match, so a prefixed attribute with the same local name is
// not found; the first match wins.
const std::u16string* XmlElementNode::Attribute(std::u16string_view name) const {
    for (const auto& a : attributes)
        if (a.ns.empty() && a.local == name)
            return &a.value;
    return nullptr;
}

// The xml prefix is bound without any declaration; otherwise the nearest declaration wins, from
// this element up through its parents. An undeclared empty prefix means no namespace (empty
// string); any other undeclared prefix gives nullopt.
std::optional<std::u16string> XmlElementNode::ResolvePrefix(std::u16string_view prefix) const {
    if (prefix == u"xml")
        return std::u16string(u"http://www.w3.org/XML/1998/namespace");
    for (const XmlElementNode* e = this; e; e = e->parent)
        for (const auto& [p, uri] : e->declarations)
            if (p == prefix)
                return uri;
    if (prefix.empty())
        return std::u16string();
    return std::nullopt;
}

XmlDocument ParseXmlDocument(std::string_view bytes, const char* systemId,
                             const XmlDocumentLimits& limits) {
    XmlDocument out;
    if (bytes.size() > limits.maxBytes) {
        out.result = XmlDocumentResult::TooLarge;
        out.line = 1;
        return out;
    }
    // A nonzero line means a tag is too wide, and the parser is never started.
    if (const int line = TagWithTooManyAttributes(bytes, limits.maxAttributes)) {
        out.result = XmlDocumentResult::TooManyAttributes;
        out.line = line;
        return out;
    }
    // Declared outside the try so the handlers and the code after them can read failLine and
    // failMessage; it also outlives reader, which holds a reference to it.
    TreeBuilder builder(limits.maxDepth, limits.maxAttributes);
    try {
        Reader reader(builder);
        // Only its address is handed to the reader, so it must live until parse returns.
        xml::SecurityManager security;
        reader.setContentHandler(&builder);
        reader.setErrorHandler(&builder);
        // The reader calls its document type hook only while a lexical handler is set.
        reader.setLexicalHandler(&builder);
        // Namespaces on gives startElement URIs and local names and startPrefixMapping its
        // declarations; prefixes off keeps xmlns attributes out of the attribute list.
        reader.setFeature(xml::XMLUni::fgSAX2CoreNameSpaces, true);
        reader.setFeature(xml::XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        reader.setFeature(xml::XMLUni::fgSAX2CoreValidation, false);
        reader.setFeature(xml::XMLUni::fgXercesSchema, false);
        reader.setFeature(xml::XMLUni::fgXercesLoadSchema, false);
        reader.setFeature(xml::XMLUni::fgXercesLoadExternalDTD, false);
        reader.setFeature(xml::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader.setProperty(xml::XMLUni::fgXercesSecurityManager, &security);
        xml::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                      systemId);
        reader.parse(source);
        // result is not set on this path, so it keeps the value XmlDocument starts with; the
        // message is the first recorded error or a fixed text.
        if (builder.failed || !builder.root) {
            out.line = builder.failLine;
            out.message = builder.failed ? builder.failMessage : "no document element";
            return out;
        }
        out.result = XmlDocumentResult::Parsed;
        out.root = std::move(builder.root);
        return out;
    } catch (const DoctypeRefused& e) {
        out.result = XmlDocumentResult::DocumentType;
        out.line = e.line;
        return out;
    } catch (const TooDeep& e) {
        out.result = XmlDocumentResult::TooDeep;
        out.line = e.line;
        return out;
    } catch (const TooManyAttributes& e) {
        out.result = XmlDocumentResult::TooManyAttributes;
        out.line = e.line;
        return out;
    } catch (const xml::SAXParseException&) {
    } catch (const xml::XMLException& e) {
        out.message = Utf16ToUtf8(Text(e.getMessage()));
    } catch (const xml::SAXException& e) {
        out.message = Utf16ToUtf8(Text(e.getMessage()));
    } catch (const xml::OutOfMemoryException&) {
        out.result = XmlDocumentResult::OutOfMemory;
    } catch (const std::bad_alloc&) {
        out.result = XmlDocumentResult::OutOfMemory;
    }
    // Reached from each handler that does not return: the line is 0 unless the builder recorded an
    // error, and that error's message replaces any exception text.
    out.line = builder.failLine;
    if (builder.failed)
        out.message = builder.failMessage;
    return out;
}

} // namespace kf::support
