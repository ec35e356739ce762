/*
 * Builds the port and operation models for a proxy from the WSDL definitions of a DocumentSet.
 * PortReader first indexes every message, portType and binding by target namespace and name. Read
 * then walks the services and ports a PortChoice selects, and ReadPort follows each SOAP 1.1 port
 * to its binding and port type. ReadOperation turns each operation into parameters through ReadRpc
 * or ReadDocument, which share Pair. A construct that cannot be expressed throws Unsupported,
 * which drops only that operation with a warning, or stops the read in strict mode; errors raised
 * through Fail end the whole read.
 */
#include "kf/wsdl/operations.h"

#include <algorithm>
#include <map>

namespace kf::wsdl {
namespace {

bool Is(const XmlElementNode& e, std::u16string_view ns, std::u16string_view local) {
    return e.ns == ns && e.local == local;
}

// Returns the first matching child only; later ones of the same name are ignored.
const XmlElementNode* Child(const XmlElementNode& e, std::u16string_view ns,
                            std::u16string_view local) {
    for (const auto& c : e.children)
        if (Is(*c, ns, local))
            return c.get();
    return nullptr;
}

std::u16string AttributeOr(const XmlElementNode& e, std::u16string_view name) {
    const std::u16string* v = e.Attribute(name);
    return v ? *v : std::u16string();
}

// A wsdl:part's name together with its element, kept for type lookup and error lines.
struct Part {
    std::u16string name;
    const XmlElementNode* node = nullptr;
};

class PortReader {
public:
    // Keys use the targetNamespace of the definitions element holding the item; emplace keeps the
    // first of two items with the same key.
    PortReader(const DocumentSet& set, TypeMapper& types, Problems& problems, bool strict)
        : set_(set), types_(types), problems_(problems), strict_(strict) {
        for (const XmlElementNode* defs : set_.definitions) {
            const std::u16string tns = AttributeOr(*defs, u"targetNamespace");
            for (const auto& c : defs->children) {
                const std::u16string* name = c->Attribute(u"name");
                if (c->ns != kWsdlNs || !name)
                    continue;
                const QName q{tns, *name};
                if (c->local == u"message")
                    messages_.emplace(q, c.get());
                else if (c->local == u"portType")
                    portTypes_.emplace(q, c.get());
                else if (c->local == u"binding")
                    bindings_.emplace(q, c.get());
            }
        }
    }

    // Fails when the referring attribute is absent or its QName, resolved at from, matches nothing
    // in table.
    const XmlElementNode& Find(const std::map<QName, const XmlElementNode*>& table,
                               const XmlElementNode& from, std::u16string_view attribute,
                               const char* what) {
        const std::u16string* ref = from.Attribute(attribute);
        if (!ref)
            set_.Fail(from, std::string("no ") + what + " named");
        auto it = table.find(ResolveQName(set_, from, *ref));
        if (it == table.end())
            set_.Fail(from, std::string("unresolved ") + what + " reference " + Narrow(*ref));
        return *it->second;
    }

    // Parts keep document order, which is the parameter order when no parameterOrder is given.
    std::vector<Part> Parts(const XmlElementNode& message) {
        std::vector<Part> parts;
        for (const auto& c : message.children)
            if (Is(*c, kWsdlNs, u"part")) {
                if (!c->Attribute(u"name"))
                    set_.Fail(*c, "a part without a name");
                parts.push_back({AttributeOr(*c, u"name"), c.get()});
            }
        return parts;
    }

    // Unsupported is caught only in ReadOperation, so this must be called inside its try.
    void Refuse(const XmlElementNode& where, const std::string& construct) {
        throw Unsupported{set_.FileOf(where), where.line, construct};
    }

    // Every construct refused or warned about names the element it was found on.
    void Tell(const Unsupported& u, const OperationModel& op) {
        // Strict mode turns the refusal into a WsdlError that ends the read; otherwise the
        // operation is only left out with a warning.
        const std::string text =
            "unsupported: " + u.construct + " (operation " + Narrow(op.name) + " left out)";
        if (strict_)
            throw WsdlError(u.file, u.line, "unsupported: " + u.construct);
        problems_.Warn(u.file, u.line, text);
    }

