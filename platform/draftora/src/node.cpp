/*
 * Keeps a table tying each node kind to a printable name and a class number, and gives the generic
 * model node its property storage and navigation. Each Node holds two lists of name/value pairs,
 * one of typed values and one of extended text. Both are looked up without regard to case: setting
 * a name already present overwrites it in place, and any other name is appended. Package and Model
 * climb weak parent links, and a symbol takes the path of the object it points at. A process-wide
 * atomic counts live nodes; the constructor raises it and the destructor lowers it.
 */
#include <atomic>

#include "kf/automation/names.h"
#include "kf/draftora/node.h"
#include "kf/draftora/tool.h"

namespace kf::draftora {
namespace {

// Count of nodes alive, read by Node::Live; atomic so nodes made and destroyed on different
// threads keep it exact.
std::atomic<long> g_live{0};

struct KindInfo {
    Kind kind;
    std::string_view name;
    std::int32_t number;
};

// All three lookups below scan this table in order and take the first match; a number of 0 means
// the kind has no class number.
constexpr KindInfo kKinds[] = {
    {Kind::Application, "Application", 0},
    {Kind::Plugout, "Plugout", 0},
    {Kind::Model, "Model", kModelClass},
    {Kind::Package, "Package", kPackageClass},
    {Kind::Diagram, "Diagram", kDiagramClass},
    {Kind::Symbol, "Symbol", kSymbolClass},
    {Kind::Class, "Class", kClassClass},
    {Kind::Attribute, "Attribute", kAttributeClass},
    {Kind::Operation, "Operation", kOperationClass},
    {Kind::ObjectLanguage, "ObjectLanguage", kLanguageClass},
    {Kind::Workspace, "Workspace", kWorkspaceClass},
    {Kind::Document, "Document", kDocumentClass},
    {Kind::Collection, "Collection", 0},
    {Kind::ClientAdapter, "ClientAdapter", 0},
    {Kind::EventSinkAdapter, "EventSinkAdapter", 0},
    {Kind::LayoutManagerAdapter, "LayoutManagerAdapter", 0},
    {Kind::InnerLink, "InnerLink", 0},
    {Kind::View, "View", 0},
    {Kind::Report, "Report", 0},
};

} // namespace

std::string_view KindName(Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return k.name;
    // A kind absent from the table gets "?" rather than an empty name.
    return "?";
}

// The match here is exact and case-sensitive, unlike field lookups, so "class" yields nothing
// while "Class" yields Kind::Class.
std::optional<Kind> KindFromName(std::string_view name) {
    for (const auto& k : kKinds)
        if (k.name == name)
            return k.kind;
    return std::nullopt;
}

std::int32_t ClassNumber(Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return k.number;
    return 0;
}

Node::Node(Tool& tool, Kind kind) : tool_(tool), kind_(kind) {
    ++g_live;
}

Node::~Node() {
    --g_live;
}

long Node::Live() {
    return g_live.load();
}

// The first key equal to the name, ignoring case, wins; with no match the result is a default
// Value.
Value Node::Field(std::u16string_view name) const {
    for (const auto& [key, value] : props_)
        if (kf::automation::EqualsNoCase(key, name))
            return value;
    return {};
}

void Node::SetField(std::u16string_view name, Value value) {
    for (auto& [key, v] : props_)
        if (kf::automation::EqualsNoCase(key, name)) {
            v = std::move(value);
            return;
        }
    // A new entry keeps the spelling of the name as first given, and later case-different sets
    // reuse it.
    props_.emplace_back(std::u16string(name), std::move(value));
}

std::u16string Node::Ext(std::u16string_view name) const {
    for (const auto& [key, value] : ext_)
        if (kf::automation::EqualsNoCase(key, name))
            return value;
    return {};
}

void Node::SetExt(std::u16string_view name, std::u16string value) {
    for (auto& [key, v] : ext_)
        if (kf::automation::EqualsNoCase(key, name)) {
            v = std::move(value);
            return;
        }
    ext_.emplace_back(std::u16string(name), std::move(value));
}

// A symbol is resolved through its target rather than its own parent, so a symbol on a diagram
// reports the package of the class it shows; any expired weak link along the way gives nullptr.
NodeRef Node::Package() const {
    if (kind_ == Kind::Symbol) {
        auto object = target.lock();
        return object ? object->Package() : nullptr;
    }
    // shared_from_this in a const method yields a pointer to const, hence the cast; the node must
    // already be owned by a shared_ptr, as NewNode ensures.
    if (kind_ == Kind::Package)
        return std::const_pointer_cast<Node>(shared_from_this());
    auto up = parent.lock();
    return up ? up->Package() : nullptr;
}

NodeRef Node::Model() const {
    if (kind_ == Kind::Model)
        return std::const_pointer_cast<Node>(shared_from_this());
    if (kind_ == Kind::Symbol) {
        auto object = target.lock();
        return object ? object->Model() : nullptr;
    }
    auto up = parent.lock();
    return up ? up->Model() : nullptr;
}

// A Model with fileName "C:\m\a.xdm" gives "Model(a.xdm)", a Class with empty Code and Name "Shop"
// gives "Class(Shop)", and a node with no label gives the bare kind name.
std::u16string Node::Describe() const {
    auto name = std::string(KindName(kind_));
    std::u16string out(name.begin(), name.end());
    std::u16string label;
    if (kind_ == Kind::Symbol) {
        if (auto object = target.lock())
            label = object->Field(u"Code").AsString();
    } else if (kind_ == Kind::Model && !fileName.empty()) {
        label = fileName;
        auto slash = label.find_last_of(u"\\/");
        if (slash != std::u16string::npos)
            label.erase(0, slash + 1);
    } else if (kind_ == Kind::Collection && owner) {
        // A collection names itself through its owner, e.g. "Class(Shop).list"; without an owner
        // it falls into the Code/Name branch.
        return owner->Describe() + u".list";
    } else {
        label = Field(u"Code").AsString();
        if (label.empty())
            label = Field(u"Name").AsString();
    }
    return label.empty() ? out : out + u"(" + label + u")";
}

NodeRef NewNode(Tool& tool, Kind kind) {
    return std::make_shared<Node>(tool, kind);
}

// list is a member pointer naming which NodeList of the owner this collection stands for; owner
// must not be null, since its tool is read.
NodeRef NewCollection(const NodeRef& owner, NodeList Node::*list) {
    auto c = NewNode(owner->tool(), Kind::Collection);
    c->owner = owner;
    c->list = list;
    return c;
}

NodeRef AsNode(const Value& value) {
    // Gives a null NodeRef when the value holds no object or an object that is not a Node.
    return std::dynamic_pointer_cast<Node>(value.AsObject());
}

} // namespace kf::draftora
