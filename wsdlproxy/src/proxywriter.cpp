/*
 * Writes the generated script files for the chosen ports: one class file per port and one
 * structure file for each structure type that some class reaches. WriteProxies creates one
 * RunState shared by all ports, which hands out namespace prefix numbers, unique key and class
 * names, and the final order of structures. For each port a ClassWriter first builds every
 * operation's alias text, which registers the prefixes, structures and derived types it touches,
 * and only then writes the declarations. Structure files come first in the output, each after the
 * structures its fields use, followed by the class files. Text placed between quotation marks must
 * be printable ASCII, and a bad character fails the run with a WsdlError.
 */
#include "kf/wsdl/proxywriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "kf/support/scriptwords.h"
#include "kf/wsdl/names.h"

namespace kf::wsdl {
namespace {

// Every generated line ends with CR LF, whatever the platform.
constexpr const char* kEol = "\r\n";

// State shared by every class of a run: namespace numbers, keys, class and file names.
class RunState {
public:
    // Only references are kept, so set and options must outlive the RunState.
    RunState(const DocumentSet& set, const WriterOptions& options) : set_(set), options_(options) {}

    const DocumentSet& Set() const { return set_; }
    const WriterOptions& Options() const { return options_; }

    // XSD namespaces always map to "xsd" and the SOAP encoding namespace to "soapenc". Every other
    // namespace gets a number in order of first request, so the first is options.prefix + "ns1"
    // and the next "ns2"; emplace leaves a repeated namespace with its earlier number.
    std::string PrefixName(const std::u16string& ns) {
        if (IsXsdNs(ns))
            return "xsd";
        if (ns == kSoapEncNs)
            return "soapenc";
        auto [it, added] = numbers_.emplace(ns, int(numbers_.size()) + 1);
        return options_.prefix + "ns" + std::to_string(it->second);
    }

    // The part of a structure's or derived type's key after "PREFIX__".
    const std::string& KeyLocal(const TypeModel& t) {
        // Keys are cached per TypeModel, so a type keeps one key for the whole run even when
        // several ports use it.
        auto it = keys_.find(&t);
        if (it != keys_.end())
            return it->second;
        const std::string prefix = LowerAscii(PrefixName(t.name.ns)) + "__";
        // The full key, prefix included, passes through names_, the same NameScope that serves
        // class names. Only the part after the prefix is stored, because Key puts the prefix back.
        const std::string key = names_.Take(LegalName(t.name.local, NameKind::Key, prefix));
        return keys_[&t] = key.substr(prefix.size());
    }

    std::string Key(const TypeModel& t) {
        // The prefix part is rebuilt through PrefixName, which returns the same text for a
        // namespace on every call.
        return LowerAscii(PrefixName(t.name.ns)) + "__" + KeyLocal(t);
    }

    std::string ClassName(std::u16string_view name) {
        // Class names are drawn from the same NameScope as structure keys, so the two come from
        // one pool of names.
        return names_.Take(LegalName(name, NameKind::Class, options_.prefix));
    }

    // Structures in the order their files are listed: each after those it uses.
    void AddStructure(const TypeModel& t) {
        // A structure is queued only once. The insert happens before the fields are walked, so a
        // structure that reaches itself through its fields returns here instead of looping.
        if (!structSeen_.insert(&t).second)
            return;
        for (const FieldModel& f : t.fields) {
            // For an array field the item type is what counts. Structure items are added before t,
            // so t comes after every structure it uses.
            const TypeModel* ft = f.type->kind == TypeModel::Kind::Array ? f.type->item : f.type;
            if (ft->kind == TypeModel::Kind::Structure)
                AddStructure(*ft);
        }
        structures_.push_back(&t);
    }
    const std::vector<const TypeModel*>& Structures() const { return structures_; }

private:
    const DocumentSet& set_;
    const WriterOptions& options_;
    // Maps each namespace to its number in PrefixName.
    std::map<std::u16string, int> numbers_;
    // Holds the cached key part after "PREFIX__" for each type.
    std::map<const TypeModel*, std::string> keys_;
    NameScope names_;
    // structSeen_ guards AddStructure, while structures_ holds the output order.
    std::set<const TypeModel*> structSeen_;
    std::vector<const TypeModel*> structures_;
};

// Text between quotation marks of a generated file: ASCII without controls and quotation
// marks; "~" is the script language's escape and is doubled.
std::string Quoted(const DocumentSet& set, std::u16string_view text, const XmlElementNode* where,
                   const char* what) {
    std::string out;
    for (const char16_t c : text) {
        // The quotation mark and anything outside 0x20 to 0x7E cannot be carried.
        if (c == u'"' || c < 0x20 || c >= 0x7F) {
            const std::string why = c == u'"'   ? "a quotation mark"
                                    : c < 0x20  ? "a control character"
                                    : c == 0x7F ? "a control character"
                                                : "a character outside ASCII";
            const std::string message = std::string("the ") + what + " " + Narrow(text) +
                                        " holds " + why + ", which a generated file cannot carry";
            if (where)
                set.Fail(*where, message);
            throw WsdlError(set.documents.front()->name, 0, message);
        }
        out += char(c);
        // A "~" is written as "~~" so the script reads it back as one character.
        if (c == u'~')
            out += '~';
    }
    return out;
}

// An XML name as an alias text or a descriptor writes it: anything else would end a token
// of theirs early.
std::string XmlName(const DocumentSet& set, std::u16string_view name, const XmlElementNode* where,
                    const char* what) {
    // Quoted runs first, so a name holding a quote or a non-ASCII character fails with that reason
    // rather than this one.
    std::string out = Quoted(set, name, where, what);
    // The name must be non-empty and use only letters, digits, "_", "-" and "."; a name like
    // "my:item" fails.
    const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-' || c == u'.';
    });
    if (!ok) {
        const std::string message = std::string("the ") + what + " " + out + " is not an XML name";
        if (where)
            set.Fail(*where, message);
        throw WsdlError(set.documents.front()->name, 0, message);
    }
    return out;
}

