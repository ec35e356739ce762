// Small answers through pugixml. pugixml parses a few kilobytes in a fraction of what Xerces-C
// takes to set up one document, but it checks less: it skips a DOCTYPE, decodes any encoding
// into UTF-8 quietly, keeps unknown entity references as text, accepts several root elements,
// text outside the root, names of any characters, duplicate attributes, and knows nothing of
// namespaces. So the text is first scanned for everything pugixml would let through, namespaces
// are resolved here as Xerces-C resolves them, and whatever this reader cannot vouch for goes to
// the streaming path unread: that path then gives the answer, or refuses it, as it always did.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "attributelimit.h"
#include "kf/easysoap/responseparser.h"
#include "seennames.h"
#include "treebuilder.h"
#include "xmlchars.h"

namespace kf::easysoap::detail {
namespace {

// ASCII that stands for itself in text and attribute values: printable characters but the
// markup ones, and white space.
struct PlainTable {
    bool plain[256] = {};
    constexpr PlainTable() {
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = c != '<' && c != '&' && c != '>' && c != '"' && c != '\'';
        plain[0x09] = plain[0x0A] = plain[0x0D] = true; // tab, line feed, carriage return
    }
};
constexpr PlainTable kPlain;

// Everything of the text pugixml would pass over unchecked: characters, references, markup
// other than elements, the single root, "]]>" and '<' where they may not stand.
bool ScanText(std::string_view s, std::size_t pos) {
    enum class State { Text, Tag, Value } state = State::Text;
    int depth = 0;
    bool rootSeen = false, closing = false;
    char quote = 0, last = 0;
    const std::size_t n = s.size();
    for (std::size_t i = pos; i < n; ++i) {
        // Runs of plain characters inside the root, most of an answer, are passed in one go;
        // in a tag, so are names, white space and "=" (the last of them is what a "/" before
        // ">" is told by).
        if ((state == State::Text && depth > 0) || state == State::Value) {
            while (i < n && kPlain.plain[static_cast<unsigned char>(s[i])])
                ++i;
            if (i == n)
                break;
        } else if (state == State::Tag) {
            const std::size_t from = i;
            while (i < n && kPlain.plain[static_cast<unsigned char>(s[i])] && s[i] != '/')
                ++i;
            if (i > from)
                last = s[i - 1];
            if (i == n)
                break;
        }
        const char c = s[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (state == State::Tag || !SkipUtf8(s, i))
                return false; // names outside ASCII are left to the streaming path
            if (state == State::Text && depth == 0)
                return false;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && !IsSpace(c))
            return false;
        switch (state) {
        case State::Text:
            if (c == '<') {
                if (i + 1 >= n || s[i + 1] == '!' || s[i + 1] == '?')
                    return false;
                closing = s[i + 1] == '/';
                if (depth == 0 && !closing) {
                    if (rootSeen)
                        return false;
                    rootSeen = true;
                }
                state = State::Tag;
                last = 0;
            } else if (depth == 0 && !IsSpace(c)) {
                return false;
            } else if (c == '&') {
                if (!SkipReference(s, i))
                    return false;
            } else if (c == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']') {
                return false;
            }
            break;
        case State::Tag:
            if (c == '"' || c == '\'') {
                quote = c;
                state = State::Value;
            } else if (c == '>') {
                if (closing) {
                    if (--depth < 0)
                        return false;
                } else if (last != '/') {
                    ++depth;
                }
                state = State::Text;
            } else if (c == '<' || c == '&') {
                return false;
            }
            last = c;
            break;
        case State::Value:
            if (c == quote) {
                state = State::Tag;
                last = c;
            } else if (c == '<') {
                return false;
            } else if (c == '&' && !SkipReference(s, i)) {
                return false;
            }
            break;
        }
    }
    return state == State::Text && depth == 0 && rootSeen;
}

// The document's events, gathered while checking, replayed to the builder once the whole text
// has passed: the builder sees all of a text or none of it.
struct Event {
    enum Kind { StartPrefix, Start, Text, End, EndPrefix } kind;
    std::string_view a, b; // prefix and URI, URI and local name, or the text
    std::size_t attrBegin = 0, attrCount = 0;
};

struct Scratch {
    std::string buffer; // the text, parsed in place
    pugi::xml_document document;
    std::vector<Event> events;
    std::vector<ParsedAttribute> attributes;
    std::vector<std::pair<std::string_view, std::string_view>> scope; // prefix, URI
    std::vector<std::size_t> scopeMarks;
    SeenNames seen; // the names of the tag read so far
    TreeBuilder::Storage tree;
};

const std::string_view* Bound(const Scratch& k, std::string_view prefix) {
    for (auto it = k.scope.rbegin(); it != k.scope.rend(); ++it) {
        if (it->first == prefix)
            return &it->second;
    }
    return nullptr;
}

// One start tag: its declarations into scope, its names resolved, its attributes checked.
bool StartTag(Scratch& k, pugi::xml_node element) {
    k.scopeMarks.push_back(k.scope.size());
    k.seen.Clear();
    std::size_t count = 0;
    bool prefixed = false; // whether an attribute has a prefixed name
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name(), value = a.value();
        if (!k.seen.Add(name))
            return false;
        if (++count > kMaxAttributes)
            RefuseTooManyAttributes();
        std::string_view prefix;
        const Declaration declaration = ReadDeclaration(name, value, prefix);
        if (declaration == Declaration::None) {
            prefixed = prefixed || name.find(':') != std::string_view::npos;
            continue;
        }
        if (declaration == Declaration::Refused)
            return false;
        k.scope.emplace_back(prefix, value);
        k.events.push_back({Event::StartPrefix, prefix, value});
    }
    std::string_view prefix, local;
    if (!SplitName(element.name(), prefix, local) || prefix == "xml" || prefix == "xmlns")
        return false;
    const std::string_view* uri = Bound(k, prefix);
    if (!prefix.empty() && !uri)
        return false;
    Event start{Event::Start, uri ? *uri : std::string_view(), local, k.attributes.size(), 0};
    k.seen.Clear();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
            continue;
        std::string_view ap, al;
        if (!SplitName(name, ap, al) || ap == "xmlns")
            return false;
        std::string_view au;
        if (ap == "xml") {
            au = kXmlNs;
        } else if (!ap.empty()) {
            const std::string_view* bound = Bound(k, ap);
            if (!bound)
                return false;
            au = *bound;
        }
        // Two names of one namespace and local name are one attribute given twice; without a
        // prefixed name, only when their names are, which was refused above.
        if (prefixed && !k.seen.Add(au, al))
            return false;
        k.attributes.push_back({au, al, a.value()});
    }
    start.attrCount = k.attributes.size() - start.attrBegin;
    k.events.push_back(start);
    return true;
}

