// Large answers, read in place: the whole answer is in memory when it is parsed, so one pass over
// it checks the text as Xerces-C would and feeds the tree builder as it goes, with no copy of the
// text and no document of its own. Texts and attribute values without references or line ends
// reach the builder as views of the answer; the others are decoded into a buffer kept for the
// pass. The checks are those of the small-answer reader (characters, references, names,
// namespaces, duplicate attributes, a single root, nothing but elements and text), with
// matching end tags on top; whatever this reader cannot vouch for is read again by Xerces-C,
// which then gives the answer or its refusal.
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attributelimit.h"
#include "kf/easysoap/soapexception.h"
#include "seennames.h"
#include "treebuilder.h"
#include "xmlchars.h"

namespace kf::easysoap::detail {
namespace {

// Bytes that stand for themselves: printable ASCII but markup, in character data also tab and
// line feed ('>' is checked for "]]>", carriage returns are line ends to normalise); in
// attribute values also '>' (white space there becomes a space).
struct ByteTables {
    bool text[256] = {};
    bool value[256] = {};
    constexpr ByteTables() {
        for (int c = 0x20; c < 0x80; ++c) {
            text[c] = c != '<' && c != '&' && c != '>';
            value[c] = c != '<' && c != '&' && c != '"' && c != '\'';
        }
        text[0x09] = text[0x0A] = true;
    }
};
constexpr ByteTables kBytes;

constexpr std::size_t kMaxOpen = 1000;

class Scanner {
public:
    Scanner(std::string_view s, TreeBuilder& builder) : s_(s), b_(builder) {}

    // The builder's refusal, kept while the rest of the text is checked: when all of it passes,
    // Xerces-C would have reached the same point and given the same refusal.
    std::exception_ptr Refusal() const { return refusal_; }

    // The document from pos (past a declaration): white space, the root element, white space.
    bool Document(std::size_t pos) {
        i_ = pos;
        SkipSpaces();
        if (!AtStartTag() || !StartTag())
            return false;
        while (!open_.empty()) {
            if (!Text() || i_ + 1 >= s_.size())
                return false;
            if (s_[i_ + 1] == '/') {
                if (!EndTag())
                    return false;
            } else if (!AtStartTag() || !StartTag()) {
                return false; // comments, CDATA, processing instructions, stray '<'
            }
        }
        SkipSpaces();
        return i_ == s_.size();
    }

private:
    struct Open {
        std::string_view qname;
        std::size_t scopeMark;
    };
    struct Resolved {
        std::string_view qname, uri, local; // no qname: not used yet
        std::size_t scopeChanges = 0;
    };
    struct RawAttribute {
        std::string_view name, value;
        bool plain; // no reference, no white space but ' '
    };

    // One event to the builder, until it refuses one.
    template <class Event> void Feed(const Event& event) {
        if (refusal_)
            return;
        try {
            event();
        } catch (const SOAPSocketException&) {
            throw; // the call's deadline: nothing more is read
        } catch (const SOAPException&) {
            refusal_ = std::current_exception();
        }
    }

    bool AtStartTag() const {
        return i_ + 1 < s_.size() && s_[i_] == '<' && IsNameStart(s_[i_ + 1]);
    }

    bool SkipSpaces() {
        const std::size_t from = i_;
        while (i_ < s_.size() && IsSpace(s_[i_]))
            ++i_;
        return i_ > from;
    }

    std::string_view Name() {
        const std::size_t from = i_;
        while (i_ < s_.size() && (IsNameChar(s_[i_]) || s_[i_] == ':'))
            ++i_;
        return s_.substr(from, i_ - from);
    }

    // Character data up to the next '<' (or the end, refused by the caller).
    bool Text() {
        const std::size_t from = i_, n = s_.size();
        bool plain = true;
        while (true) {
            while (i_ < n && kBytes.text[static_cast<unsigned char>(s_[i_])])
                ++i_;
            if (i_ >= n || s_[i_] == '<')
                break;
            const char c = s_[i_];
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!SkipUtf8(s_, i_))
                    return false;
            } else if (c == '>') {
                if (i_ - from >= 2 && s_[i_ - 1] == ']' && s_[i_ - 2] == ']')
                    return false;
            } else if (c == '&') {
                if (!SkipReference(s_, i_))
                    return false;
                plain = false;
            } else if (c == '\r') {
                plain = false;
            } else {
                return false; // a control character
            }
            ++i_;
        }
        if (i_ == from || refusal_ || !b_.WantsCharacters())
            return true;
        const std::string_view raw = s_.substr(from, i_ - from);
        if (!plain) {
            Decode(raw, false, text_);
            Feed([&] { b_.Characters(text_); });
        } else {
            Feed([&] { b_.Characters(raw); });
        }
        return true;
    }

