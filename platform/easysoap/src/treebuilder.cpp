#include "treebuilder.h"

#include <algorithm>

#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"
#include "seennames.h"

namespace kf::easysoap::detail {
namespace {

constexpr int kMaxDepth = 200;
// A call's deadline is looked at once in so many elements: the clock costs more than one.
constexpr std::size_t kDeadlineEvery = 4096;
// Elements of the decoded tree, href copies included: room for arrays of a million
// structures, a bound on what references can multiply.
constexpr std::size_t kMaxNodes = 8'000'000;
constexpr const char* kXsi1999Ns = "http://www.w3.org/1999/XMLSchema-instance";
constexpr const char* kXmlnsNs = "http://www.w3.org/2000/xmlns/";
constexpr const char* kXmlNs = "http://www.w3.org/XML/1998/namespace";

const SOAPQName kHref("href");

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// xsi:nil or xsi:null (of either schema year) "true" or "1"; of each name the first such
// attribute counts. One pass over the attributes, which may be thousands.
bool IsNil(const SOAPParameter& p) {
    if (p.GetAttributes().empty())
        return false;
    static constexpr std::string_view kXsi = kXsiNs, kXsi1999 = kXsi1999Ns;
    const SOAPQName* found[4] = {}; // by year, then name
    for (const auto& [key, v] : p.GetAttributes()) {
        const std::string_view ns = key.ns, local = key.name;
        const int year = ns == kXsi ? 0 : ns == kXsi1999 ? 2 : -1;
        if (year < 0)
            continue;
        const int name = local == "nil" ? 0 : local == "null" ? 1 : -1;
        if (name >= 0 && !found[year + name])
            found[year + name] = &v;
    }
    for (const SOAPQName* v : found) {
        if (v && v->ns.empty() && (v->name == "true" || v->name == "1"))
            return true;
    }
    return false;
}

std::size_t CountNodes(const SOAPParameter& p) {
    std::size_t n = 1;
    for (const auto& c : p.GetArray())
        n += CountNodes(*c);
    return n;
}

} // namespace

TreeBuilder::TreeBuilder(std::size_t bytes, Storage* storage, const CallDeadline* deadline)
    : bytes_(bytes), deadline_(deadline), own_(storage ? nullptr : std::make_unique<Storage>()),
      s_(storage ? *storage : *own_) {
    s_.open.clear();
    s_.prefixes.clear();
    // Open items point at their names: the list never moves.
    s_.names.reserve(kMaxSharedNames);
    s_.childHint.assign(s_.childHint.size(), 0);
}

void TreeBuilder::StartPrefixMapping(std::string_view prefix, std::string_view uri) {
    s_.prefixes.emplace_back(prefix, uri);
}

void TreeBuilder::EndPrefixMapping(std::string_view prefix) {
    for (auto it = s_.prefixes.rbegin(); it != s_.prefixes.rend(); ++it) {
        if (it->first == prefix) {
            s_.prefixes.erase(std::next(it).base());
            break;
        }
    }
}

// The first element of the Body becomes the method, later Body elements are kept only as
// targets of href="#id" references, which are resolved once the text is read.
void TreeBuilder::StartElement(std::string_view uri, std::string_view local,
                               const ParsedAttribute* attributes, std::size_t count) {
    const int depth = static_cast<int>(s_.open.size());
    if (depth == 0) {
        if (local != "Envelope" || uri != kSoapEnvNs)
            throw SOAPException("Invalid response: not a SOAP 1.1 envelope");
    } else if (depth == 1 && !inBody_ && !bodySeen_ && local == "Body") {
        inBody_ = bodySeen_ = true;
        bodyDepth_ = 1;
    } else if (inBody_) {
        StartBodyElement(uri, local, attributes, count, depth - bodyDepth_ - 1);
        return;
    }
    s_.open.push_back({nullptr});
}

void TreeBuilder::EndElement() {
    Open& e = s_.open.back();
    const std::size_t depth = s_.open.size() - 1;
    if (e.field) {
        SOAPParameter::AppendBlockText(recordTexts_, s_.texts[depth]);
        ++recordFields_;
    } else if (e.record) {
        if (recordFields_ == e.record->GetArray().size())
            s_.open[s_.open.size() - 2].param->AppendRecord(recordTexts_);
        else
            MakeRecord(s_.open.size() - 1); // fewer fields: an element as any other
    }
    if (e.item) {
        s_.open[s_.open.size() - 2].param->AppendItemText(*e.item, s_.texts[depth]);
    } else if (e.param) {
        SOAPParameter& p = *e.param;
        if (IsNil(p)) {
            p.SetNull(true);
        } else if (p.HasNoChildren()) {
            p.SetValue(s_.texts[depth]);
        } else {
            p.SetIsStruct();
            // The next sibling likely has as many children: its vector is made that size.
            s_.childHint[s_.open.size() - 1] =
                p.HasItemBlock() || p.HasRecordBlock() ? 0 : std::as_const(p).GetArray().size();
        }
    }
    if (faultChild_ && static_cast<int>(s_.open.size()) - bodyDepth_ - 2 == faultDepth_ + 1) {
        faultChild_ = nullptr;
    }
    s_.open.pop_back();
    if (inBody_ && static_cast<int>(s_.open.size()) == bodyDepth_)
        inBody_ = false;
}

void TreeBuilder::Characters(std::string_view text) {
    if (faultChild_)
        faultChild_->append(text);
    // The text of an element with children is not kept.
    if (!s_.open.empty()) {
        Open& top = s_.open.back();
        if (top.item || top.field || (top.record && recordFields_ == 0) ||
            (top.param && top.param->HasNoChildren()))
            s_.texts[s_.open.size() - 1].append(text);
    }
}

SOAPResponse TreeBuilder::Finish() {
    if (!bodySeen_)
        throw SOAPException("Invalid response: the envelope has no Body");
    if (fault_)
        throw SOAPFaultException(
            FormatFaultMessage(Trim(faultText_[0]), Trim(faultText_[1]), Trim(faultText_[2])));
    if (!method_)
        return SOAPResponse();
    if (hrefs_ > 0)
        Resolve(*method_, 0);
    return SOAPResponse(std::move(*method_));
}

void TreeBuilder::StartBodyElement(std::string_view uri, std::string_view local,
                                   const ParsedAttribute* attributes, std::size_t count,
                                   int depth) {
    if (depth > kMaxDepth)
        throw SOAPException("Invalid response: elements nested too deeply");
    if (++nodes_ > kMaxNodes)
        throw SOAPException("Invalid response: too many elements");
    if (nodes_ % kDeadlineEvery == 0)
        CheckDeadline();
    if (faultDepth_ >= 0) {
        // The fault's code, string and detail are texts of its children.
        if (depth == faultDepth_ + 1 && !faultChild_) {
            static const char* const names[] = {"faultcode", "faultstring", "detail"};
            for (int i = 0; i < 3; ++i) {
                if (local == names[i] && !faultSeen_[i]) {
                    faultSeen_[i] = true;
                    faultChild_ = &faultText_[i];
                }
            }
        }
        s_.open.push_back({nullptr});
        return;
    }
    SOAPParameter* p = nullptr;
    if (depth == 0) {
        if (!firstSeen_) {
            firstSeen_ = true;
            if (local == "Fault" && uri == kSoapEnvNs) {
                fault_ = true;
                faultDepth_ = 0;
                s_.open.push_back({nullptr});
                return;
            }
            method_ = NewElement(local, uri);
            p = method_.get();
        } else {
            others_.push_back(std::make_unique<SOAPParameter>(local, uri));
            p = others_.back().get();
        }
    } else {
        const std::size_t top = s_.open.size() - 1;
        if (s_.open[top].item) {
            MakeElement(top);
        } else if (const SOAPParameter* shape = s_.open[top].record) {
            // The next field of the record, as the shape names it, is read as a text.
            const SOAPParameter::Array& fields = shape->GetArray();
            if (count == 0 && recordFields_ < fields.size() &&
                fields[recordFields_]->GetName().name == local &&
                fields[recordFields_]->GetName().ns == uri) {
                OpenElement(nullptr);
                s_.open.back().field = true;
                return;
            }
            MakeRecord(top);
        } else if (s_.open[top].field) {
            MakeRecord(top - 1);
        }
        SOAPParameter* parent = s_.open.back().param;
        if (parent && count == 0 && !parent->HasNoChildren()) {
            // A record like the ones before it joins their block.
            if (const SOAPParameter* shape = parent->RecordShapeFor(local, uri);
                shape && (parent->HasRecordBlock() || !HoldsId(*shape))) {
                OpenElement(nullptr);
                s_.open.back().record = shape;
                recordTexts_.clear();
                recordFields_ = 0;
                return;
            }
            // A plain item like the ones before it joins their block.
            const SOAPParameter* named = SharedName(local, uri);
            if (named && parent->TakesItem(*named) &&
                (parent->HasItemBlock() || !HoldsId(*std::as_const(*parent).GetArray()[0]))) {
                OpenElement(nullptr);
                s_.open.back().item = named;
                return;
            }
        }
        if (parent) {
            SOAPParameter::Array& siblings = parent->GetArray();
            if (siblings.empty()) {
                const std::size_t hint = s_.childHint[s_.open.size() - 1];
                if (hint > 0 && hint <= 64)
                    siblings.reserve(hint);
            }
            siblings.push_back(NewElement(local, uri));
            p = siblings.back().get();
        }
    }
    if (p)
        CopyAttributes(*p, attributes, count);
    OpenElement(p);
}

void TreeBuilder::OpenElement(SOAPParameter* p) {
    while (s_.texts.size() <= s_.open.size())
        s_.texts.emplace_back();
    while (s_.childHint.size() <= s_.open.size())
        s_.childHint.push_back(0);
    s_.texts[s_.open.size()].clear();
    s_.open.push_back({p});
}

void TreeBuilder::MakeElement(std::size_t depth) {
    Open& e = s_.open[depth];
    SOAPParameter::Array& siblings = s_.open[depth - 1].param->GetArray(); // the block made
    siblings.push_back(std::make_unique<SOAPParameter>());
    siblings.back()->ShareName(*e.item);
    e.param = siblings.back().get();
    e.item = nullptr;
}

void TreeBuilder::MakeRecord(std::size_t depth) {
    Open& e = s_.open[depth];
    const SOAPParameter& shape = *e.record;
    // The block made into elements; the shape stays, as the first record.
    SOAPParameter::Array& siblings = s_.open[depth - 1].param->GetArray();
    const SOAPParameter::Array& fields = shape.GetArray();
    siblings.push_back(std::make_unique<SOAPParameter>());
    SOAPParameter& record = *siblings.back();
    record.ShareName(shape);
    std::size_t n = 0;
    const auto addField = [&]() -> SOAPParameter& {
        auto& field = record.GetArray().emplace_back(std::make_unique<SOAPParameter>());
        field->ShareName(*fields[n++]);
        return *field;
    };
    SOAPParameter::ForEachText(recordTexts_,
                               [&](std::string_view text) { addField().SetValue(text); });
    e.param = &record;
    e.record = nullptr;
    if (depth + 1 < s_.open.size() && s_.open[depth + 1].field) {
        s_.open[depth + 1].param = &addField();
        s_.open[depth + 1].field = false;
    }
}

bool TreeBuilder::HoldsId(const SOAPParameter& p) const {
    if (idTargets_.empty())
        return false;
    if (idTargets_.contains(&p))
        return true;
    for (const auto& child : p.GetArray()) {
        if (idTargets_.contains(child.get()))
            return true;
    }
    return false;
}

// Elements repeat a few names: each name is made once per response and shared.
std::unique_ptr<SOAPParameter> TreeBuilder::NewElement(std::string_view local,
                                                       std::string_view uri) {
    auto element = std::make_unique<SOAPParameter>();
    if (const SOAPParameter* named = SharedName(local, uri))
        element->ShareName(*named);
    else
        element->SetName(local, uri);
    return element;
}

const SOAPParameter* TreeBuilder::SharedName(std::string_view local, std::string_view uri) {
    for (std::size_t i = 0; i < s_.names.size(); ++i) {
        NameEntry& n = s_.names[(s_.lastName + i) % s_.names.size()];
        if (n.local == local && n.ns == uri) {
            s_.lastName = (s_.lastName + i) % s_.names.size();
            return &n.element;
        }
    }
    if (s_.names.size() >= kMaxSharedNames)
        return nullptr;
    s_.names.push_back({std::string(local), std::string(uri), SOAPParameter(local, uri)});
    s_.lastName = s_.names.size() - 1;
    return &s_.names.back().element;
}

const std::string_view* TreeBuilder::LookupPrefix(std::string_view prefix) const {
    for (auto it = s_.prefixes.rbegin(); it != s_.prefixes.rend(); ++it) {
        if (it->first == prefix)
            return &it->second;
    }
    return nullptr;
}

void TreeBuilder::CopyAttributes(SOAPParameter& p, const ParsedAttribute* attributes,
                                 std::size_t count) {
    // Room made once: an element may carry thousands.
    if (count > 1)
        p.ReserveAttributes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view ns = attributes[i].uri, local = attributes[i].local;
        const std::string_view value = attributes[i].value;
        if (ns == kXmlnsNs)
            continue;
        if (ns.empty() && local == "id") {
            ids_.emplace(value, &p);
            idTargets_.insert(&p);
            continue;
        }
        if (ns.empty() && local == "href") {
            // Kept until the references are resolved.
            p.AddNewAttribute("href", {}, value);
            ++hrefs_;
            continue;
        }
        if (local == "arrayType" && ns == kSoapEncNs)
            ReserveItems(p, value);
        // Values of the form prefix:name are resolved, so xsi:type and arrayType compare by
        // namespace; other texts stay as they are. The parsers refused a name given twice:
        // each is new.
        const std::size_t colon = value.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            const std::string_view prefix = value.substr(0, colon);
            const std::string_view* bound = prefix == "xml" ? nullptr : LookupPrefix(prefix);
            if (bound || prefix == "xml") {
                p.AddNewAttribute(local, ns, value.substr(colon + 1), bound ? *bound : kXmlNs);
                continue;
            }
        }
        p.AddNewAttribute(local, ns, value);
    }
}

