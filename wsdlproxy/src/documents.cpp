/*
 * Loads a WSDL 1.1 file and, depth first, every WSDL or XML Schema document it reaches through
 * imports and includes, into one DocumentSet that owns the parsed trees. ReadDocuments starts a
 * Reader at the named file. Read parses each file under the given limits, records it, and walks
 * wsdl:import, wsdl:types and xsd:import/include through ReadSchema and Import, which resolves
 * each location against the importing document's path and calls Read again. A stack of paths being
 * read turns a re-entry into a cycle error, while a path already read is skipped. ResolveQName and
 * DocumentOf serve later readers of the set.
 */
#include "kf/wsdl/documents.h"

#include <algorithm>
#include <filesystem>

#include "kf/support/files.h"
#include "kf/support/utf16.h"
#include "kf/wsdl/paths.h"
#include "kf/wsdl/problems.h"

namespace kf::wsdl {
namespace {

using kf::support::XmlDocumentResult;

bool Is(const XmlElementNode& e, std::u16string_view ns, std::u16string_view local) {
    return e.ns == ns && e.local == local;
}

// A missing attribute and an empty one both give an empty string, so callers that must tell them
// apart check Attribute directly.
std::u16string AttributeOr(const XmlElementNode& e, std::u16string_view name) {
    const std::u16string* v = e.Attribute(name);
    return v ? *v : std::u16string();
}

// Holds the set, the file source and the limits by reference, so it must not outlive them; stack_
// lists the paths whose reading has begun but not finished, outermost first.
class Reader {
public:
    Reader(DocumentSet& set, FileSource& source, const ReadLimits& limits)
        : set_(set), source_(source), limits_(limits) {}

    // Wsdl is for the file named, WsdlOrSchema for a target of wsdl:import, and Schema for a
    // target of xsd:import or xsd:include.
    enum class Expect { Wsdl, WsdlOrSchema, Schema };

