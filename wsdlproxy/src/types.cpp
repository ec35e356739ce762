/*
 * Maps XML Schema declarations to the TypeModel values that the proxy writer reads: built-in rows
 * with a script type, derived simple types that travel as their base, structures with fields, and
 * arrays. The constructor indexes each schema's named top-level elements, complex types, simple
 * types and groups by qualified name, and records which schema each top-level node belongs to.
 * MapTypeName and MapElementType are the entry points. They recurse through MapComplex, MapSimple
 * and Collect, while inProgress_ detects cycles and mapped_ and builtins_ cache results so that a
 * declaration yields one model. Constructs that cannot be carried raise Unsupported through
 * Refuse, and a refused complex type raises the same error each time it is asked for again.
 */
#include "kf/wsdl/types.h"

#include <algorithm>
#include <array>

#include "kf/support/scriptwords.h"

namespace kf::wsdl {
namespace {

// One table row pairs an XSD built-in local name with the script type it maps to.
struct Row {
    std::u16string_view local;
    std::string_view script;
};

// The rows of the extension's type table that carry values (duration and timeInstant read
// and write nothing, so they travel as strings).
constexpr std::array<Row, 19> kRows = {{
    {u"boolean", "boolean"},    {u"byte", "int"},
    {u"short", "int"},          {u"unsignedByte", "uint"},
    {u"unsignedShort", "uint"}, {u"int", "long"},
    {u"unsignedInt", "ulong"},  {u"long", "longlong"},
    {u"integer", "longlong"},   {u"unsignedLong", "longlong"},
    {u"float", "real"},         {u"double", "double"},
    {u"decimal", "decimal"},    {u"string", "string"},
    {u"date", "date"},          {u"time", "time"},
    {u"dateTime", "datetime"},  {u"base64Binary", "blob"},
    {u"hexBinary", "blob"},
}};

// These integer kinds travel as longlong with xsd:integer as their base.
constexpr std::array<std::u16string_view, 4> kIntegerKinds = {
    u"nonNegativeInteger", u"positiveInteger", u"nonPositiveInteger", u"negativeInteger"};

// The search is linear and matches the local name only; the caller decides the namespace.
const Row* FindRow(std::u16string_view local) {
    for (const Row& r : kRows)
        if (r.local == local)
            return &r;
    return nullptr;
}

bool IsXsd(const XmlElementNode& e, std::u16string_view local) {
    return IsXsdNs(e.ns) && e.local == local;
}

// Any maxOccurs other than "1" or "0", such as "unbounded" or "5", counts as repeated, and an
// element without the attribute is single.
bool Repeated(const XmlElementNode& e) {
    const std::u16string* max = e.Attribute(u"maxOccurs");
    return max && *max != u"1" && *max != u"0";
}

} // namespace

TypeMapper::TypeMapper(const DocumentSet& set, Problems& problems)
    : set_(set), problems_(problems) {
    for (const Schema& s : set_.schemas) {
        // xsdNs_ takes the namespace of the first schema's root node, so built-ins are named in
        // the XSD namespace the documents use. With no schemas it falls back to kXsd2001.
        if (xsdNs_.empty())
            xsdNs_ = s.node->ns;
        for (const auto& child : s.node->children) {
            // schemaOf_ covers every top-level child, including non-XSD ones, so TargetNamespaceOf
            // and IsQualified can find the schema by walking up the parents.
            schemaOf_[child.get()] = &s;
            if (!IsXsdNs(child->ns))
                continue;
            const std::u16string* name = child->Attribute(u"name");
            if (!name)
                continue;
            QName q{s.targetNamespace, *name};
            // Only named element, complexType, simpleType and group declarations are indexed, and
            // emplace keeps the first of two equal names.
            auto* table = child->local == u"element"       ? &elements_
                          : child->local == u"complexType" ? &complexTypes_
                          : child->local == u"simpleType"  ? &simpleTypes_
                          : child->local == u"group"       ? &groups_
                                                           : nullptr;
            if (table)
                table->emplace(q, child.get());
            // The heads of substitution groups are collected so that references to them can be
            // refused in Referenced.
            if (child->local == u"element")
                if (const std::u16string* head = child->Attribute(u"substitutionGroup"))
                    substitutionHeads_.push_back(ResolveQName(set_, *child, *head));
        }
    }
    if (xsdNs_.empty())
        xsdNs_ = kXsd2001;
}

void TypeMapper::Refuse(const XmlElementNode& where, const std::string& construct) const {
    throw Unsupported{set_.FileOf(where), where.line, construct};
}

const std::u16string& TypeMapper::TargetNamespaceOf(const XmlElementNode& node) const {
    // An empty static string gives nodes outside any schema an empty namespace while keeping the
    // returned reference valid.
    static const std::u16string none;
    for (const XmlElementNode* e = &node; e; e = e->parent) {
        auto it = schemaOf_.find(e);
        if (it != schemaOf_.end())
            return it->second->targetNamespace;
    }
    return none;
}

bool TypeMapper::IsQualified(const XmlElementNode& element) const {
    // An explicit form attribute decides. Otherwise a global element is always qualified and a
    // local one follows its schema's elementsQualified.
    if (const std::u16string* form = element.Attribute(u"form"))
        return *form == u"qualified";
    for (const XmlElementNode* e = &element; e; e = e->parent) {
        auto it = schemaOf_.find(e);
        if (it != schemaOf_.end())
            return it->second->elementsQualified || e == &element; // global: always
    }
    return false;
}

const XmlElementNode* TypeMapper::FindElement(const QName& name) const {
    auto it = elements_.find(name);
    return it == elements_.end() ? nullptr : it->second;
}

// Follows a ref to the global element it names; an element without ref is returned as it is.
const XmlElementNode& TypeMapper::Referenced(const XmlElementNode& element) {
    const std::u16string* ref = element.Attribute(u"ref");
    if (!ref)
        return element;
    const QName q = ResolveQName(set_, element, *ref);
    const XmlElementNode* target = FindElement(q);
    if (!target)
        set_.Fail(element, "unresolved element reference " + Narrow(*ref));
    // A reference to a substitution head, or to an element that belongs to a substitution group,
    // is refused.
    if (std::find(substitutionHeads_.begin(), substitutionHeads_.end(), q) !=
            substitutionHeads_.end() ||
        target->Attribute(u"substitutionGroup"))
        Refuse(element, "a substitution group");
    return *target;
}

const TypeModel& TypeMapper::Keep(const void* key, std::unique_ptr<TypeModel> model) {
    // mapped_ owns the model under its declaration node, and the returned reference points into
    // that storage.
    auto& slot = mapped_[key];
    slot = std::move(model);
    return *slot;
}

const TypeModel* TypeMapper::StringModel() {
    // Gives xsd:string in the documents' XSD namespace, located at the first schema's root, so at
    // least one schema must exist.
    return &Builtin({xsdNs_, u"string"}, *set_.schemas.front().node);
}

const TypeModel& TypeMapper::Builtin(const QName& type, const XmlElementNode& where) {
    // Built-ins are cached per qualified name, so each one gets a single model.
    auto it = builtins_.find(type);
    if (it != builtins_.end())
        return *it->second;
    auto m = std::make_unique<TypeModel>();
    m->name = type;
    m->where = &where;
    if (type.ns == kSoapEncNs) {
        if (type.local == u"base64") {
            m->script = "blob";
        } else if (type.local == u"Array") {
            problems_.Warn(set_.FileOf(where), where.line,
                           "an array without an item type: its items are taken as strings");
            m->kind = TypeModel::Kind::Array;
            m->encoded = true;
            m->item = &Builtin({xsdNs_, u"string"}, where);
        } else {
            // soapenc:X travels as xsd:X does, found through its base.
            const TypeModel& x = Builtin({xsdNs_, type.local}, where);
            m->kind = TypeModel::Kind::Derived;
            m->script = x.script;
            m->base = x.kind == TypeModel::Kind::Row ? x.name : x.base;
        }
    } else if (const Row* row = FindRow(type.local)) {
        m->script = std::string(row->script);
    } else if (std::find(kIntegerKinds.begin(), kIntegerKinds.end(), type.local) !=
               kIntegerKinds.end()) {
        m->kind = TypeModel::Kind::Derived;
        m->script = "longlong";
        m->base = {xsdNs_, u"integer"};
    } else {
        m->kind = TypeModel::Kind::Derived;
        m->script = "string";
        m->base = {xsdNs_, u"string"};
    }
    if (m->kind == TypeModel::Kind::Row && type.ns != kSoapEncNs)
        m->name.ns = type.ns;
    auto& slot = builtins_[type];
    slot = std::move(m);
    return *slot;
}

const TypeModel& TypeMapper::MapTypeName(const QName& type, const XmlElementNode& where) {
    // Built-in namespaces go to Builtin. Otherwise complex types are looked up before simple
    // types, and a name found in neither is reported as unresolved.
    if (IsXsdNs(type.ns) || type.ns == kSoapEncNs)
        return Builtin(type, where);
    if (auto it = complexTypes_.find(type); it != complexTypes_.end())
        return MapComplex(*it->second, type, false);
    if (auto it = simpleTypes_.find(type); it != simpleTypes_.end())
        return MapSimple(*it->second, type, false);
    set_.Fail(where, "unresolved type reference {" + Narrow(type.ns) + "}" + Narrow(type.local));
}

const TypeModel& TypeMapper::MapElementType(const XmlElementNode& declared) {
    const XmlElementNode& element = Referenced(declared);
    // The element's type attribute wins. Otherwise an inline complexType or simpleType is mapped
    // as anonymous and named after the element, or "item" when the element has no name.
    if (const std::u16string* type = element.Attribute(u"type"))
        return MapTypeName(ResolveQName(set_, element, *type), element);
    const std::u16string* name = element.Attribute(u"name");
    for (const auto& child : element.children) {
        if (IsXsd(*child, u"complexType"))
            return MapComplex(*child, {TargetNamespaceOf(element), name ? *name : u"item"}, true);
        if (IsXsd(*child, u"simpleType"))
            return MapSimple(*child, {TargetNamespaceOf(element), name ? *name : u"item"}, true);
    }
    // An element with neither a type attribute nor an inline type gets xsd:anyType, which Builtin
    // maps to a string.
    problems_.Warn(set_.FileOf(element), element.line,
                   "an element without a type: its value is taken as a string");
    return Builtin({xsdNs_, u"anyType"}, element);
}

const TypeModel& TypeMapper::MapSimple(const XmlElementNode& simpleType, const QName& name,
                                       bool anonymous) {
    // Only named simple types are stored in mapped_. An anonymous one returns its base before
    // anything is kept.
    if (auto it = mapped_.find(&simpleType); it != mapped_.end())
        return *it->second;
    if (std::find(inProgress_.begin(), inProgress_.end(), &simpleType) != inProgress_.end())
        Refuse(simpleType, "a type that contains itself");
    inProgress_.push_back(&simpleType);
    // Pop removes the entry on every exit, including when Refuse or a nested mapping throws.
    struct Pop {
        std::vector<const XmlElementNode*>& v;
        ~Pop() { v.pop_back(); }
    } pop{inProgress_};

    const TypeModel* base = nullptr;
    for (const auto& child : simpleType.children) {
        // The base comes from the restriction's base attribute, or from an inline simpleType
        // inside it, which wins when both are present.
        if (IsXsd(*child, u"restriction")) {
            if (const std::u16string* b = child->Attribute(u"base"))
                base = &MapTypeName(ResolveQName(set_, *child, *b), *child);
            for (const auto& inner : child->children)
                if (IsXsd(*inner, u"simpleType"))
                    base = &MapSimple(*inner, name, true);
        }
    }
    if (!base)
        base = StringModel(); // list, union
    // The base must be a row or a derived type, so a restriction of a complex type is refused.
    if (base->kind != TypeModel::Kind::Row && base->kind != TypeModel::Kind::Derived)
        Refuse(simpleType, "a simple type derived from a complex one");
    // An anonymous simple type is simply its base. A named one becomes Derived and points at the
    // row beneath it, so a named restriction of a named restriction of xsd:int still has base
    // xsd:int.
    if (anonymous)
        return *base;
    auto m = std::make_unique<TypeModel>();
    m->kind = TypeModel::Kind::Derived;
    m->name = name;
    m->where = &simpleType;
    m->script = base->script;
    m->base = base->kind == TypeModel::Kind::Row ? base->name : base->base;
    return Keep(&simpleType, std::move(m));
}

void TypeMapper::Collect(const XmlElementNode& content,
                         std::vector<const XmlElementNode*>& elements, bool inRepeat) {
    for (const auto& child : content.children) {
        const XmlElementNode& c = *child;
        if (!IsXsdNs(c.ns) || c.local == u"annotation")
            continue;
        if (c.local == u"element") {
            if (inRepeat)
                Refuse(c, "a repeated group of elements");
            elements.push_back(&c);
        } else if (c.local == u"sequence" || c.local == u"all") {
            // A sequence with maxOccurs="unbounded" holding two elements is refused, while a
            // single repeated element is left for the caller to judge.
            Collect(c, elements, inRepeat || Repeated(c));
        } else if (c.local == u"group") {
            const std::u16string* ref = c.Attribute(u"ref");
            // An inline group is walked directly; a group reference is resolved and walked under
            // the same cycle guard as types.
            if (!ref) {
                Collect(c, elements, inRepeat);
                continue;
            }
            auto it = groups_.find(ResolveQName(set_, c, *ref));
            if (it == groups_.end())
                set_.Fail(c, "unresolved group reference " + Narrow(*ref));
            if (std::find(inProgress_.begin(), inProgress_.end(), it->second) != inProgress_.end())
                Refuse(c, "a group that contains itself");
            inProgress_.push_back(it->second);
            Collect(*it->second, elements, inRepeat || Repeated(c));
            inProgress_.pop_back();
        } else if (c.local == u"choice") {
            Refuse(c, "xsd:choice");
        } else if (c.local == u"any") {
            Refuse(c, "xsd:any");
        } else if (c.local == u"attribute" || c.local == u"attributeGroup" ||
                   c.local == u"anyAttribute") {
            // Attributes only raise a warning, because the structure carries elements alone.
            problems_.Warn(set_.FileOf(c), c.line, "attributes are not carried: dropped");
        }
    }
}

// Returns the elements of a document-style body element's complex type as the operation's parts.
// The type, named by a type attribute or inline, must have no mixed, simple or derived content and
// no repeated child. An element with neither a type attribute nor an inline type is an empty body
// with no parts.
std::vector<const XmlElementNode*> TypeMapper::WrapperChildren(const XmlElementNode& declared) {
    const XmlElementNode& element = Referenced(declared);
    const XmlElementNode* type = nullptr;
    if (const std::u16string* t = element.Attribute(u"type")) {
        const QName q = ResolveQName(set_, element, *t);
        auto it = complexTypes_.find(q);
        if (it == complexTypes_.end()) {
            if (IsXsdNs(q.ns) || simpleTypes_.count(q) != 0)
                Refuse(element, "a document-style body element of simple content");
            set_.Fail(element, "unresolved type reference " + Narrow(*t));
        }
        type = it->second;
    } else {
        for (const auto& child : element.children)
            if (IsXsd(*child, u"complexType"))
                type = child.get();
        if (!type) {
            bool simple = false;
            for (const auto& child : element.children)
                simple = simple || IsXsd(*child, u"simpleType");
            if (simple)
                Refuse(element, "a document-style body element of simple content");
            return {}; // an empty body element
        }
    }
    if (const std::u16string* mixed = type->Attribute(u"mixed"); mixed && *mixed == u"true")
        Refuse(*type, "mixed content");
    std::vector<const XmlElementNode*> children;
    for (const auto& child : type->children)
        if (IsXsd(*child, u"simpleContent") || IsXsd(*child, u"complexContent"))
            Refuse(*child, "a document-style body element of derived content");
    Collect(*type, children, false);
    for (const XmlElementNode* c : children)
        if (Repeated(*c))
            Refuse(*c, "a repeated element in a body element");
    return children;
}

std::unique_ptr<TypeModel> TypeMapper::MapEncodedArray(const XmlElementNode& restriction,
                                                       const QName& name) {
    const TypeModel* item = nullptr;
    // The item type: wsdl:arrayType on the restriction's arrayType attribute, or the type of
    // the element it lists.
    std::vector<const XmlElementNode*> pending{&restriction};
    // The restriction and its descendants are searched depth-first in document order, and the
    // search stops at the first node that yields an item type.
    while (!pending.empty() && !item) {
        const XmlElementNode& e = *pending.back();
        pending.pop_back();
        for (const auto& a : e.attributes) {
            if (a.ns != kWsdlNs || a.local != u"arrayType")
                continue;
            const auto open = a.value.find(u'[');
            // Only one open dimension is accepted: "xsd:int[]" passes, while "xsd:int[][]",
            // "xsd:int[5]" and a value without brackets are refused.
            const std::u16string dims = open == std::u16string::npos ? u"" : a.value.substr(open);
            if (dims != u"[]")
                Refuse(e, "a multi-dimensional or nested array");
            // The text before "[" is resolved as a qualified name against the node's prefixes.
            const QName q = ResolveQName(set_, e, std::u16string_view(a.value).substr(0, open));
            item = &MapTypeName(q, e);
        }
        if (!item && IsXsd(e, u"element")) {
            item = &MapElementType(e);
            // An element whose inline complex type maps to an anonymous structure is refused as
            // the item.
            if (item->kind == TypeModel::Kind::Structure && item->anonymous)
                Refuse(e, "an encoded array of an anonymous type");
        }
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
            pending.push_back(it->get());
    }
    if (!item) {
        problems_.Warn(set_.FileOf(restriction), restriction.line,
                       "an array without an item type: its items are taken as strings");
        item = StringModel();
    }
    if (item->kind == TypeModel::Kind::Array)
        Refuse(restriction, "a multi-dimensional or nested array");
    auto m = std::make_unique<TypeModel>();
    m->kind = TypeModel::Kind::Array;
    m->encoded = true;
    m->name = name;
    m->where = &restriction;
    m->item = item;
    // Encoded items are always the unqualified element "item", which matches the SoapElementName
    // text that Marker writes.
    m->itemElement = {u"", u"item"};
    return m;
}

// Checks that each field name can become a script field: 1 to 40 characters of ASCII letters,
// digits and "_", starting with a letter. Reserved names get "ws_" in front and must still fit in
// 40. Names that are equal once lowercased are refused, as is a field whose namespace differs from
// the first field's, or whose structure type's fields lie in another namespace.
void TypeMapper::CheckFields(TypeModel& m, const XmlElementNode& where) {
    std::vector<std::string> seen;
    for (const FieldModel& f : m.fields) {
        std::string lower;
        bool legal = !f.name.empty() && f.name.size() <= 40;
        for (const char16_t c : f.name) {
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            legal = legal && (letter || (c >= u'0' && c <= u'9') || c == u'_');
            // c | 0x20 is applied to ASCII letters only; other characters stay as they are and
            // have already made legal false.
            lower += letter ? char(c | 0x20) : char(c);
        }
        // lower[0] is read only while legal still holds, so the name is not empty at that point.
        legal = legal && lower[0] >= 'a' && lower[0] <= 'z';
        if (legal && support::IsReservedFieldName(lower))
            lower = "ws_" + lower;
        if (!legal || lower.size() > 40)
            Refuse(where, "a field named " + Narrow(f.name) + ", which no script field can carry");
        if (std::find(seen.begin(), seen.end(), lower) != seen.end())
            Refuse(where, "fields " + Narrow(f.name) + " equal but for case");
        seen.push_back(lower);
        if (f.ns != m.fields.front().ns)
            Refuse(where, "a field in another namespace than its structure");
        const TypeModel* t = f.type;
        if (t->kind == TypeModel::Kind::Array)
            t = t->item;
        if (t->kind == TypeModel::Kind::Structure && !t->fields.empty() &&
            t->fields.front().ns != f.ns)
            Refuse(where, "a field in another namespace than its structure");
    }
}

const TypeModel& TypeMapper::MapComplex(const XmlElementNode& complexType, const QName& name,
                                        bool anonymous) {
    // Results and refusals are both cached per node, so a type used by several operations is
    // mapped or refused once and repeats its error afterwards.
    if (auto it = mapped_.find(&complexType); it != mapped_.end())
        return *it->second;
    if (auto it = refused_.find(&complexType); it != refused_.end())
        throw it->second;
    if (std::find(inProgress_.begin(), inProgress_.end(), &complexType) != inProgress_.end())
        Refuse(complexType, "a type that contains itself");
    inProgress_.push_back(&complexType);
    // Every return from the lambda passes through the pops below, so inProgress_ stays balanced
    // both on success and on each exception.
    try {
        const TypeModel& result = [&]() -> const TypeModel& {
            if (const std::u16string* mixed = complexType.Attribute(u"mixed");
                mixed && *mixed == u"true")
                Refuse(complexType, "mixed content");
            std::vector<const XmlElementNode*> elements;
            std::vector<FieldModel> inherited;
            for (const auto& child : complexType.children) {
                const XmlElementNode& c = *child;
                // Simple content turns the type into its base's simple value and drops the
                // attributes; without a base it becomes a string.
                if (IsXsd(c, u"simpleContent")) {
                    problems_.Warn(set_.FileOf(c), c.line, "attributes are not carried: dropped");
                    for (const auto& d : c.children)
                        if (const std::u16string* b = d->Attribute(u"base")) {
                            const TypeModel& base = MapTypeName(ResolveQName(set_, *d, *b), *d);
                            if (base.kind == TypeModel::Kind::Row ||
                                base.kind == TypeModel::Kind::Derived)
                                return base;
                            Refuse(c, "simple content derived from a structure");
                        }
                    return *StringModel();
                }
                if (IsXsd(c, u"complexContent")) {
                    for (const auto& d : c.children) {
                        const std::u16string* b = d->Attribute(u"base");
                        if (!b || !IsXsdNs(d->ns))
                            continue;
                        const QName base = ResolveQName(set_, *d, *b);
                        if (d->local == u"restriction" &&
                            base == QName{std::u16string(kSoapEncNs), u"Array"}) {
                            return Keep(&complexType, MapEncodedArray(*d, name));
                        }
                        // Extending a user structure copies its fields first. Extending
                        // xsd:anyType adds nothing, and extending any other built-in is refused.
                        if (d->local == u"extension" && !IsXsdNs(base.ns) &&
                            base.ns != kSoapEncNs) {
                            const TypeModel& b2 = MapTypeName(base, *d);
                            if (b2.kind != TypeModel::Kind::Structure)
                                Refuse(*d, "an extension of a type that is not a structure");
                            inherited = b2.fields;
                        } else if (d->local == u"extension" &&
                                   (base.local != u"anyType" || !IsXsdNs(base.ns))) {
                            Refuse(*d, "an extension of a built-in type");
                        }
                        // The particles of the extension or restriction follow the inherited
                        // fields.
                        Collect(*d, elements, false);
                    }
                }
            }
            // Particles directly under complexType, such as a top-level sequence, are collected
            // after any complexContent ones.
            Collect(complexType, elements, false);

            // One repeated element alone is a literal array.
            if (inherited.empty() && elements.size() == 1 && Repeated(*elements[0])) {
                const XmlElementNode& e = *elements[0];
                const XmlElementNode& decl = Referenced(e);
                const TypeModel& item = MapElementType(e);
                if (item.kind == TypeModel::Kind::Array)
                    Refuse(e, "an array of arrays");
                auto m = std::make_unique<TypeModel>();
                m->kind = TypeModel::Kind::Array;
                m->name = name;
                m->where = &complexType;
                m->item = &item;
                const std::u16string* itemName = decl.Attribute(u"name");
                if (!itemName)
                    set_.Fail(e, "an element without a name");
                // The item element's name comes from the referenced declaration, with its schema's
                // namespace only when qualified, giving for example {"", "entry"} for an
                // unqualified local element.
                m->itemElement = {IsQualified(decl) ? TargetNamespaceOf(decl) : u"", *itemName};
                return Keep(&complexType, std::move(m));
            }
            auto m = std::make_unique<TypeModel>();
            m->kind = TypeModel::Kind::Structure;
            m->name = name;
            m->where = &complexType;
            m->anonymous = anonymous;
            m->fields = std::move(inherited);
            for (const XmlElementNode* e : elements) {
                // Beside other fields, a repeated element has no array to go into, so it is
                // refused.
                if (Repeated(*e))
                    Refuse(*e, "a repeated element beside other elements");
                const XmlElementNode& decl = Referenced(*e);
                const std::u16string* fieldName = decl.Attribute(u"name");
                if (!fieldName)
                    set_.Fail(*e, "an element without a name");
                FieldModel f;
                f.where = e;
                f.name = *fieldName;
                f.ns = IsQualified(decl) ? TargetNamespaceOf(decl) : u"";
                f.type = &MapElementType(*e);
                // An array field whose items are themselves arrays is refused.
                if (f.type->kind == TypeModel::Kind::Array && f.type->item &&
                    f.type->item->kind == TypeModel::Kind::Array)
                    Refuse(*e, "an array of arrays");
                m->fields.push_back(std::move(f));
            }
            CheckFields(*m, complexType);
            return Keep(&complexType, std::move(m));
        }();
        inProgress_.pop_back();
        return result;
    } catch (const Unsupported& u) {
        inProgress_.pop_back();
        // The refusal is stored so that a later request for this type throws the same Unsupported
        // without walking the type again.
        refused_[&complexType] = u;
        throw;
    } catch (...) {
        inProgress_.pop_back();
        throw;
    }
}

} // namespace kf::wsdl