    // Used for the SOAP action and both namespaces of an operation; a match fails the whole read
    // rather than dropping the operation.
    void CheckNamespaceText(const std::u16string& text, const XmlElementNode& where,
                            const char* what) {
        if (text.find_first_of(u"@*") != std::u16string::npos)
            set_.Fail(where, std::string("the ") + what + " " + Narrow(text) +
                                 " holds \"@\" or \"*\", which an alias text cannot carry");
    }

    // The element test runs first, so a part with both element and type is refused; a part with
    // neither is mapped as anyType in the mapper's XSD namespace.
    const TypeModel& PartType(const Part& part) {
        const std::u16string* type = part.node->Attribute(u"type");
        if (part.node->Attribute(u"element"))
            Refuse(*part.node, "an element part in rpc style");
        if (!type) {
            problems_.Warn(set_.FileOf(*part.node), part.node->line,
                           "a part without a type: its value is taken as a string");
            return types_.MapTypeName({types_.XsdNamespace(), u"anyType"}, *part.node);
        }
        return types_.MapTypeName(ResolveQName(set_, *part.node, *type), *part.node);
    }

    // Pairs the inputs with the outputs: a name in both is [in, out]; the one output left
    // over (or the one a given order omits) is the result.
    void Pair(OperationModel& op, std::vector<ParamModel> in, std::vector<ParamModel> out,
              const std::vector<std::u16string>* order) {
        // Removes and returns the first parameter of that name, or nothing when none matches.
        auto take = [](std::vector<ParamModel>& list, const std::u16string& name) {
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const ParamModel& p) { return p.name == name; });
            std::optional<ParamModel> p;
            if (it != list.end()) {
                p = *it;
                list.erase(it);
            }
            return p;
        };
        // With an order, its names set the sequence: in {a, b} and out {b, r} under "b a" give b
        // as [in, out], then a, and the leftover r becomes the result. If the order also names r,
        // r is an output parameter and there is no result.
        if (order) {
            for (const auto& name : *order) {
                std::optional<ParamModel> i = take(in, name), o = take(out, name);
                if (i && o)
                    i->out = true;
                if (i)
                    op.params.push_back(*i);
                else if (o)
                    op.params.push_back(*o);
                else
                    Refuse(*op.where,
                           "parameterOrder names " + Narrow(name) + ", which no message holds");
            }
            if (!in.empty())
                Refuse(*op.where, "an input part parameterOrder leaves out");
        } else {
            // Without an order, inputs keep message order and an output of the same name turns its
            // input into [in, out].
            for (ParamModel& p : in) {
                if (take(out, p.name))
                    p.out = true;
                op.params.push_back(p);
            }
        }
        // Exactly one leftover output is the result; without an order, several leftovers all
        // follow as output parameters, and no leftover means no result.
        if (out.size() == 1) {
            op.result = out.front();
            out.clear();
        } else if (order && out.size() > 1) {
            Refuse(*op.where, "several output parts parameterOrder leaves out");
        }
        for (const ParamModel& p : out)
            op.params.push_back(p);
    }