    // raw with its references replaced and its line ends normalised; in an attribute value
    // every white space character becomes a space (those written as references stay).
    static void Decode(std::string_view raw, bool attribute, std::string& out) {
        out.clear();
        for (std::size_t k = 0; k < raw.size(); ++k) {
            const char c = raw[k];
            if (c == '&') {
                std::uint32_t value = 0;
                SkipReference(raw, k, &value); // checked by the scan
                AppendUtf8(out, value);
            } else if (c == '\r') {
                if (k + 1 < raw.size() && raw[k + 1] == '\n')
                    ++k;
                out += attribute ? ' ' : '\n';
            } else if (attribute && (c == '\t' || c == '\n')) {
                out += ' ';
            } else {
                out += c;
            }
        }
    }

    // At '<' and a name start: the tag, its declarations into scope, its names resolved, then
    // the start (and for an empty element the end) reported.
    bool StartTag() {
        ++i_;
        const std::string_view qname = Name();
        raw_.clear();
        bool empty = false;
        const std::size_t n = s_.size();
        while (true) {
            const bool space = SkipSpaces();
            if (i_ >= n)
                return false;
            if (s_[i_] == '>') {
                ++i_;
                break;
            }
            if (s_[i_] == '/') {
                if (i_ + 1 >= n || s_[i_ + 1] != '>')
                    return false;
                i_ += 2;
                empty = true;
                break;
            }
            if (!space || !IsNameStart(s_[i_]))
                return false;
            const std::string_view name = Name();
            SkipSpaces();
            if (i_ >= n || s_[i_] != '=')
                return false;
            ++i_;
            SkipSpaces();
            if (i_ >= n || (s_[i_] != '"' && s_[i_] != '\''))
                return false;
            const char quote = s_[i_++];
            const std::size_t from = i_;
            bool plain = true;
            while (true) {
                while (i_ < n && kBytes.value[static_cast<unsigned char>(s_[i_])])
                    ++i_;
                if (i_ >= n)
                    return false;
                const char c = s_[i_];
                if (c == quote)
                    break;
                if (static_cast<unsigned char>(c) >= 0x80) {
                    if (!SkipUtf8(s_, i_))
                        return false;
                } else if (c == '&') {
                    if (!SkipReference(s_, i_))
                        return false;
                    plain = false;
                } else if (c == '\t' || c == '\n' || c == '\r') {
                    plain = false;
                } else if (c != '"' && c != '\'') {
                    return false; // '<' or a control character
                }
                ++i_;
            }
            raw_.push_back({name, s_.substr(from, i_ - from), plain});
            if (raw_.size() > kMaxAttributes)
                RefuseTooManyAttributes(); // whatever refusal the builder holds: as Xerces-C's
            ++i_;
        }
        const std::size_t mark = scope_.size();
        if (!Declare())
            return false;
        const Resolved* resolved = Resolve(qname);
        if (resolved == nullptr)
            return false;
        if (!Attributes())
            return false;
        Feed([&] {
            b_.StartElement(resolved->uri, resolved->local, attributes_.data(), attributes_.size());
        });
        if (empty) {
            Feed([&] { b_.EndElement(); });
            EndScope(mark);
        } else {
            // The builder refuses far less nesting; past that the checks would only hold memory.
            if (open_.size() >= kMaxOpen)
                return false;
            open_.push_back({qname, mark});
        }
        return true;
    }

    // The namespace declarations of the tag, in their order; duplicate attribute names refused.
    bool Declare() {
        if (raw_.empty())
            return true;
        seen_.Clear();
        seen_.Expect(raw_.size());
        prefixed_ = false;
        for (std::size_t k = 0; k < raw_.size(); ++k) {
            const std::string_view name = raw_[k].name, value = raw_[k].value;
            if (!seen_.Add(name))
                return false;
            std::string_view prefix;
            const Declaration declaration = ReadDeclaration(name, value, prefix);
            if (declaration == Declaration::None) {
                prefixed_ = prefixed_ || name.find(':') != std::string_view::npos;
                continue;
            }
            // Namespace names written with references or white space are left to Xerces-C.
            if (declaration == Declaration::Refused || !raw_[k].plain)
                return false;
            scope_.emplace_back(prefix, value);
            ++scopeChanges_;
            Feed([&] { b_.StartPrefixMapping(prefix, value); });
        }
        return true;
    }