// Room for the items an array announces, so a large array is not moved as it grows;
// never more than the text could hold.
void TreeBuilder::ReserveItems(SOAPParameter& p, std::string_view arrayType) const {
    const std::size_t open = arrayType.rfind('[');
    if (open == std::string_view::npos || arrayType.back() != ']')
        return;
    std::size_t n = 0;
    for (std::size_t i = open + 1; i + 1 < arrayType.size(); ++i) {
        if (arrayType[i] < '0' || arrayType[i] > '9' || n > kMaxNodes)
            return;
        n = n * 10 + static_cast<std::size_t>(arrayType[i] - '0');
    }
    p.GetArray().reserve(std::min(n, bytes_ / 4));
}

void TreeBuilder::CheckDeadline() const {
    if (deadline_ && std::chrono::steady_clock::now() >= deadline_->at)
        throw SOAPSocketException(deadline_->message);
}

// Replaces every href="#id" by the content of the element of that id, recursively.
void TreeBuilder::Resolve(SOAPParameter& p, int depth) {
    if (depth > kMaxDepth)
        throw SOAPException("Invalid response: elements nested too deeply");
    if (++resolved_ % kDeadlineEvery == 0)
        CheckDeadline();
    const SOAPParameter* content = &p;
    if (const SOAPQName* href = p.GetAttribute(kHref)) {
        const std::string ref = href->name;
        p.RemoveAttribute(kHref);
        if (!ref.empty() && ref[0] == '#') {
            auto it = ids_.find(ref.substr(1));
            if (it == ids_.end()) {
                throw SOAPException("Invalid response: no element with id '" + ref.substr(1) + "'");
            }
            content = it->second;
        }
    }
    if (!path_.insert(content).second)
        throw SOAPException("Invalid response: circular href reference");
    if (content != &p) {
        // The target's attributes join the element's own (one of each name), in linear time
        // however many either holds.
        const SOAPParameter::Attributes& added = content->GetAttributes();
        if (!added.empty()) {
            std::vector<const std::pair<SOAPQName, SOAPQName>*> missing;
            SeenNames own;
            for (const auto& [name, value] : p.GetAttributes())
                own.Add(name.name, name.ns);
            for (const auto& attribute : added) {
                if (!(attribute.first == kHref) &&
                    own.Add(attribute.first.name, attribute.first.ns))
                    missing.push_back(&attribute);
            }
            if (!missing.empty())
                p.ReserveAttributes(p.GetAttributes().size() + missing.size());
            for (const auto* attribute : missing)
                p.AddNewAttribute(attribute->first.name, attribute->first.ns,
                                  attribute->second.name, attribute->second.ns);
        }
        // The element's own children may be the target or hold other targets: they stay
        // alive, out of the tree, until the builder ends.
        discarded_.emplace_back();
        discarded_.back().swap(p.GetArray());
        if (IsNil(p)) {
            p.SetNull(true);
        } else if (content->GetArray().empty()) {
            p.SetValue(content->GetString());
        } else {
            for (const auto& c : content->GetArray()) {
                const std::size_t before = nodes_;
                nodes_ += CountNodes(*c);
                if (nodes_ > kMaxNodes)
                    throw SOAPException("Invalid response: too many elements");
                if (nodes_ / kDeadlineEvery != before / kDeadlineEvery)
                    CheckDeadline();
                p.GetArray().push_back(std::make_unique<SOAPParameter>(*c));
            }
            p.SetIsStruct();
        }
    }
    // Items and records of a block hold no reference.
    if (!p.HasItemBlock() && !p.HasRecordBlock() && !p.HasNoChildren()) {
        for (auto& c : p.GetArray())
            Resolve(*c, depth + 1);
    }
    path_.erase(content);
}

} // namespace kf::easysoap::detail
