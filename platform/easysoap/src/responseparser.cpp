#include "kf/easysoap/responseparser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "attributelimit.h"
#include "kf/easysoap/soapexception.h"
#include "prolog.h"
#include "treebuilder.h"
#include "xmlchars.h"

namespace kf::easysoap {

namespace x = XERCES_CPP_NAMESPACE;

namespace {

void AppendUtf8(std::string& out, const XMLCh* text, std::size_t length) {
    const XMLCh* end = text + length;
    for (const XMLCh* p = text; p < end; ++p) {
        std::uint32_t c = static_cast<std::uint16_t>(*p);
        if (c < 0x80) {
            // Runs of ASCII, most of any response, are copied in one go.
            const XMLCh* run = p;
            while (run < end && static_cast<std::uint16_t>(*run) < 0x80)
                ++run;
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(run - p));
            char* dst = out.data() + at;
            for (; p < run; ++p)
                *dst++ = static_cast<char>(*p);
            --p;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(p[1]) - 0xDC00);
            ++p;
        }
        detail::AppendUtf8(out, c);
    }
}

// out = text in UTF-8, reusing out's room; names and most texts are ASCII, copied in one loop.
void AssignUtf8(std::string& out, const XMLCh* text, std::size_t length) {
    out.resize(length);
    char* d = out.data();
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint16_t>(text[i]);
        if (c >= 0x80) {
            out.resize(i);
            AppendUtf8(out, text + i, length - i);
            return;
        }
        d[i] = static_cast<char>(c);
    }
}

std::size_t Length(const XMLCh* text) {
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

std::string Utf8(const XMLCh* text) {
    std::string out;
    if (text)
        AppendUtf8(out, text, Length(text));
    return out;
}

class ThrowingErrors : public x::ErrorHandler {
public:
    void error(const x::SAXParseException& e) override { throw e; }
    void fatalError(const x::SAXParseException& e) override { throw e; }
    void warning(const x::SAXParseException&) override {}
    void resetErrors() override {}
};

// External entities are never fetched.
class RefuseEntities : public x::EntityResolver {
public:
    x::InputSource* resolveEntity(const XMLCh*, const XMLCh*) override {
        throw SOAPException("Invalid response: external entities are not allowed");
    }
};

// Hands Xerces-C's events to the tree builder in UTF-8, converting into buffers kept between
// elements.
class XercesEvents : public x::DefaultHandler {
public:
    explicit XercesEvents(detail::TreeBuilder& builder) : builder_(builder) {}

    void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh*,
                      const x::Attributes& attrs) override {
        const XMLSize_t n = attrs.getLength();
        while (attrText_.size() < n * 3)
            attrText_.emplace_back();
        attrs_.clear();
        for (XMLSize_t i = 0; i < n; ++i) {
            std::string* t = &attrText_[i * 3];
            AssignUtf8(t[0], attrs.getURI(i), Length(attrs.getURI(i)));
            AssignUtf8(t[1], attrs.getLocalName(i), Length(attrs.getLocalName(i)));
            AssignUtf8(t[2], attrs.getValue(i), Length(attrs.getValue(i)));
            attrs_.push_back({t[0], t[1], t[2]});
        }
        AssignUtf8(local_, localname, Length(localname));
        builder_.StartElement(Ns(uri), local_, attrs_.data(), attrs_.size());
    }

    void endElement(const XMLCh*, const XMLCh*, const XMLCh*) override { builder_.EndElement(); }

    void characters(const XMLCh* chars, const XMLSize_t length) override {
        if (!builder_.WantsCharacters())
            return;
        AssignUtf8(text_, chars, length);
        builder_.Characters(text_);
    }

    // The builder refers to the texts of a declaration until it ends: they are kept here.
    void startPrefixMapping(const XMLCh* prefix, const XMLCh* uri) override {
        mappings_.emplace_back(Utf8(prefix), Utf8(uri));
        // Xerces-C lets another prefix take the names reserved for xml and xmlns, which the
        // rules of namespaces forbid (the in-memory readers leave such a text to this path).
        const auto& [p, u] = mappings_.back();
        if ((u == detail::kXmlnsNs || u == detail::kXmlNs) &&
            !(p == "xml" && u == detail::kXmlNs)) {
            throw SOAPException("Invalid response: the prefix '" + p +
                                "' is bound to the reserved namespace name " + u);
        }
        builder_.StartPrefixMapping(mappings_.back().first, mappings_.back().second);
    }
    void endPrefixMapping(const XMLCh* prefix) override {
        const std::string p = Utf8(prefix);
        builder_.EndPrefixMapping(p);
        for (auto it = mappings_.rbegin(); it != mappings_.rend(); ++it) {
            if (it->first == p) {
                mappings_.erase(std::next(it).base());
                break;
            }
        }
    }

    void startDTD(const XMLCh*, const XMLCh*, const XMLCh*) override {
        throw SOAPException("Invalid response: DOCTYPE is not allowed");
    }

private:
    // The namespace text of a URI; Xerces-C hands out the same pointer for the same URI.
    const std::string& Ns(const XMLCh* uri) {
        if (uri == lastUri_)
            return lastNs_;
        lastUri_ = uri;
        lastNs_ = Utf8(uri);
        return lastNs_;
    }

    detail::TreeBuilder& builder_;
    std::vector<std::string> attrText_; // uri, local name and value of each attribute
    std::vector<detail::ParsedAttribute> attrs_;
    std::string local_, text_;
    std::list<std::pair<std::string, std::string>> mappings_; // stable while others come and go
    const XMLCh* lastUri_ = nullptr;
    std::string lastNs_;
};

} // namespace