    // Reads one document and, depth first, what it imports. `importer` is the importing
    // element (nothing for the file named).
    void Read(const std::string& name, const std::string& path, Expect expect,
              const XmlElementNode* importer, const std::u16string& chameleonNs) {
        // The cycle test must come before the already-read test: a document on the stack is also
        // in documents already, so the other order would skip a cycle without a word.
        if (std::find(stack_.begin(), stack_.end(), path) != stack_.end())
            set_.Fail(*importer, "import cycle: " + name + " is already being read");
        // A path reached again by another route is read only once, so its first reading decides
        // the chameleon namespace of its schema.
        if (std::any_of(set_.documents.begin(), set_.documents.end(),
                        [&](const auto& d) { return d->path == path; }))
            return;
        if (set_.documents.size() >= limits_.maxDocuments) {
            set_.Fail(*importer,
                      "more than " + std::to_string(limits_.maxDocuments) + " documents");
        }
        std::string why;
        std::optional<std::string> bytes = source_.Read(path, why);
        if (!bytes) {
            // Fail throws, so the WsdlError below is reached only for the file named, which has no
            // importer; an imported file's error points at the importing element's line.
            if (importer)
                set_.Fail(*importer, name + " cannot be read: " + why);
            throw WsdlError(name, 0, "cannot be read: " + why);
        }
        support::XmlDocumentLimits xmlLimits;
        xmlLimits.maxBytes = limits_.maxBytes;
        xmlLimits.maxDepth = limits_.maxDepth;
        support::XmlDocument parsed = support::ParseXmlDocument(*bytes, name.c_str(), xmlLimits);
        switch (parsed.result) {
        case XmlDocumentResult::Parsed:
            break;
        case XmlDocumentResult::DocumentType:
            throw WsdlError(name, std::max(parsed.line, 1),
                            "a document type declaration (DOCTYPE) is not allowed");
        case XmlDocumentResult::TooLarge:
            throw WsdlError(name, 1,
                            "the document is larger than " +
                                std::to_string(limits_.maxBytes >> 20) + " MB");
        case XmlDocumentResult::TooDeep:
            throw WsdlError(name, parsed.line,
                            "elements are nested more than " + std::to_string(limits_.maxDepth) +
                                " levels deep");
        case XmlDocumentResult::TooManyAttributes:
            throw WsdlError(name, parsed.line,
                            "an element has more than " + std::to_string(xmlLimits.maxAttributes) +
                                " attributes");
        case XmlDocumentResult::OutOfMemory:
            throw WsdlError(name, parsed.line, "out of memory");
        case XmlDocumentResult::Malformed:
            throw WsdlError(name, parsed.line,
                            "not well-formed XML" +
                                (parsed.message.empty() ? "" : ": " + parsed.message));
        }

        // Each Document sits behind a unique_ptr, so the references root and current stay valid
        // while later imports grow documents.
        auto doc = std::make_unique<Document>();
        doc->name = name;
        doc->path = path;
        doc->root = std::move(parsed.root);
        const XmlElementNode& root = *doc->root;
        // byRoot lets DocumentOf find a node's document by walking up to its root element.
        set_.byRoot[doc->root.get()] = doc.get();
        set_.documents.push_back(std::move(doc));
        const Document& current = *set_.documents.back();

        // WSDL 2.0 is named before the general check; a root of neither kind fails whatever was
        // expected, and WsdlOrSchema accepts both.
        const bool isWsdl = Is(root, kWsdlNs, u"definitions");
        const bool isSchema = IsXsdNs(root.ns) && root.local == u"schema";
        if (root.ns == kWsdl20Ns)
            set_.Fail(root, "WSDL 2.0 is not supported; only WSDL 1.1 documents are read");
        if ((expect == Expect::Wsdl && !isWsdl) || (expect == Expect::Schema && !isSchema) ||
            (!isWsdl && !isSchema))
            set_.Fail(root, expect == Expect::Schema ? "not an XML Schema document"
                                                     : "not a WSDL 1.1 document");

        // The path stays on the stack while its imports are read, which is what lets the cycle
        // test see a document reaching itself through others.
        stack_.push_back(path);
        if (isSchema) {
            ReadSchema(current, root, chameleonNs);
        } else {
            // Only WSDL roots go into definitions; schema files reached by imports appear in
            // schemas alone.
            set_.definitions.push_back(&root);
            for (const auto& child : root.children) {
                if (Is(*child, kWsdlNs, u"import")) {
                    const std::u16string location = AttributeOr(*child, u"location");
                    if (location.empty())
                        set_.Fail(*child, "an import without a location");
                    Import(current, *child, location, Expect::WsdlOrSchema, u"");
                } else if (Is(*child, kWsdlNs, u"types")) {
                    // Inline schemas under wsdl:types are read in place, with no chameleon
                    // namespace to inherit.
                    for (const auto& s : child->children)
                        if (IsXsdNs(s->ns) && s->local == u"schema")
                            ReadSchema(current, *s, u"");
                }
            }
        }
        stack_.pop_back();
    }

private:
    // The schema is recorded before its imports are followed, so schemas lists an including schema
    // ahead of those it reaches.
    void ReadSchema(const Document& doc, const XmlElementNode& schema,
                    const std::u16string& chameleonNs) {
        Schema s;
        s.node = &schema;
        const std::u16string* tns = schema.Attribute(u"targetNamespace");
        // A schema without targetNamespace takes the namespace passed in: its includer's for an
        // xsd:include, empty otherwise.
        s.targetNamespace = tns ? *tns : chameleonNs;
        s.elementsQualified = AttributeOr(schema, u"elementFormDefault") == u"qualified";
        set_.schemas.push_back(s);
        for (const auto& child : schema.children) {
            if (!IsXsdNs(child->ns))
                continue;
            if (child->local == u"redefine")
                set_.Fail(*child, "xsd:redefine is not supported");
            if (child->local == u"import" || child->local == u"include") {
                const std::u16string location = AttributeOr(*child, u"schemaLocation");
                // An import without a location names a namespace read elsewhere.
                if (location.empty()) {
                    if (child->local == u"include")
                        set_.Fail(*child, "an include without a schemaLocation");
                    continue;
                }
                // An include hands on this schema's target namespace so that a namespace-less
                // included schema joins it; an import hands on none.
                Import(doc, *child, location, Expect::Schema,
                       child->local == u"include" ? s.targetNamespace : u"");
            }
        }
    }