void EndTag(Scratch& k) {
    k.events.push_back({Event::End, {}, {}});
    const std::size_t mark = k.scopeMarks.back();
    k.scopeMarks.pop_back();
    // The last declared first, as Xerces-C ends them: the builder finds each at its top.
    for (std::size_t i = k.scope.size(); i-- > mark;)
        k.events.push_back({Event::EndPrefix, k.scope[i].first, {}});
    k.scope.resize(mark);
}

// The elements and texts below the document, in document order, without recursion.
bool Gather(Scratch& k, pugi::xml_node root) {
    pugi::xml_node node = root;
    while (true) {
        if (node.type() == pugi::node_element) {
            if (!StartTag(k, node))
                return false;
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            EndTag(k);
        } else if (node.type() == pugi::node_pcdata) {
            const char* text = node.value();
            k.events.push_back({Event::Text, std::string_view(text, std::strlen(text)), {}});
        } else {
            return false;
        }
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == root.parent())
                return true;
            EndTag(k);
        }
        node = node.next_sibling();
    }
}

// Kept between answers: the buffer, the document's pages and the event lists are reused
// rather than allocated for each call. A parse lends the idle one, or makes its own when
// another parse has it.
std::mutex g_scratchMutex;
std::unique_ptr<Scratch> g_idleScratch;

class LentScratch {
public:
    LentScratch() {
        {
            std::lock_guard lock(g_scratchMutex);
            scratch_ = std::move(g_idleScratch);
        }
        if (!scratch_)
            scratch_ = std::make_unique<Scratch>();
    }
    ~LentScratch() {
        // A large answer's buffer is not kept.
        if (scratch_->buffer.capacity() > kSmallResponseBytes)
            return;
        std::lock_guard lock(g_scratchMutex);
        if (!g_idleScratch)
            g_idleScratch = std::move(scratch_);
    }
    LentScratch(const LentScratch&) = delete;
    LentScratch& operator=(const LentScratch&) = delete;
    Scratch& operator*() const { return *scratch_; }

private:
    std::unique_ptr<Scratch> scratch_;
};

} // namespace

std::optional<SOAPResponse> ReadSmallResponse(std::string_view bytes,
                                              const CallDeadline* deadline) {
    std::size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3; // a UTF-8 byte order mark
    if (!SkipDeclaration(bytes, pos) || !ScanText(bytes, pos))
        return std::nullopt;
    const LentScratch lent;
    Scratch& k = *lent;
    k.buffer.assign(bytes.substr(pos));
    constexpr unsigned options =
        pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = k.document.load_buffer_inplace(
        k.buffer.data(), k.buffer.size(), options, pugi::encoding_utf8);
    if (!parsed)
        return std::nullopt;
    k.events.clear();
    k.attributes.clear();
    k.scope.clear();
    k.scopeMarks.clear();
    const pugi::xml_node root = k.document.document_element();
    if (!root || !Gather(k, root))
        return std::nullopt;
    TreeBuilder builder(bytes.size(), &k.tree, deadline);
    for (const Event& e : k.events) {
        switch (e.kind) {
        case Event::StartPrefix:
            builder.StartPrefixMapping(e.a, e.b);
            break;
        case Event::Start:
            builder.StartElement(e.a, e.b, k.attributes.data() + e.attrBegin, e.attrCount);
            break;
        case Event::Text:
            if (builder.WantsCharacters())
                builder.Characters(e.a);
            break;
        case Event::End:
            builder.EndElement();
            break;
        case Event::EndPrefix:
            builder.EndPrefixMapping(e.a);
            break;
        }
    }
    return builder.Finish();
}

void ReleaseSmallReader() {
    std::lock_guard lock(g_scratchMutex);
    g_idleScratch.reset();
}

} // namespace kf::easysoap::detail
