#include "kf/easysoap/xmlcomposer.h"

#include <string_view>
#include <utility>
#include <vector>

namespace kf::easysoap {
namespace {

bool g_addWhiteSpace = false;

// Prefixes of one envelope: the four standard ones, then ns1, ns2, ... in order of first use.
// An envelope names a handful of namespaces, so a list searched from the front beats a map;
// the texts point into the method's tree, which outlives the writer.
class Namespaces {
public:
    Namespaces() {
        order_ = {
            {kSoapEnvNs, "SOAP-ENV"}, {kSoapEncNs, "SOAP-ENC"}, {kXsiNs, "xsi"}, {kXsdNs, "xsd"}};
    }
    void Use(std::string_view ns) {
        if (ns.empty() || Find(ns))
            return;
        order_.emplace_back(ns, "ns" + std::to_string(order_.size() - 3));
    }
    const std::string& Prefix(std::string_view ns) const { return *Find(ns); }
    const std::vector<std::pair<std::string_view, std::string>>& Order() const { return order_; }

private:
    const std::string* Find(std::string_view ns) const {
        for (const auto& [uri, prefix] : order_) {
            if (uri == ns)
                return &prefix;
        }
        return nullptr;
    }

    std::vector<std::pair<std::string_view, std::string>> order_;
};

// Characters that are written as references (some only in attribute values).
bool NeedsReference(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\r' || c == '\t' || c == '\n';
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

class Writer {
public:
    Writer(const SOAPMethod& method, BindingStyle style, std::string& out)
        : method_(method), document_(style == BindingStyle::Document), out_(out) {
        top_ = method.GetName();
        if (document_ && !method.GetSoapElementName().name.empty()) {
            top_.name = method.GetSoapElementName().name;
            if (!method.GetSoapElementName().ns.empty())
                top_.ns = method.GetSoapElementName().ns;
        }
    }

    void Compose() {
        ns_.Use(top_.ns);
        for (const auto& child : method_.GetArray())
            Collect(*child);
        for (const auto& [name, value] : method_.GetAttributes()) {
            ns_.Use(name.ns);
            ns_.Use(value.ns);
        }
        out_.assign("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Break(0);
        out_ += "<SOAP-ENV:Envelope";
        for (const auto& [ns, prefix] : ns_.Order()) {
            out_ += " xmlns:";
            out_ += prefix;
            out_ += "=\"";
            EscapeText(out_, ns, true);
            out_ += '"';
        }
        if (!document_) {
            out_ += " SOAP-ENV:encodingStyle=\"";
            out_ += kSoapEncNs;
            out_ += '"';
        }
        out_ += '>';
        Break(1);
        out_ += "<SOAP-ENV:Body>";
        Break(2);
        WriteElement(method_, top_.name, top_.ns, 2);
        Break(1);
        out_ += "</SOAP-ENV:Body>";
        Break(0);
        out_ += "</SOAP-ENV:Envelope>";
        if (g_addWhiteSpace)
            out_ += '\n';
    }

private:
    // rpc: accessors in the method's namespace are written unqualified, as SOAP encoding has it.
    std::string_view ElementNs(const SOAPParameter& p) const {
        const std::string& ns = p.GetName().ns;
        if (!document_ && ns == top_.ns)
            return {};
        return ns;
    }

    void Collect(const SOAPParameter& p) {
        ns_.Use(ElementNs(p));
        for (const auto& [name, value] : p.GetAttributes()) {
            ns_.Use(name.ns);
            ns_.Use(value.ns);
        }
        for (const auto& child : p.GetArray())
            Collect(*child);
    }

    void Break(int depth) {
        if (!g_addWhiteSpace)
            return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void Name(std::string_view name, std::string_view ns) {
        if (!ns.empty()) {
            out_ += ns_.Prefix(ns);
            out_ += ':';
        }
        out_ += name;
    }

    void WriteElement(const SOAPParameter& p, std::string_view name, std::string_view ns,
                      int depth) {
        out_ += '<';
        Name(name, ns);
        for (const auto& [attr, value] : p.GetAttributes()) {
            out_ += ' ';
            Name(attr.name, attr.ns);
            out_ += "=\"";
            // A prefix is a name: nothing in it needs escaping.
            if (!value.ns.empty()) {
                out_ += ns_.Prefix(value.ns);
                out_ += ':';
            }
            EscapeText(out_, value.name, true);
            out_ += '"';
        }
        if (p.IsNull()) {
            if (!p.GetAttribute(SOAPQName("nil", kXsiNs)))
                out_ += " xsi:nil=\"true\"";
            out_ += "/>";
            return;
        }
        if (p.GetArray().empty() && p.GetString().empty()) {
            out_ += "/>";
            return;
        }
        out_ += '>';
        if (!p.GetArray().empty()) {
            for (const auto& child : p.GetArray()) {
                Break(depth + 1);
                WriteElement(*child, child->GetName().name, ElementNs(*child), depth + 1);
            }
            Break(depth);
        } else {
            EscapeText(out_, p.GetString(), false);
        }
        out_ += "</";
        Name(name, ns);
        out_ += '>';
    }

    const SOAPMethod& method_;
    bool document_;
    SOAPQName top_;
    Namespaces ns_;
    std::string& out_;
};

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

} // namespace kf::easysoap