    // Remote and unusable locations end the read through Fail, which throws, so only a local
    // location reaches Read, with the location as written kept as the document's display name.
    void Import(const Document& doc, const XmlElementNode& element, const std::u16string& location,
                Expect expect, const std::u16string& chameleon) {
        const std::string written = Narrow(location);
        std::string path;
        switch (ResolveLocation(doc.path, location, path)) {
        case LocationKind::Local:
            break;
        case LocationKind::Remote:
            set_.Fail(element, "remote imports are not supported: " + written);
        case LocationKind::Invalid:
            set_.Fail(element, "not a usable file location: " + written);
        }
        Read(written, path, expect, &element, chameleon);
    }

    DocumentSet& set_;
    FileSource& source_;
    const ReadLimits& limits_;
    std::vector<std::string> stack_;
};

} // namespace

bool IsXsdNs(std::u16string_view ns) {
    return ns == kXsd2001 || ns == kXsd1999 || ns == kXsd2000;
}

std::string Narrow(std::u16string_view text) {
    return support::Utf16ToUtf8(text);
}

// The cap of 1 << 30 bytes is fixed here, apart from ReadLimits; when the size cannot be queried
// the read is still tried, and its own failure supplies the reason.
std::optional<std::string> DiskSource::Read(const std::string& path, std::string& why) {
    const std::filesystem::path p = PathFromUtf8(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    // Larger files are refused by size; reading them first would only cost memory.
    if (!ec && size > (std::uintmax_t(1) << 30)) {
        why = "larger than 1 GB";
        return std::nullopt;
    }
    std::optional<std::string> bytes = support::ReadWholeFile(p);
    if (!bytes)
        why = support::WhyUnreadable(p);
    return bytes;
}

// Walks parent links to the root element and looks it up in byRoot, so the node must belong to a
// document of this set.
const Document& DocumentSet::DocumentOf(const XmlElementNode& node) const {
    const XmlElementNode* top = &node;
    while (top->parent)
        top = top->parent;
    return *byRoot.at(top);
}

// Always throws, naming the node's file and line; callers rely on it never returning.
void DocumentSet::Fail(const XmlElementNode& node, const std::string& text) const {
    throw WsdlError(FileOf(node), node.line, text);
}

// The file named is read as WSDL with no importer; its normalised path is the key for the
// duplicate and cycle checks, and the name as given is what errors show.
DocumentSet ReadDocuments(const std::string& file, FileSource& source, const ReadLimits& limits) {
    DocumentSet set;
    Reader reader(set, source, limits);
    reader.Read(file, NormalisePath(file), Reader::Expect::Wsdl, nullptr, u"");
    return set;
}

// Trims XML whitespace, then splits at the first colon: " tns:Order " gives prefix tns and local
// Order, resolved against the declarations in scope at node. Text without a colon resolves the
// empty prefix. An undeclared prefix, or an empty local part as in "tns:", fails.
QName ResolveQName(const DocumentSet& set, const XmlElementNode& node, std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' ||
                             text.front() == u'\n' || text.front() == u'\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' ||
                             text.back() == u'\r'))
        text.remove_suffix(1);
    const auto colon = text.find(u':');
    const std::u16string_view prefix =
        colon == std::u16string_view::npos ? std::u16string_view() : text.substr(0, colon);
    const std::u16string_view local =
        colon == std::u16string_view::npos ? text : text.substr(colon + 1);
    std::optional<std::u16string> ns = node.ResolvePrefix(prefix);
    if (!ns)
        set.Fail(node, "the prefix " + Narrow(prefix) + " of " + Narrow(text) + " is not declared");
    if (local.empty())
        set.Fail(node, "an empty qualified name");
    return {std::move(*ns), std::u16string(local)};
}

} // namespace kf::wsdl
