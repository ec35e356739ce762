#include "kf/easysoap/xmlcomposer.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf::easysoap {
namespace {

bool g_addWhiteSpace = false;

// Prefixes of one envelope: the four standard ones, then ns1, ns2, ... in order of first use.
// An envelope names a handful of namespaces, so a list searched from the front beats a map; the
// first few are held in place (a call's envelope is written without allocating for them), the
// rest in a vector. The texts point into the method's tree, which outlives the writer.
class Namespaces {
public:
    using Entry = std::pair<std::string_view, std::string>;
    Namespaces() {
        Add(kSoapEnvNs, "SOAP-ENV");
        Add(kSoapEncNs, "SOAP-ENC");
        Add(kXsiNs, "xsi");
        Add(kXsdNs, "xsd");
    }
    void Use(std::string_view ns) {
        if (ns.empty() || Find(ns))
            return;
        Add(ns, "ns" + std::to_string(count_ - 3));
    }
    const std::string& Prefix(std::string_view ns) const { return *Find(ns); }
    template <class F> void ForEach(F&& f) const {
        for (std::size_t i = 0; i < count_; ++i)
            f(At(i));
    }

private:
    static constexpr std::size_t kInPlace = 8;
    void Add(std::string_view ns, std::string prefix) {
        if (count_ < kInPlace)
            first_[count_] = Entry(ns, std::move(prefix));
        else
            more_.emplace_back(ns, std::move(prefix));
        ++count_;
    }
    const Entry& At(std::size_t i) const { return i < kInPlace ? first_[i] : more_[i - kInPlace]; }
    const std::string* Find(std::string_view ns) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (At(i).first == ns)
                return &At(i).second;
        }
        return nullptr;
    }

    std::array<Entry, kInPlace> first_;
    std::vector<Entry> more_;
    std::size_t count_ = 0;
};

// Characters that are written as references (some only in attribute values), looked up in a
// table: every byte of every text passes this test.
constexpr auto kNeedsReference = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'&', '<', '>', '"', '\r', '\t', '\n'})
        table[c] = true;
    return table;
}();
bool NeedsReference(char c) {
    return kNeedsReference[static_cast<unsigned char>(c)];
}

void EscapeText(std::string& out, std::string_view text, bool attribute) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of plain characters, nearly all of any text, go in one piece.
        std::size_t run = i;
        while (run < text.size() && !NeedsReference(text[run]))
            ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size())
            break;
        const char c = text[run];
        i = run + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        default:
            break;
        }
    }
}