    void ReadRpc(OperationModel& op, const XmlElementNode& input, const XmlElementNode& output,
                 const XmlElementNode& portOp) {
        std::vector<ParamModel> in, out;
        // Every input part starts as an in parameter and every output part as an out one; PartType
        // may refuse a part and so drop the operation.
        for (const Part& p : Parts(input))
            in.push_back({p.name, true, false, &PartType(p), p.node});
        for (const Part& p : Parts(output))
            out.push_back({p.name, false, true, &PartType(p), p.node});
        if (const std::u16string* order = portOp.Attribute(u"parameterOrder")) {
            std::vector<std::u16string> names;
            std::u16string word;
            // The appended space flushes the last word, and runs of whitespace give no empty
            // names.
            for (const char16_t c : *order + u" ") {
                if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                    if (!word.empty())
                        names.push_back(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
            Pair(op, std::move(in), std::move(out), &names);
        } else {
            Pair(op, std::move(in), std::move(out), nullptr);
        }
    }

    // The one part of a document-style message: its element, and the element's children.
    const XmlElementNode& BodyElement(const XmlElementNode& message, QName& name) {
        // Exactly one part with an element attribute is accepted, and that element must be known
        // to the TypeMapper.
        const std::vector<Part> parts = Parts(message);
        if (parts.size() != 1)
            Refuse(message, parts.empty() ? "a document-style message without parts"
                                          : "a document-style message of several parts");
        const std::u16string* element = parts[0].node->Attribute(u"element");
        if (!element)
            Refuse(*parts[0].node, "a type part in document style");
        name = ResolveQName(set_, *parts[0].node, *element);
        const XmlElementNode* decl = types_.FindElement(name);
        if (!decl)
            set_.Fail(*parts[0].node, "unresolved element reference " + Narrow(*element));
        return *decl;
    }

    // ns is shared by the request's and the response's calls, so every child of both wrappers must
    // sit in one namespace: the schema's target namespace when its declaration is qualified, empty
    // otherwise.
    std::vector<ParamModel> Children(const XmlElementNode& wrapper, bool in,
                                     std::optional<std::u16string>& ns) {
        std::vector<ParamModel> params;
        for (const XmlElementNode* c : types_.WrapperChildren(wrapper)) {
            const XmlElementNode& decl = types_.Referenced(*c);
            const std::u16string childNs =
                types_.IsQualified(decl) ? types_.TargetNamespaceOf(decl) : u"";
            if (ns && *ns != childNs)
                Refuse(*c, "body children in different namespaces");
            ns = childNs;
            if (!decl.Attribute(u"name"))
                set_.Fail(decl, "an element without a name");
            // The name comes from the declaration Referenced returns, the type from the child
            // itself.
            ParamModel p{AttributeOr(decl, u"name"), in, !in, &types_.MapElementType(*c), c};
            // For an array its item type is checked: a structure's fields, judged by the first,
            // must share the namespace of the child carrying it.
            const TypeModel* t = p.type->kind == TypeModel::Kind::Array ? p.type->item : p.type;
            if (t->kind == TypeModel::Kind::Structure && !t->fields.empty() &&
                t->fields.front().ns != childNs)
                Refuse(*c, "a field in another namespace than its structure");
            params.push_back(std::move(p));
        }
        return params;
    }

    void ReadDocument(OperationModel& op, const XmlElementNode& input,
                      const XmlElementNode& output) {
        QName inName, outName;
        const XmlElementNode& request = BodyElement(input, inName);
        const XmlElementNode& response = BodyElement(output, outName);
        std::optional<std::u16string> ns;
        std::vector<ParamModel> in = Children(request, true, ns);
        std::vector<ParamModel> out = Children(response, false, ns);
        if (!ns)
            ns = u""; // no children: nothing is sent in it
        // The request element's local name is both method and element name; the children's common
        // namespace, or empty when no wrapper has children, is the operation namespace.
        op.method = inName.local;
        op.element = inName.local;
        op.elementNs = inName.ns;
        op.ns = *ns;
        Pair(op, std::move(in), std::move(out), nullptr);
    }

    std::optional<OperationModel> ReadOperation(const XmlElementNode& portOp,
                                                const XmlElementNode& binding, bool document) {
        OperationModel op;
        // A missing name fails the whole read, not only this operation, as it comes before the
        // try.
        if (!portOp.Attribute(u"name"))
            set_.Fail(portOp, "an operation without a name");
        op.name = AttributeOr(portOp, u"name");
        op.where = &portOp;
        op.document = document;
        try {
            const XmlElementNode* input = nullptr;
            const XmlElementNode* output = nullptr;
            // Only the first input and first output count; an output before the input marks a
            // solicit-response operation, refused ahead of the other checks.
            for (const auto& c : portOp.children) {
                if (Is(*c, kWsdlNs, u"input") && !input) {
                    if (output)
                        Refuse(portOp, "a solicit-response operation");
                    input = c.get();
                } else if (Is(*c, kWsdlNs, u"output") && !output) {
                    output = c.get();
                }
            }
            if (!input)
                Refuse(portOp, "a notification operation");
            if (!output)
                Refuse(portOp, "a one-way operation");
            const XmlElementNode* bindingOp = nullptr;
            // The binding operation is matched by name alone, taking the first.
            for (const auto& c : binding.children)
                if (Is(*c, kWsdlNs, u"operation") && AttributeOr(*c, u"name") == op.name) {
                    bindingOp = c.get();
                    break;
                }
            if (!bindingOp)
                set_.Fail(portOp, "the binding has no operation " + Narrow(op.name));
            // soap:operation is optional; its style may only restate the binding's, and any value
            // but document counts as rpc.
            if (const XmlElementNode* soapOp = Child(*bindingOp, kSoapNs, u"operation")) {
                op.action = AttributeOr(*soapOp, u"soapAction");
                CheckNamespaceText(op.action, *soapOp, "SOAP action");
                const std::u16string style = AttributeOr(*soapOp, u"style");
                if (!style.empty() && (style == u"document") != document)
                    Refuse(*soapOp, "an operation of another style than its binding");
            }
            const XmlElementNode* bindingIn = Child(*bindingOp, kWsdlNs, u"input");
            const XmlElementNode* bindingOut = Child(*bindingOp, kWsdlNs, u"output");
            const XmlElementNode* body = nullptr;
            // Attachments in either direction drop the operation, while SOAP headers only warn and
            // are left out.
            for (const XmlElementNode* b : {bindingIn, bindingOut}) {
                if (!b)
                    continue;
                if (Child(*b, kMimeNs, u"multipartRelated"))
                    Refuse(*b, "attachments");
                if (const XmlElementNode* header = Child(*b, kSoapNs, u"header"))
                    problems_.Warn(set_.FileOf(*header), header->line,
                                   "SOAP headers are not sent (operation " + Narrow(op.name) +
                                       " generated without them)");
            }
            // Only the input's soap:body is read, both for its use and, in rpc style, for its
            // namespace.
            if (bindingIn)
                body = Child(*bindingIn, kSoapNs, u"body");
            if (!body)
                Refuse(*bindingOp, "an operation without soap:body");
            const bool encoded = AttributeOr(*body, u"use") == u"encoded";
            const XmlElementNode& inMsg = Find(messages_, *input, u"message", "message");
            const XmlElementNode& outMsg = Find(messages_, *output, u"message", "message");
            if (document) {
                if (encoded)
                    Refuse(*body, "document/encoded");
                ReadDocument(op, inMsg, outMsg);
            } else {
                op.method = op.name;
                op.ns = AttributeOr(*body, u"namespace");
                // Without a namespace on soap:body, the targetNamespace of the definitions root
                // holding the binding is used.
                if (op.ns.empty()) {
                    const XmlElementNode* defs = &binding;
                    while (defs->parent)
                        defs = defs->parent;
                    op.ns = AttributeOr(*defs, u"targetNamespace");
                    problems_.Warn(set_.FileOf(*body), body->line,
                                   "soap:body names no namespace: the target namespace is used");
                }
                CheckNamespaceText(op.ns, *body, "namespace");
                ReadRpc(op, inMsg, outMsg, portOp);
            }
            // Runs for document style too, where op.ns comes from the body children and elementNs
            // from the request element.
            CheckNamespaceText(op.ns, *body, "namespace");
            CheckNamespaceText(op.elementNs, *body, "namespace");
            return op;
        } catch (const Unsupported& u) {
            Tell(u, op);
            return std::nullopt;
        }
    }

    // Ports that are not SOAP 1.1, by address or by binding, are skipped with a note, and an empty
    // address only warns.
    std::optional<PortModel> ReadPort(const XmlElementNode& service, const XmlElementNode& port) {
        PortModel model;
        model.service = AttributeOr(service, u"name");
        model.name = AttributeOr(port, u"name");
        model.where = &port;
        const std::string portName = Narrow(model.name);
        const XmlElementNode* address = Child(port, kSoapNs, u"address");
        if (!address) {
            const char* kind = Child(port, kSoap12Ns, u"address") ? "a SOAP 1.2 port"
                               : Child(port, kHttpNs, u"address") ? "an HTTP port"
                                                                  : "not a SOAP 1.1 port";
            problems_.Note(set_.FileOf(port), port.line, "port " + portName + " skipped: " + kind);
            return std::nullopt;
        }
        model.location = AttributeOr(*address, u"location");
        if (model.location.empty())
            problems_.Warn(set_.FileOf(*address), address->line,
                           "port " + portName + " has no address: endpoint left empty");
        const XmlElementNode& binding = Find(bindings_, port, u"binding", "binding");
        const XmlElementNode* soapBinding = Child(binding, kSoapNs, u"binding");
        if (!soapBinding) {
            problems_.Note(set_.FileOf(port), port.line,
                           "port " + portName + " skipped: its binding is not SOAP 1.1");
            return std::nullopt;
        }
        const std::u16string style = AttributeOr(*soapBinding, u"style");
        if (!style.empty() && style != u"rpc" && style != u"document")
            set_.Fail(*soapBinding, "unsupported binding style " + Narrow(style));
        // An absent style counts as document.
        model.document = style != u"rpc";
        const XmlElementNode& portType = Find(portTypes_, binding, u"type", "port type");
        for (const auto& c : portType.children)
            if (Is(*c, kWsdlNs, u"operation"))
                if (auto op = ReadOperation(*c, binding, model.document))
                    model.operations.push_back(std::move(*op));
        // A port whose operations were all left out fails the read.
        if (model.operations.empty())
            set_.Fail(port, "port " + portName + " has no operation the extension can call");
        return model;
    }

    std::vector<PortModel> Read(const PortChoice& choice) {
        std::vector<PortModel> ports;
        bool serviceSeen = false, portSeen = false;
        for (const XmlElementNode* defs : set_.definitions)
            for (const auto& s : defs->children) {
                if (!Is(*s, kWsdlNs, u"service"))
                    continue;
                if (choice.service && AttributeOr(*s, u"name") != *choice.service)
                    continue;
                serviceSeen = true;
                for (const auto& p : s->children) {
                    if (!Is(*p, kWsdlNs, u"port"))
                        continue;
                    if (choice.port && AttributeOr(*p, u"name") != *choice.port)
                        continue;
                    portSeen = true;
                    if (auto port = ReadPort(*s, *p))
                        ports.push_back(std::move(*port));
                }
            }
        const std::string& file = set_.documents.front()->name;
        if (choice.service && !serviceSeen)
            throw WsdlError(file, 0, "no service named " + Narrow(*choice.service));
        if (choice.port && !portSeen)
            throw WsdlError(file, 0, "no port named " + Narrow(*choice.port));
        if (ports.empty())
            throw WsdlError(file, 0, "no SOAP 1.1 port to generate a proxy for");
        return ports;
    }

private:
    const DocumentSet& set_;
    TypeMapper& types_;
    Problems& problems_;
    bool strict_;
    std::map<QName, const XmlElementNode*> messages_, portTypes_, bindings_;
};

} // namespace

// The strict flag in the choice decides whether refused constructs warn or fail.
std::vector<PortModel> ReadPorts(const DocumentSet& set, TypeMapper& types,
                                 const PortChoice& choice, Problems& problems) {
    return PortReader(set, types, problems, choice.strict).Read(choice);
}

} // namespace kf::wsdl
