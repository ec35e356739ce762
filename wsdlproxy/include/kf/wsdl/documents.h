// The documents of one WSDL: the file named, and every WSDL and XML Schema document it
// imports or includes, read from local files only.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/support/xmldocument.h"

namespace kf::wsdl {

using kf::support::XmlElementNode;

inline constexpr std::u16string_view kWsdlNs = u"http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::u16string_view kWsdl20Ns = u"http://www.w3.org/ns/wsdl";
inline constexpr std::u16string_view kSoapNs = u"http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::u16string_view kSoap12Ns = u"http://schemas.xmlsoap.org/wsdl/soap12/";
inline constexpr std::u16string_view kHttpNs = u"http://schemas.xmlsoap.org/wsdl/http/";
inline constexpr std::u16string_view kMimeNs = u"http://schemas.xmlsoap.org/wsdl/mime/";
inline constexpr std::u16string_view kXsd2001 = u"http://www.w3.org/2001/XMLSchema";
inline constexpr std::u16string_view kXsd1999 = u"http://www.w3.org/1999/XMLSchema";
inline constexpr std::u16string_view kXsd2000 = u"http://www.w3.org/2000/10/XMLSchema";
inline constexpr std::u16string_view kSoapEncNs = u"http://schemas.xmlsoap.org/soap/encoding/";

bool IsXsdNs(std::u16string_view ns);

struct QName {
    std::u16string ns;
    std::u16string local;
    auto operator<=>(const QName&) const = default;
};

// Where the documents come from: files, or memory (tests, fuzzing).
class FileSource {
public:
    virtual ~FileSource() = default;
    // The bytes of a file; nothing, with the reason in `why`, when it cannot be read.
    virtual std::optional<std::string> Read(const std::string& path, std::string& why) = 0;
};

class DiskSource final : public FileSource {
public:
    std::optional<std::string> Read(const std::string& path, std::string& why) override;
};

struct ReadLimits {
    std::size_t maxBytes = 32u << 20;
    int maxDepth = 256;
    std::size_t maxDocuments = 256;
};

struct Document {
    std::string name; // as given, or as the importer wrote it
    std::string path; // resolved (UTF-8)
    std::unique_ptr<XmlElementNode> root;
};

// A schema element with what its children inherit.
struct Schema {
    const XmlElementNode* node = nullptr;
    std::u16string targetNamespace;
    bool elementsQualified = false;
};

class DocumentSet {
public:
    std::vector<std::unique_ptr<Document>> documents; // the file named first
    std::vector<Schema> schemas;                      // in reading order
    std::vector<const XmlElementNode*> definitions;   // WSDL definitions, in reading order

    const Document& DocumentOf(const XmlElementNode& node) const;
    const std::string& FileOf(const XmlElementNode& node) const { return DocumentOf(node).name; }
    [[noreturn]] void Fail(const XmlElementNode& node, const std::string& text) const;

    std::map<const XmlElementNode*, const Document*> byRoot;
};

// Reads `file` and everything it imports. Throws WsdlError naming file and line.
DocumentSet ReadDocuments(const std::string& file, FileSource& source,
                          const ReadLimits& limits = {});

// "prefix:local" (or "local", in the default namespace) as seen from `node`; throws
// WsdlError for an undeclared prefix.
QName ResolveQName(const DocumentSet& set, const XmlElementNode& node, std::u16string_view text);

std::string Narrow(std::u16string_view text);

} // namespace kf::wsdl