namespace {

std::mutex g_xercesMutex;
bool g_xercesUp = false;
// A reader kept between responses: making one costs more than reading a small answer.
std::unique_ptr<x::SAX2XMLReader> g_idleReader;

std::unique_ptr<x::SAX2XMLReader> NewReader() {
    std::unique_ptr<x::SAX2XMLReader> reader(x::XMLReaderFactory::createXMLReader());
    // The well-formedness scanner: no validation is ever asked for, and it is the fastest.
    // Without a DOCTYPE no entity can be declared, so no expansion limit is needed (this
    // scanner would count every &amp; against one).
    reader->setProperty(x::XMLUni::fgXercesScannerName,
                        const_cast<XMLCh*>(x::XMLUni::fgWFXMLScanner));
    reader->setFeature(x::XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(x::XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    reader->setFeature(x::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(x::XMLUni::fgXercesSchema, false);
    reader->setFeature(x::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(x::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    return reader;
}

// Lends the idle reader, or a new one when another parse has it; takes it back after.
class LentReader {
public:
    LentReader() {
        {
            std::lock_guard lock(g_xercesMutex);
            reader_ = std::move(g_idleReader);
        }
        if (!reader_)
            reader_ = NewReader();
    }
    ~LentReader() {
        reader_->setContentHandler(nullptr);
        reader_->setLexicalHandler(nullptr);
        reader_->setErrorHandler(nullptr);
        reader_->setEntityResolver(nullptr);
        std::lock_guard lock(g_xercesMutex);
        if (g_xercesUp && !g_idleReader)
            g_idleReader = std::move(reader_);
    }
    LentReader(const LentReader&) = delete;
    LentReader& operator=(const LentReader&) = delete;
    x::SAX2XMLReader* operator->() const { return reader_.get(); }

private:
    std::unique_ptr<x::SAX2XMLReader> reader_;
};

} // namespace

void EnsureXercesInitialized() {
    std::lock_guard lock(g_xercesMutex);
    if (g_xercesUp)
        return;
    x::XMLPlatformUtils::Initialize();
    g_xercesUp = true;
}

void ShutdownXerces() {
    std::lock_guard lock(g_xercesMutex);
    if (!g_xercesUp)
        return;
    g_idleReader.reset();
    x::XMLPlatformUtils::Terminate();
    g_xercesUp = false;
}

namespace {

// What every reader refuses before reading.
void RefuseUpFront(std::string_view bytes) {
    detail::CheckProlog(bytes);
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        throw SOAPException("Invalid response: empty answer");
    }
}

SOAPResponse ParseStreaming(std::string_view bytes, const CallDeadline* deadline = nullptr) {
    detail::CheckAttributeCounts(bytes);
    EnsureXercesInitialized();
    LentReader reader;
    detail::TreeBuilder builder(bytes.size(), nullptr, deadline);
    XercesEvents events(builder);
    ThrowingErrors errors;
    RefuseEntities entities;
    reader->setContentHandler(&events);
    reader->setLexicalHandler(&events);
    reader->setErrorHandler(&errors);
    reader->setEntityResolver(&entities);
    x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                "response", false);
    // Xerces-C would copy the whole text into its stream otherwise; bytes outlive the parse.
    source.setCopyBufToStream(false);
    try {
        reader->parse(source);
    } catch (const x::SAXParseException& e) {
        const std::string message = Utf8(e.getMessage());
        // Xerces-C decodes ahead of where it reads: a byte that is not UTF-8 is reported at
        // the place the reading had reached, with the raw byte in the text. Its own place and
        // the byte in hex instead.
        if (message.starts_with("invalid byte ")) {
            if (const std::optional<detail::BytePlace> at = detail::FindNonUtf8(bytes)) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const std::string hex = {'0', 'x', kHex[at->byte >> 4], kHex[at->byte & 0xF]};
                throw SOAPException("Invalid response: not well-formed XML (line " +
                                    std::to_string(at->line) + ", column " +
                                    std::to_string(at->column) + "): the byte " + hex +
                                    " is not UTF-8");
            }
        }
        throw SOAPException("Invalid response: not well-formed XML (line " +
                            std::to_string(e.getLineNumber()) + ", column " +
                            std::to_string(e.getColumnNumber()) + "): " + message);
    } catch (const x::XMLException& e) {
        throw SOAPException("Invalid response: " + Utf8(e.getMessage()));
    } catch (const x::OutOfMemoryException&) {
        throw SOAPMemoryException();
    }
    return builder.Finish();
}

} // namespace

SOAPResponse ParseStreamingResponse(std::string_view bytes) {
    RefuseUpFront(bytes);
    return ParseStreaming(bytes);
}

std::optional<SOAPResponse> ParseSmallResponse(std::string_view bytes) {
    RefuseUpFront(bytes);
    return detail::ReadSmallResponse(bytes);
}

std::optional<SOAPResponse> ParseLargeResponse(std::string_view bytes) {
    RefuseUpFront(bytes);
    return detail::ReadLargeResponse(bytes);
}

SOAPResponse ParseResponse(std::string_view bytes, const CallDeadline* deadline) {
    RefuseUpFront(bytes);
    std::optional<SOAPResponse> response = bytes.size() <= kSmallResponseBytes
                                               ? detail::ReadSmallResponse(bytes, deadline)
                                               : detail::ReadLargeResponse(bytes, deadline);
    if (response)
        return std::move(*response);
    return ParseStreaming(bytes, deadline);
}

} // namespace kf::easysoap