    // The other attributes, names resolved, values decoded; one namespace and local name given
    // twice is refused.
    bool Attributes() {
        attributes_.clear();
        if (raw_.empty())
            return true;
        if (values_.size() < raw_.size())
            values_.resize(raw_.size());
        // Without a prefixed name, two attributes are one given twice only when their names
        // are, which Declare refused.
        seen_.Clear();
        if (prefixed_)
            seen_.Expect(raw_.size());
        for (std::size_t k = 0; k < raw_.size(); ++k) {
            const std::string_view name = raw_[k].name;
            if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
                continue;
            std::string_view ap, al, au;
            if (!SplitName(name, ap, al) || ap == "xmlns")
                return false;
            if (ap == "xml") {
                au = kXmlNs;
            } else if (!ap.empty()) {
                const std::string_view* bound = Bound(ap);
                if (!bound)
                    return false;
                au = *bound;
            }
            if (prefixed_ && !seen_.Add(au, al))
                return false;
            std::string_view value = raw_[k].value;
            if (!raw_[k].plain) {
                Decode(value, true, values_[k]);
                value = values_[k];
            }
            attributes_.push_back({au, al, value});
        }
        return true;
    }

    bool EndTag() {
        i_ += 2;
        if (Name() != open_.back().qname)
            return false;
        SkipSpaces();
        if (i_ >= s_.size() || s_[i_] != '>')
            return false;
        ++i_;
        Feed([&] { b_.EndElement(); });
        EndScope(open_.back().scopeMark);
        open_.pop_back();
        return true;
    }

    void EndScope(std::size_t mark) {
        if (mark == scope_.size())
            return;
        // The last declared first, as Xerces-C ends them: the builder finds each at its top.
        for (std::size_t k = scope_.size(); k-- > mark;)
            Feed([&] { b_.EndPrefixMapping(scope_[k].first); });
        scope_.resize(mark);
        ++scopeChanges_;
    }

    // An element's name split and its prefix bound; none when the name is refused. Elements
    // repeat a few names (those of an array's records, say, in turn): the names resolved last
    // are kept while the declarations in scope stay the same.
    const Resolved* Resolve(std::string_view qname) {
        // From the one found last on: the name of the tag before (as an array's items repeat
        // it), then the one resolved after it (as the fields of records follow each other).
        for (std::size_t n = 0, k = lastResolved_; n < resolved_.size(); ++n) {
            const Resolved& r = resolved_[k];
            if (r.scopeChanges == scopeChanges_ && r.qname == qname) {
                lastResolved_ = k;
                return &r;
            }
            k = k + 1 == resolved_.size() ? 0 : k + 1;
        }
        std::string_view prefix, local;
        if (!SplitName(qname, prefix, local) || prefix == "xml" || prefix == "xmlns")
            return nullptr;
        const std::string_view* uri = Bound(prefix);
        if (!prefix.empty() && !uri)
            return nullptr;
        lastResolved_ = nextResolved_;
        Resolved& r = resolved_[nextResolved_];
        nextResolved_ = (nextResolved_ + 1) % resolved_.size();
        r = {qname, uri ? *uri : std::string_view(), local, scopeChanges_};
        return &r;
    }

    const std::string_view* Bound(std::string_view prefix) const {
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (it->first == prefix)
                return &it->second;
        }
        return nullptr;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    TreeBuilder& b_;
    std::vector<Open> open_;
    std::vector<std::pair<std::string_view, std::string_view>> scope_; // prefix, URI
    std::vector<RawAttribute> raw_;
    std::vector<std::string> values_; // decoded attribute values, by position in the tag
    std::vector<ParsedAttribute> attributes_;
    SeenNames seen_;        // the names of the tag read so far
    bool prefixed_ = false; // whether an attribute of the tag has a prefixed name
    std::string text_;
    std::exception_ptr refusal_;
    std::size_t scopeChanges_ = 0; // declarations made or ended so far
    std::array<Resolved, 8> resolved_{};
    std::size_t nextResolved_ = 0; // the one replaced next
    std::size_t lastResolved_ = 0; // the one found or made last
};

} // namespace

std::optional<SOAPResponse> ReadLargeResponse(std::string_view bytes,
                                              const CallDeadline* deadline) {
    std::size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3; // a UTF-8 byte order mark
    if (!SkipDeclaration(bytes, pos))
        return std::nullopt;
    TreeBuilder builder(bytes.size(), nullptr, deadline);
    Scanner scanner(bytes, builder);
    if (!scanner.Document(pos))
        return std::nullopt;
    if (scanner.Refusal())
        std::rethrow_exception(scanner.Refusal());
    return builder.Finish();
}

} // namespace kf::easysoap::detail