// Used for comment text. Unlike Quoted it never fails; it writes "?" for control and non-ASCII
// characters, so a port named "café" prints as "caf?".
std::string PlainText(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x20 || c >= 0x7F ? '?' : char(c);
    return out;
}

// Writes one port's class file. Its prefixes, structures and derived types cover only what this
// port's operations use.
class ClassWriter {
public:
    ClassWriter(RunState& run, const PortModel& port) : run_(run), port_(port) {}

    OutputFile Write(const std::string& className, bool document) {
        // Aliases first: they decide which prefixes, structures and derived types are used.
        std::vector<std::string> aliases;
        // aliases[i] belongs to port_.operations[i] and is used again when its prototype is
        // written.
        for (const OperationModel& op : port_.operations)
            aliases.push_back(Alias(op));

        // The fixed variables, each prefix variable and each "__key" descriptor variable are
        // reserved before operation names are taken, so an operation whose legal name would clash
        // is given another.
        NameScope members;
        members.Reserve("bindingstyle");
        members.Reserve("endpoint");
        for (const auto& p : prefixes_)
            members.Reserve(p.first);
        for (const TypeModel* t : structures_)
            members.Reserve("__" + run_.Key(*t));
        for (const TypeModel* t : derived_)
            members.Reserve("__" + run_.Key(*t));

        const DocumentSet& set = run_.Set();
        std::string text = "$KFExportHeader$" + className + ".srx" + kEol;
        text += "$KFExportComments$Web service proxy for port " + PlainText(port_.name) +
                " of service " + PlainText(port_.service) + " (" + run_.Options().wsdlName + ")" +
                kEol;
        text += "global type " + className + " from nonvisualobject" + kEol;
        text += std::string("end type") + kEol + kEol;
        text += std::string("type variables") + kEol + " protected:" + kEol;
        text +=
            std::string("string BindingStyle = \"") + (document ? "document" : "rpc") + "\"" + kEol;
        for (const auto& [name, uri] : prefixes_)
            text += "string " + name + " = \"" + uri + "\"" + kEol;
        // Descriptor variables are sorted case-insensitively, with the exact text breaking ties,
        // so the output does not depend on the order in which types were reached. Structures are
        // listed before derived types.
        std::vector<std::pair<std::string, std::string>> structs, derived;
        for (const TypeModel* t : structures_)
            structs.emplace_back("__" + run_.Key(*t), descriptors_[t]);
        for (const TypeModel* t : derived_)
            derived.emplace_back("__" + run_.Key(*t), descriptors_[t]);
        for (auto* list : {&structs, &derived}) {
            std::sort(list->begin(), list->end(), [](const auto& a, const auto& b) {
                return std::pair(LowerAscii(a.first), a.first) <
                       std::pair(LowerAscii(b.first), b.first);
            });
            for (const auto& [name, value] : *list)
                text += "string " + name + " = \"" + value + "\"" + kEol;
        }
        text += kEol;
        text += std::string(" public:") + kEol;
        // The endpoint is the port's address, and a character that cannot be quoted fails the run
        // at the port's node.
        text += "string endpoint = \"" + Quoted(set, port_.location, port_.where, "address") +
                "\"" + kEol;
        text += std::string("end variables") + kEol + kEol;
        text += std::string("forward prototypes") + kEol + " public:" + kEol;
        for (std::size_t i = 0; i < port_.operations.size(); ++i)
            text += Prototype(port_.operations[i], members, aliases[i]) + kEol;
        text += std::string("end prototypes") + kEol;
        return {className + ".srx", std::move(text)};
    }