void Break(std::string& out, int depth) {
    if (!g_addWhiteSpace)
        return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// From the XML declaration to the Body's start, and on to where the body element starts.
void WriteHead(std::string& out, const Namespaces& ns, bool document) {
    out.assign("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Break(out, 0);
    out += "<SOAP-ENV:Envelope";
    ns.ForEach([&](const Namespaces::Entry& e) {
        out += " xmlns:";
        out += e.second;
        out += "=\"";
        EscapeText(out, e.first, true);
        out += '"';
    });
    if (!document) {
        out += " SOAP-ENV:encodingStyle=\"";
        out += kSoapEncNs;
        out += '"';
    }
    out += '>';
    Break(out, 1);
    out += "<SOAP-ENV:Body>";
    Break(out, 2);
}

void WriteTail(std::string& out) {
    Break(out, 1);
    out += "</SOAP-ENV:Body>";
    Break(out, 0);
    out += "</SOAP-ENV:Envelope>";
    if (g_addWhiteSpace)
        out += '\n';
}

// The body element as the request names it: the document style may name another element.
SOAPQName TopName(const SOAPQName& method, const SOAPQName& element, bool document) {
    SOAPQName top = method;
    if (document && !element.name.empty()) {
        top.name = element.name;
        if (!element.ns.empty())
            top.ns = element.ns;
    }
    return top;
}

class Writer {
public:
    Writer(const SOAPMethod& method, BindingStyle style, std::string& out)
        : method_(method), document_(style == BindingStyle::Document), out_(out),
          top_(TopName(method.GetName(), method.GetSoapElementName(), document_)) {}

    void Compose() {
        ns_.Use(top_.ns);
        for (const auto& child : method_.GetArray())
            Collect(*child);
        for (const auto& [name, value] : method_.GetAttributes()) {
            ns_.Use(name.ns);
            ns_.Use(value.ns);
        }
        WriteHead(out_, ns_, document_);
        WriteElement(method_, top_.name, top_.ns, 2);
        WriteTail(out_);
    }

private:
    // rpc: accessors in the method's namespace are written unqualified, as SOAP encoding has it.
    std::string_view ElementNs(const SOAPQName& name) const {
        if (!document_ && name.ns == top_.ns)
            return {};
        return name.ns;
    }

    void Collect(const SOAPParameter& p) {
        ns_.Use(ElementNs(p.GetName()));
        for (const auto& [name, value] : p.GetAttributes()) {
            ns_.Use(name.ns);
            ns_.Use(value.ns);
        }
        if (p.HasItemBlock()) {
            ns_.Use(ElementNs(p.ItemName()));
            return;
        }
        if (p.HasRecordBlock()) {
            Collect(*p.RecordShape()); // every record has its names and attributes
            return;
        }
        for (const auto& child : p.GetArray())
            Collect(*child);
    }

    void Break(int depth) { easysoap::Break(out_, depth); }

    void Name(std::string_view name, std::string_view ns) { Name(out_, name, ns); }
    void Name(std::string& out, std::string_view name, std::string_view ns) const {
        if (!ns.empty()) {
            out += ns_.Prefix(ns);
            out += ':';
        }
        out += name;
    }

    // "<" the name and the attributes, without the tag's end.
    void StartTag(std::string& out, const SOAPParameter& p, std::string_view name,
                  std::string_view ns) const {
        out += '<';
        Name(out, name, ns);
        for (const auto& [attr, value] : p.GetAttributes()) {
            out += ' ';
            Name(out, attr.name, attr.ns);
            out += "=\"";
            // A prefix is a name: nothing in it needs escaping.
            if (!value.ns.empty()) {
                out += ns_.Prefix(value.ns);
                out += ':';
            }
            EscapeText(out, value.name, true);
            out += '"';
        }
    }
    void EndTag(std::string& out, std::string_view name, std::string_view ns) const {
        out += "</";
        Name(out, name, ns);
        out += '>';
    }

    void WriteElement(const SOAPParameter& p, std::string_view name, std::string_view ns,
                      int depth) {
        StartTag(out_, p, name, ns);
        if (p.IsNull()) {
            if (!p.GetAttribute(SOAPQName("nil", kXsiNs)))
                out_ += " xsi:nil=\"true\"";
            out_ += "/>";
            return;
        }
        if (p.HasNoChildren() && p.GetString().empty()) {
            out_ += "/>";
            return;
        }
        out_ += '>';
        if (p.HasItemBlock()) {
            WriteItemBlock(p, depth + 1);
            Break(depth);
        } else if (p.HasRecordBlock()) {
            WriteRecordBlock(p, depth + 1);
            Break(depth);
        } else if (!p.HasNoChildren()) {
            for (const auto& child : p.GetArray()) {
                Break(depth + 1);
                WriteElement(*child, child->GetName().name, ElementNs(child->GetName()), depth + 1);
            }
            Break(depth);
        } else {
            EscapeText(out_, p.GetString(), false);
        }
        out_ += "</";
        Name(name, ns);
        out_ += '>';
    }

    // The items of a block as WriteElement writes plain items (a text, no attribute), without
    // making an element of each.
    void WriteItemBlock(const SOAPParameter& p, int depth) {
        const SOAPQName& item = p.ItemName();
        const std::string_view ns = ElementNs(item);
        // Room for the whole block at once: a large array would otherwise have the envelope
        // copied each time it outgrows its buffer. References may need a little more.
        std::size_t count = 0, bytes = 0;
        p.ForEachItemText([&](std::string_view text) {
            ++count;
            bytes += text.size();
        });
        // The tags, made once: "<name" and "</name>".
        std::string start(1, '<'), end;
        Name(start, item.name, ns);
        EndTag(end, item.name, ns);
        const std::size_t indent = g_addWhiteSpace ? 1 + 2 * static_cast<std::size_t>(depth) : 0;
        out_.reserve(out_.size() + bytes + count * (start.size() + end.size() + 1 + indent));
        p.ForEachItemText([&](std::string_view text) {
            Break(depth);
            out_ += start;
            if (text.empty()) {
                out_ += "/>";
                return;
            }
            out_ += '>';
            EscapeText(out_, text, false);
            out_ += end;
        });
    }

    // The records of a block as WriteElement writes the same records as elements: each with
    // the shape's names and attributes and its own texts. The tags are made once.
    void WriteRecordBlock(const SOAPParameter& p, int depth) {
        const SOAPParameter& shape = *p.RecordShape();
        const SOAPQName& record = shape.GetName();
        const std::string_view recordNs = ElementNs(record);
        std::string recordStart, recordEnd;
        StartTag(recordStart, shape, record.name, recordNs);
        recordStart += '>';
        EndTag(recordEnd, record.name, recordNs);
        struct Field {
            std::string start, end; // start ends before ">" or "/>"
        };
        std::vector<Field> fields;
        fields.reserve(shape.GetArray().size());
        for (const auto& f : shape.GetArray()) {
            const std::string_view ns = ElementNs(f->GetName());
            Field& field = fields.emplace_back();
            StartTag(field.start, *f, f->GetName().name, ns);
            EndTag(field.end, f->GetName().name, ns);
        }
        const std::size_t indent = g_addWhiteSpace ? 1 + 2 * static_cast<std::size_t>(depth) : 0;
        std::size_t texts = 0, bytes = 0;
        p.ForEachRecord([&](const std::string_view* t) {
            ++texts;
            for (std::size_t i = 0; i < fields.size(); ++i)
                bytes += t[i].size();
        });
        std::size_t tags = recordStart.size() + recordEnd.size() + 2 * indent + 2;
        for (const Field& f : fields)
            tags += f.start.size() + f.end.size() + indent + 3;
        out_.reserve(out_.size() + bytes + texts * tags);
        p.ForEachRecord([&](const std::string_view* t) {
            Break(depth);
            out_ += recordStart;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                Break(depth + 1);
                out_ += fields[i].start;
                if (t[i].empty()) {
                    out_ += "/>";
                    continue;
                }
                out_ += '>';
                EscapeText(out_, t[i], false);
                out_ += fields[i].end;
            }
            Break(depth);
            out_ += recordEnd;
        });
    }

    const SOAPMethod& method_;
    bool document_;
    std::string& out_;
    SOAPQName top_;
    Namespaces ns_;
};

// The same envelope from a SimpleMethod: what Writer does for a tree of simple elements.
void WriteSimple(const SimpleMethod& method, BindingStyle style, std::string& out) {
    const bool document = style == BindingStyle::Document;
    const SOAPQName top = TopName(method.name, method.soapElementName, document);
    // rpc: accessors in the method's namespace are unqualified.
    const std::string_view childNs =
        !document && method.name.ns == top.ns ? std::string_view() : method.name.ns;
    const std::size_t count = std::min(method.count, method.parameters.size());
    Namespaces ns;
    ns.Use(top.ns);
    for (std::size_t i = 0; i < count; ++i) {
        const SimpleParameter& p = method.parameters[i];
        ns.Use(childNs);
        if (!p.null)
            ns.Use(p.typeNs); // the attribute's own namespace is xsi, declared already
    }
    auto name = [&](std::string_view local, std::string_view uri) {
        if (!uri.empty()) {
            out += ns.Prefix(uri);
            out += ':';
        }
        out += local;
    };
    WriteHead(out, ns, document);
    out += '<';
    name(top.name, top.ns);
    if (count == 0) {
        out += "/>";
    } else {
        out += '>';
        for (std::size_t i = 0; i < count; ++i) {
            const SimpleParameter& p = method.parameters[i];
            Break(out, 3);
            out += '<';
            name(p.name, childNs);
            if (p.null) {
                out += " xsi:nil=\"true\"/>";
                continue;
            }
            out += " xsi:type=\"";
            if (!p.typeNs.empty()) {
                out += ns.Prefix(p.typeNs);
                out += ':';
            }
            EscapeText(out, p.typeName, true);
            out += '"';
            if (p.text.empty()) {
                out += "/>";
                continue;
            }
            out += '>';
            EscapeText(out, p.text, false);
            out += "</";
            name(p.name, childNs);
            out += '>';
        }
        Break(out, 2);
        out += "</";
        name(top.name, top.ns);
        out += '>';
    }
    WriteTail(out);
}

} // namespace

void XMLComposer::SetAddWhiteSpace(bool on) {
    g_addWhiteSpace = on;
}
bool XMLComposer::GetAddWhiteSpace() {
    return g_addWhiteSpace;
}

std::string XMLComposer::ComposeEnvelope(const SOAPMethod& method, BindingStyle style) {
    std::string out;
    ComposeEnvelope(method, style, out);
    return out;
}

void XMLComposer::ComposeEnvelope(const SOAPMethod& method, BindingStyle style, std::string& out) {
    Writer(method, style, out).Compose();
}

void XMLComposer::ComposeEnvelope(const SimpleMethod& method, BindingStyle style,
                                  std::string& out) {
    WriteSimple(method, style, out);
}

} // namespace kf::easysoap
