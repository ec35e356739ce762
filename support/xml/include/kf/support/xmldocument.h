// Whole XML documents from bytes, read with namespaces into a small tree that keeps the line
// of every element: description documents that tools translate and whose faults they report
// by line. The same hardening as ParseXmlText: a document type is refused, nothing external
// is loaded, the parser's security limits are on.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf::support {

struct XmlAttributeNode {
    std::u16string ns;
    std::u16string local;
    std::u16string value;
};

struct XmlElementNode {
    std::u16string ns;
    std::u16string local;
    int line = 0;
    std::vector<XmlAttributeNode> attributes;
    // Namespace declarations made on this element (prefix, URI; "" is the default).
    std::vector<std::pair<std::u16string, std::u16string>> declarations;
    std::vector<std::unique_ptr<XmlElementNode>> children;
    const XmlElementNode* parent = nullptr;
    // Character data directly inside the element, concatenated.
    std::u16string text;

    // An attribute without a namespace; nothing when absent.
    const std::u16string* Attribute(std::u16string_view name) const;
    // The URI a prefix stands for here ("" for the default namespace); nothing when undeclared.
    std::optional<std::u16string> ResolvePrefix(std::u16string_view prefix) const;
};

struct XmlDocumentLimits {
    std::size_t maxBytes = 32u << 20;
    int maxDepth = 256;
    // Attributes of one element, namespace declarations included.
    std::size_t maxAttributes = 10000;
};

enum class XmlDocumentResult {
    Parsed,
    Malformed,
    DocumentType,
    TooLarge,
    TooDeep,
    TooManyAttributes,
    OutOfMemory
};

struct XmlDocument {
    XmlDocumentResult result = XmlDocumentResult::Malformed;
    std::unique_ptr<XmlElementNode> root;
    // Where reading stopped, and the parser's message, for anything but Parsed.
    int line = 0;
    std::string message;
};

// Parses `bytes` (any encoding the parser detects or the declaration names); `systemId` names
// the document in the parser's messages. Xerces-C must be initialised.
XmlDocument ParseXmlDocument(std::string_view bytes, const char* systemId,
                             const XmlDocumentLimits& limits = {});

} // namespace kf::support