    const std::vector<const TypeModel*>& Structures() const { return structures_; }

private:
    // Each namespace becomes one class variable holding its URI, recorded in order of first use.
    // The name is the run-wide one, so every class agrees on it.
    std::string Prefix(const std::u16string& ns, const XmlElementNode* where) {
        const std::string name = run_.PrefixName(ns);
        if (std::none_of(prefixes_.begin(), prefixes_.end(),
                         [&](const auto& p) { return p.first == name; }))
            prefixes_.emplace_back(name, Quoted(run_.Set(), ns, where, "namespace"));
        return name;
    }

    // Encoded arrays name their items "item" through SoapElementName. Literal arrays give the item
    // element's name, prefixed when the item is qualified: with an empty options prefix this reads
    // "[ElementName=ns1:entry]".
    std::string Marker(const TypeModel& array) {
        if (array.encoded)
            return "[SoapElementName=item]";
        const std::u16string& ns = array.itemElement.ns;
        return "[ElementName=" + (ns.empty() ? "" : Prefix(ns, array.where) + ":") +
               XmlName(run_.Set(), array.itemElement.local, array.where, "element name") + "]";
    }

    // The type as an alias text or a field list writes it, marker included.
    std::string TypeText(const TypeModel& t) {
        // A row writes its own prefixed name. A structure or derived type writes its prefix and
        // key part and is reached so that its descriptor gets written. An array writes its item's
        // text followed by the marker.
        switch (t.kind) {
        case TypeModel::Kind::Row:
            return Prefix(t.name.ns, t.where) + ":" + Narrow(t.name.local);
        case TypeModel::Kind::Derived:
        case TypeModel::Kind::Structure: {
            const std::string text = Prefix(t.name.ns, t.where) + ":" + run_.KeyLocal(t);
            Reach(t);
            return text;
        }
        case TypeModel::Kind::Array: {
            const std::string item = TypeText(*t.item);
            return item + Marker(t);
        }
        }
        return {};
    }

    // A descriptor is recorded once per type. The empty entry is set before the fields are walked,
    // so a structure reached again through its own fields returns at once.
    void Reach(const TypeModel& t) {
        if (descriptors_.count(&t))
            return;
        descriptors_[&t] = "";
        if (t.kind == TypeModel::Kind::Derived) {
            // A derived type's descriptor only names its base, for example "base=xsd:int,".
            derived_.push_back(&t);
            descriptors_[&t] =
                "base=" + Prefix(t.base.ns, t.where) + ":" + Narrow(t.base.local) + ",";
            return;
        }
        // structures_ follows the order of first reach, and a structure is pushed before the
        // structures its fields reach.
        structures_.push_back(&t);
        std::string fields;
        for (const FieldModel& f : t.fields) {
            if (!fields.empty())
                fields += ", ";
            fields += TypeText(*f.type) + " " + XmlName(run_.Set(), f.name, f.where, "field name");
        }
        const std::string name =
            t.anonymous ? "" : XmlName(run_.Set(), t.name.local, t.where, "type name");
        // The descriptor reads name(fieldtype fieldname, ...)@prefix; an anonymous structure
        // leaves the name before the parenthesis empty.
        descriptors_[&t] = name + "(" + fields + ")@" + Prefix(t.name.ns, t.where);
    }

    std::string Entry(const ParamModel& p) {
        // Both flags set give "[in, out] ", in alone gives "[in] ", and any other case gives
        // "[out] ".
        const char* direction = p.in && p.out ? "[in, out] " : p.in ? "[in] " : "[out] ";
        return direction + TypeText(*p.type) + " " +
               XmlName(run_.Set(), p.name, p.where, "element name");
    }

    std::string Alias(const OperationModel& op) {
        const DocumentSet& set = run_.Set();
        // The alias reads method(entries)return type name@namespace@action, and document style
        // appends *element*elementNamespace.
        std::string text = XmlName(set, op.method, op.where, "operation name") + "(";
        for (std::size_t i = 0; i < op.params.size(); ++i)
            text += (i ? ", " : "") + Entry(op.params[i]);
        text += ")";
        if (op.result)
            text += "return " + TypeText(*op.result->type) + " " +
                    XmlName(set, op.result->name, op.result->where, "element name");
        text += "@" + Quoted(set, op.ns, op.where, "namespace") + "@" +
                Quoted(set, op.action, op.where, "SOAP action");
        if (op.document)
            text += "*" + XmlName(set, op.element, op.where, "element name") + "*" +
                    Quoted(set, op.elementNs, op.where, "namespace");
        return text;
    }

