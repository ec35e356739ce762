// The parameter tree of a response, built from parser events in UTF-8. Both response parsers
// (the streaming one for any size, the small-answer one) feed this one builder, so the rules
// of the tree (the envelope, the fault, nil, arrays, href references) exist once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapresponse.h"

namespace kf::easysoap::detail {

// One attribute of a start tag as the parser reports it, namespace declarations left out.
struct ParsedAttribute {
    std::string_view uri, local, value;
};

class TreeBuilder {
    struct Open {
        SOAPParameter* param; // none outside the Body's elements and inside a fault
        // A plain item that joins its parent's block of item texts when it ends: no element
        // is made for it (param is none), unless a child turns it into one. Its name.
        const SOAPParameter* item = nullptr;
        // A record that joins its parent's block of records when it ends (param is none):
        // the shape its fields follow. Its fields are open with `field` set.
        const SOAPParameter* record = nullptr;
        bool field = false;
    };
    struct NameEntry {
        std::string local, ns;
        SOAPParameter element; // holds the shared name
    };

public:
    // The builder's working lists, which a parser may keep from one answer to the next so that
    // they are not made again for each (the names stay shared: they are immutable and counted).
    class Storage {
        friend class TreeBuilder;
        std::vector<Open> open;
        // The text of the element open at each depth (of those the builder keeps a text of),
        // kept between elements so that its room is made once.
        std::vector<std::string> texts;
        std::vector<std::size_t> childHint; // per depth: children of the last compound element
        std::vector<std::pair<std::string_view, std::string_view>> prefixes;
        std::vector<NameEntry> names;
        std::size_t lastName = 0;
    };

    // storage: kept by the caller, or none for the builder's own. deadline: when reading must
    // have ended (checked every so many elements), or none.
    explicit TreeBuilder(std::size_t bytes, Storage* storage = nullptr,
                         const CallDeadline* deadline = nullptr);

    // Declarations of an element are reported before its start and ended after its end; the
    // texts stay valid until then (the parser keeps them).
    void StartPrefixMapping(std::string_view prefix, std::string_view uri);
    void EndPrefixMapping(std::string_view prefix);
    void StartElement(std::string_view uri, std::string_view local,
                      const ParsedAttribute* attributes, std::size_t count);
    void EndElement();
    // False when no text is kept at this point, so the parser need not convert any.
    bool WantsCharacters() const {
        if (faultChild_)
            return true;
        if (s_.open.empty())
            return false;
        const Open& top = s_.open.back();
        return top.item || top.field || (top.record && recordFields_ == 0) ||
               (top.param && top.param->HasNoChildren());
    }
    void Characters(std::string_view text);

    // After the last event: the response, SOAPFaultException for a fault, SOAPException when
    // the envelope has no Body or a reference cannot be resolved.
    SOAPResponse Finish();

private:
    static constexpr std::size_t kMaxSharedNames = 64;

    void StartBodyElement(std::string_view uri, std::string_view local,
                          const ParsedAttribute* attributes, std::size_t count, int depth);
    std::unique_ptr<SOAPParameter> NewElement(std::string_view local, std::string_view uri);
    // The element holding the shared name, made when there is room for one more; none when
    // the names are full.
    const SOAPParameter* SharedName(std::string_view local, std::string_view uri);
    // The plain item open at that depth gets a child: it becomes an element of its parent.
    void MakeElement(std::size_t depth);
    // The record open at that depth does not fit its block: it becomes an element of its
    // parent with the fields read so far, and so does the field open in it, if any.
    void MakeRecord(std::size_t depth);
    // Whether the element, or one of its children, is the target of an id: such an element
    // never begins a block, which would leave it without its texts.
    bool HoldsId(const SOAPParameter& p) const;
    void OpenElement(SOAPParameter* p);
    const std::string_view* LookupPrefix(std::string_view prefix) const;
    void CopyAttributes(SOAPParameter& p, const ParsedAttribute* attributes, std::size_t count);
    void ReserveItems(SOAPParameter& p, std::string_view arrayType) const;
    void Resolve(SOAPParameter& p, int depth);
    // Raises the deadline's exception once it has passed.
    void CheckDeadline() const;

    std::size_t bytes_;
    const CallDeadline* deadline_;
    std::unique_ptr<Storage> own_;
    Storage& s_;
    bool inBody_ = false, bodySeen_ = false, firstSeen_ = false;
    int bodyDepth_ = 0;
    std::unique_ptr<SOAPParameter> method_;
    std::vector<std::unique_ptr<SOAPParameter>> others_; // multiRef targets
    std::vector<SOAPParameter::Array> discarded_;        // replaced by href content
    std::unordered_map<std::string, const SOAPParameter*> ids_;
    std::unordered_set<const SOAPParameter*> idTargets_;
    std::string recordTexts_;      // the texts of the open record's fields read so far
    std::size_t recordFields_ = 0; // and their number
    std::unordered_set<const SOAPParameter*> path_;
    std::size_t hrefs_ = 0, nodes_ = 0, resolved_ = 0;
    bool fault_ = false;
    int faultDepth_ = -1;
    bool faultSeen_[3] = {false, false, false};
    std::string faultText_[3];
    std::string* faultChild_ = nullptr;
};

} // namespace kf::easysoap::detail

namespace kf::easysoap::detail {

// Reads a small answer with pugixml into the tree; nothing when the text holds anything this reader
// does not check as Xerces-C does (an encoding other than UTF-8, a comment, CDATA, a processing
// instruction, a name outside ASCII, a duplicate attribute, an unbound prefix, anything not
// well-formed, ...): the streaming path reads it then. Raises what TreeBuilder::Finish raises.
std::optional<SOAPResponse> ReadSmallResponse(std::string_view bytes,
                                              const CallDeadline* deadline = nullptr);
// Frees what the reader keeps between answers (see ReleaseLibraryResources).
void ReleaseSmallReader();

// Reads an answer of any size in place, in one pass that feeds the builder; nothing when the
// text holds anything this reader does not check as Xerces-C does (what the small-answer reader
// leaves, and end tags that do not match): the streaming path reads it then. Raises what the
// builder raises.
std::optional<SOAPResponse> ReadLargeResponse(std::string_view bytes,
                                              const CallDeadline* deadline = nullptr);

} // namespace kf::easysoap::detail