    // An array takes its item's script type; Prototype adds "[]" for array parameters and uses any
    // for array results.
    std::string ScriptType(const TypeModel& t) {
        switch (t.kind) {
        case TypeModel::Kind::Row:
        case TypeModel::Kind::Derived:
            return t.script;
        case TypeModel::Kind::Structure:
            return run_.Key(t);
        case TypeModel::Kind::Array:
            return ScriptType(*t.item);
        }
        return {};
    }

    std::string Prototype(const OperationModel& op, NameScope& members, const std::string& alias) {
        // Operation names come from the class's member scope, which already holds the reserved
        // variable names.
        const std::string name = members.Take(LegalName(op.name, NameKind::Member));
        std::string text;
        if (!op.result)
            text = "subroutine  " + name + "(";
        else if (op.result->type->kind == TypeModel::Kind::Array)
            text = "function any " + name + "(";
        else
            text = "function " + ScriptType(*op.result->type) + " " + name + "(";
        // Each prototype has its own scope of parameter names, so two operations may use the same
        // parameter name.
        NameScope params;
        for (std::size_t i = 0; i < op.params.size(); ++i) {
            const ParamModel& p = op.params[i];
            text += i ? ", " : " ";
            // Out parameters pass by reference so that the call can hand values back through them.
            if (p.out)
                text += "ref ";
            text += ScriptType(*p.type) + " " + params.Take(LegalName(p.name, NameKind::Parameter));
            if (p.type->kind == TypeModel::Kind::Array)
                text += "[]";
        }
        return text + ")  alias for \"" + alias + "\"";
    }

    RunState& run_;
    const PortModel& port_;
    std::vector<std::pair<std::string, std::string>> prefixes_;
    std::vector<const TypeModel*> structures_, derived_;
    std::map<const TypeModel*, std::string> descriptors_;
};

// Writes one structure file, one line per field with its script type and lowercased name and "[]"
// for array fields. Array items that are structures use that structure's key.
OutputFile StructureFile(RunState& run, const TypeModel& t) {
    const std::string key = run.Key(t);
    std::string text = "$KFExportHeader$" + key + ".srs" + kEol;
    text += "global type " + key + " from structure" + kEol;
    for (const FieldModel& f : t.fields) {
        // Field names are lowercased the same way CheckFields checked them, so the reserved-name
        // handling matches the check.
        std::string lower = LowerAscii(Narrow(f.name));
        // The extension looks reserved names up with "ws_" in front.
        if (support::IsReservedFieldName(lower))
            lower = "ws_" + lower;
        const bool array = f.type->kind == TypeModel::Kind::Array;
        const TypeModel& ft = array ? *f.type->item : *f.type;
        const std::string type = ft.kind == TypeModel::Kind::Structure ? run.Key(ft) : ft.script;
        text += "\t" + type + "\t\t" + lower + (array ? "[]" : "") + kEol;
    }
    text += std::string("end type") + kEol;
    return {key + ".srs", std::move(text)};
}

} // namespace

GeneratedFiles WriteProxies(const DocumentSet& set, const std::vector<PortModel>& ports,
                            const WriterOptions& options) {
    RunState run(set, options);
    std::vector<OutputFile> proxies;
    // --name fixes a single class name, so it is refused unless exactly one port is chosen, and
    // then no file is written.
    if (options.className && ports.size() != 1)
        throw WsdlError(set.documents.front()->name, 0,
                        "--name names one class, but " + std::to_string(ports.size()) +
                            " ports are chosen: choose one with --service and --port");
    for (const PortModel& port : ports) {
        const std::string className =
            run.ClassName(options.className ? *options.className : port.name);
        ClassWriter writer(run, port);
        proxies.push_back(writer.Write(className, port.document));
        // Each port's structures join the run after its class is written, and AddStructure drops
        // repeats across ports.
        for (const TypeModel* t : writer.Structures())
            run.AddStructure(*t);
    }
    GeneratedFiles out;
    // Structure files come first in dependency order, followed by the class files in port order.
    for (const TypeModel* t : run.Structures())
        out.files.push_back(StructureFile(run, *t));
    for (auto& p : proxies)
        out.files.push_back(std::move(p));
    return out;
}

// Writes one output file name per line with CR LF, in the same order as the files.
std::string ListText(const GeneratedFiles& files) {
    std::string text;
    for (const OutputFile& f : files.files)
        text += f.name + kEol;
    return text;
}

} // namespace kf::wsdl
