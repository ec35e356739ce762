// The member table of each kind. Get and Call reach the same entry (late-bound callers use
// either for properties with arguments); Put reaches data members only.
#include <algorithm>
#include <map>
#include <utility>

#include "kf/automation/names.h"
#include "kf/draftora/generation.h"
#include "kf/draftora/modelfile.h"
#include "kf/draftora/reverse.h"
#include "kf/draftora/tool.h"
#include "kf/support/utf16.h"

namespace kf::draftora {
namespace {

using Args = std::span<const Value>;
using Fn = InvokeResult (*)(Node&, InvokeKind, Args);

// One member of a kind's table. The map key is the case-folded name, while name keeps the spelling
// given to Add, and Invoke uses that spelling as the field key when the member is a data member.
struct Entry {
    std::u16string name;
    Fn fn = nullptr; // null: a data member kept in the node's properties
};

using Table = std::map<std::u16string, Entry>;

// A missing trailing argument reads as an empty Value, so handlers take optional arguments without
// checking the count. For example, Connect called with one argument reads Arg(a, 3) as empty and
// so clears StatusBar.
Value Arg(Args args, std::size_t i) {
    return i < args.size() ? args[i] : Value();
}

// The default gives an empty result, for members that answer nothing.
InvokeResult Ok(Value v = {}) {
    return InvokeResult::Ok(std::move(v));
}

// Wraps a node reference as an object result. GetCollection passes a null reference through here
// to answer that no collection matched.
Value Obj(const NodeRef& n) {
    return Value(ObjectRef(n));
}

// A diagram of another model kind (a physical data model's) names its class in the model
// file's field Class; it is still a diagram.
std::int32_t OwnClass(const Node& n) {
    // Only a diagram consults its Class field, and only when it holds an Int or UInt. Any other
    // kind, or a diagram without an integer Class, falls back to the kind's own class number.
    if (n.kind() == Kind::Diagram)
        if (const Value c = n.Field(u"Class");
            c.kind() == Value::Kind::Int || c.kind() == Value::Kind::UInt)
            return c.AsInt();
    return ClassNumber(n.kind());
}
// Answers OwnClass, so a diagram whose model file gave Class reports that number instead of the
// diagram number.
InvokeResult ClassKind(Node& n, InvokeKind, Args) {
    return Ok(Value(OwnClass(n)));
}
// True when the asked number equals either the kind's base number or OwnClass. For a diagram with
// Class=X, both the diagram number and X answer true. A kind whose base number is 0 answers false
// to every number, 0 included.
InvokeResult IsKindOf(Node& n, InvokeKind, Args a) {
    const std::int32_t asked = Arg(a, 0).AsInt();
    const std::int32_t base = ClassNumber(n.kind());
    return Ok(Value(base != 0 && (asked == base || asked == OwnClass(n))));
}
// Reads the node's extended attribute named by the first argument.
InvokeResult GetExt(Node& n, InvokeKind, Args a) {
    return Ok(Value(n.Ext(Arg(a, 0).AsString())));
}
// The second argument is the value. The answer is true whatever was stored.
InvokeResult SetExt(Node& n, InvokeKind, Args a) {
    n.SetExt(Arg(a, 0).AsString(), Arg(a, 1).AsString());
    return Ok(Value(true));
}
InvokeResult ModelOf(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.Model()));
}
// Answers the node's own diagram reference, which is null for a node that has none.
InvokeResult DefaultDiagram(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.diagram));
}

// Builds the path of the node's owners, not including the node's own name. A symbol takes its
// object's location, or empty text once that object is gone. Otherwise each owner adds "::" and
// its Name, rooted at "<Model>" when there is no owner or the owner is the model. Example: a class
// in package P, where P's parent is the model, gives Location(P) = "<Model>", then "<Model>::P".
std::u16string Location(const Node& n) {
    if (n.kind() == Kind::Symbol) {
        auto object = n.target.lock();
        return object ? Location(*object) : u"";
    }
    auto owner = n.parent.lock();
    if (!owner || owner->kind() == Kind::Model)
        return u"<Model>";
    return Location(*owner) + u"::" + owner->Field(u"Name").AsString();
}
InvokeResult ObjectLocation(Node& n, InvokeKind, Args) {
    return Ok(Value(Location(n)));
}

// --- plug-out, application and adapters
InvokeResult Version(Node& n, InvokeKind, Args) {
    // Uses the fixture's version when it sets one, otherwise kDefaultVersion.
    const auto& v = n.tool().fixture().version;
    return Ok(Value(std::u16string(v ? *v : kDefaultVersion)));
}
InvokeResult ApplicationOf(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().Application()));
}
// Connected becomes true for any non-empty first argument, while the shell callback is kept only
// when that argument is an object. Arguments 1 and 2 are not read.
InvokeResult Connect(Node& n, InvokeKind, Args a) {
    n.SetField(u"Connected", Value(!Arg(a, 0).IsEmpty()));
    // The shell callback, which the tool asks to show its views; a Connect without one drops
    // it.
    n.SetField(u"ShellCallBack", Arg(a, 0).AsObject() ? Arg(a, 0) : Value());
    // The status bar callback, where the tool writes its status; gone with a Connect without.
    n.SetField(u"StatusBar", Arg(a, 3));
    return Ok();
}
// Resets the same three fields that Connect sets.
InvokeResult Disconnect(Node& n, InvokeKind, Args) {
    n.SetField(u"Connected", Value(false));
    n.SetField(u"StatusBar", Value()); // the plug-in's objects go with the plug-in
    n.SetField(u"ShellCallBack", Value());
    return Ok();
}
// Each view member answers whatever the tool's View gives for its view kind.
InvokeResult BrowserView(Node& n, InvokeKind, Args) {
    return Ok(Value(n.tool().View(Tool::ViewKind::Browser)));
}
InvokeResult OutputView(Node& n, InvokeKind, Args) {
    return Ok(Value(n.tool().View(Tool::ViewKind::Output)));
}
InvokeResult ResultListView(Node& n, InvokeKind, Args) {
    return Ok(Value(n.tool().View(Tool::ViewKind::ResultList)));
}
InvokeResult ActiveModel(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().ActiveModel()));
}
InvokeResult ActiveDiagram(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().ActiveDiagram()));
}
InvokeResult ActiveSelection(Node& n, InvokeKind, Args) {
    // Collections from NewCollection hold their owner and a pointer to one of its list members.
    // Count, Item and Remove read that list at each call, so the collection follows later changes
    // to the application's selection.
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::selection)));
}
InvokeResult ActiveWorkspace(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().workspace));
}
InvokeResult Models(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::models)));
}
// An exception from the tool becomes a failure carrying its message in UTF-16. When that message
// is not valid UTF-8, the fixed text is used instead.
InvokeResult OpenModel(Node& n, InvokeKind, Args a) {
    try {
        return Ok(Obj(n.tool().OpenModel(Arg(a, 0).AsString())));
    } catch (const std::exception& e) {
        return InvokeResult::Fail(
            kf::support::Utf8ToUtf16(e.what()).value_or(u"Cannot open model"));
    }
}
// Only kModelClass is accepted. The second argument goes to the tool's CreateModel.
InvokeResult CreateModel(Node& n, InvokeKind, Args a) {
    if (Arg(a, 0).AsInt() != kModelClass)
        return InvokeResult::Fail(u"This kind of model is not supported");
    return Ok(Obj(n.tool().CreateModel(Arg(a, 1).AsString())));
}
InvokeResult RegistryHome(Node&, InvokeKind, Args) {
    return Ok(Value(std::u16string(kRegistryHome)));
}
InvokeResult ClientAdapter(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().clientAdapter));
}
InvokeResult EventSinkAdapter(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().eventSinkAdapter));
}
InvokeResult LayoutAdapter(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.tool().layoutAdapter));
}
// Shared by EnumerateMenus and EnumerateToolbars, where part selects what the tool reads. Errors
// become failures the same way as in OpenModel.
InvokeResult Layout(Node& n, LayoutPart part, Args a) {
    try {
        return Ok(Value(n.tool().Layout(part, Arg(a, 0).AsString())));
    } catch (const std::exception& e) {
        return InvokeResult::Fail(kf::support::Utf8ToUtf16(e.what()).value_or(u"Cannot read"));
    }
}
InvokeResult EnumerateMenus(Node& n, InvokeKind, Args a) {
    return Layout(n, LayoutPart::Menus, a);
}
InvokeResult EnumerateToolbars(Node& n, InvokeKind, Args a) {
    return Layout(n, LayoutPart::ToolBars, a);
}
// Stores the command in the node's LastCommand field and answers true for any command. The
// application and the layout manager adapter each store it on their own node.
InvokeResult DoCommand(Node& n, InvokeKind, Args a) {
    n.SetField(u"LastCommand", Arg(a, 0));
    return Ok(Value(true));
}

// --- model, package, diagram, symbol, class
InvokeResult Filename(Node& n, InvokeKind kind, Args a) {
    if (kind == InvokeKind::Put)
        n.fileName = Arg(a, 0).AsString();
    return Ok(Value(n.fileName));
}
InvokeResult ObjectLanguage(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.language));
}
InvokeResult Packages(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::packages)));
}
// Passes this model and the first argument to the tool's SaveModel. It answers true on success; a
// thrown exception becomes a failure with its message.
InvokeResult Save(Node& n, InvokeKind, Args a) {
    try {
        n.tool().SaveModel(n.shared_from_this(), Arg(a, 0).AsString());
        return Ok(Value(true));
    } catch (const std::exception& e) {
        return InvokeResult::Fail(
            kf::support::Utf8ToUtf16(e.what()).value_or(u"Cannot save model"));
    }
}
InvokeResult Classes(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::classes)));
}
// The name is compared without regard to case. "Packages" is refused for a class. Any other name
// answers an object holding a null reference rather than a failure.
InvokeResult GetCollection(Node& n, InvokeKind, Args a) {
    auto name = Arg(a, 0).AsString();
    if (kf::automation::EqualsNoCase(name, u"Classes"))
        return Ok(Obj(NewCollection(n.shared_from_this(), &Node::classes)));
    if (kf::automation::EqualsNoCase(name, u"Packages") && n.kind() != Kind::Class)
        return Ok(Obj(NewCollection(n.shared_from_this(), &Node::packages)));
    return Ok(Obj(nullptr));
}

// The tool's serial is increased before use and shared by every generated name. With serial 4, a
// new class gets "Class_5" and the next attribute "Attribute_6".
std::u16string Numbered(Tool& tool, std::u16string_view base) {
    auto s = std::to_string(++tool.serial);
    return std::u16string(base) + std::u16string(s.begin(), s.end());
}

// Every new diagram gets the same name, ClassDiagram_1. The caller must store the result in the
// owner's diagram, because only parent is set here.
NodeRef NewDiagram(Node& owner) {
    auto d = NewNode(owner.tool(), Kind::Diagram);
    d->parent = owner.shared_from_this();
    d->SetField(u"Name", Value(u"ClassDiagram_1"));
    return d;
}

// Three pairs are accepted: a class in a package, and an attribute or an operation in a class;
// anything else fails. A new class also gets Code copied from Name and Generated true, while
// attributes and operations get only a Name.
InvokeResult CreateObject(Node& n, InvokeKind, Args a) {
    auto number = Arg(a, 0).AsInt();
    NodeRef o;
    if (n.kind() == Kind::Package && number == kClassClass) {
        o = NewNode(n.tool(), Kind::Class);
        o->SetField(u"Name", Value(Numbered(n.tool(), u"Class_")));
        o->SetField(u"Code", o->Field(u"Name"));
        o->SetField(u"Generated", Value(true));
        n.classes.push_back(o);
    } else if (n.kind() == Kind::Class && number == kAttributeClass) {
        o = NewNode(n.tool(), Kind::Attribute);
        o->SetField(u"Name", Value(Numbered(n.tool(), u"Attribute_")));
        n.attributes.push_back(o);
    } else if (n.kind() == Kind::Class && number == kOperationClass) {
        o = NewNode(n.tool(), Kind::Operation);
        o->SetField(u"Name", Value(Numbered(n.tool(), u"Operation_")));
        n.operations.push_back(o);
    } else {
        return InvokeResult::Fail(u"Cannot create an object of this kind here");
    }
    // Set after the branches so all three creating paths share it; the failing path has already
    // returned.
    o->parent = n.shared_from_this();
    return Ok(Obj(o));
}

InvokeResult Symbols(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::symbols)));
}
// Makes the diagram active before the tool shows it.
InvokeResult OpenView(Node& n, InvokeKind, Args) {
    n.tool().SetActiveDiagram(n.shared_from_this());
    n.tool().ShowView(n.shared_from_this());
    return Ok();
}
// Creates a new package at model level, with its own new diagram, and answers it. This diagram and
// its symbols are left as they are. It fails when the diagram belongs to no model.
InvokeResult ConvertToPackage(Node& n, InvokeKind, Args) {
    auto model = n.Model();
    if (!model)
        return InvokeResult::Fail(u"The diagram belongs to no model");
    auto p = NewNode(n.tool(), Kind::Package);
    p->parent = model;
    p->SetField(u"Name", Value(Numbered(n.tool(), u"Package_")));
    p->SetField(u"Code", p->Field(u"Name"));
    p->diagram = NewDiagram(*p);
    model->packages.push_back(p);
    return Ok(Obj(p));
}
// Only classes and packages can be attached. Attaching an object that already has a symbol here
// answers that symbol instead of adding a second one; symbols whose object is gone never match.
InvokeResult AttachObject(Node& n, InvokeKind, Args a) {
    auto object = AsNode(Arg(a, 0));
    if (!object || (object->kind() != Kind::Class && object->kind() != Kind::Package))
        return InvokeResult::Fail(u"Only classes and packages can be shown in a class diagram");
    for (const auto& s : n.symbols)
        if (s->target.lock() == object)
            return Ok(Obj(s));
    auto s = NewNode(n.tool(), Kind::Symbol);
    s->parent = n.shared_from_this();
    s->target = object;
    n.symbols.push_back(s);
    return Ok(Obj(s));
}
// The symbol must have this very diagram as its parent, compared by address. The application's
// selection is replaced by the symbol's object, or left empty when that object is gone.
InvokeResult CenterAndScaleView(Node& n, InvokeKind, Args a) {
    auto symbol = AsNode(Arg(a, 0));
    if (!symbol || symbol->parent.lock().get() != &n)
        return InvokeResult::Fail(u"The symbol is not in this diagram");
    n.tool().SetActiveDiagram(n.shared_from_this());
    auto& selection = n.tool().Application()->selection;
    selection.clear();
    if (auto object = symbol->target.lock())
        selection.push_back(object);
    return Ok();
}
InvokeResult SymbolObject(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.target.lock()));
}
// A symbol answers with its own Code or Name when the model file gave it one (a symbol may
// be shown under another code, for instance "w_order : 2"), else with its object's.
InvokeResult SymbolProp(Node& n, std::u16string_view name) {
    // An empty own field counts as absent. With no own value and no live object, the answer is an
    // empty Value.
    if (Value own = n.Field(name); !own.IsEmpty())
        return Ok(std::move(own));
    auto object = n.target.lock();
    return Ok(object ? object->Field(name) : Value());
}
InvokeResult SymbolCode(Node& n, InvokeKind, Args) {
    return SymbolProp(n, u"Code");
}
InvokeResult SymbolName(Node& n, InvokeKind, Args) {
    return SymbolProp(n, u"Name");
}
InvokeResult GetPackage(Node& n, InvokeKind, Args) {
    return Ok(Obj(n.Package()));
}
InvokeResult Attributes(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::attributes)));
}
InvokeResult Operations(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::operations)));
}
InvokeResult InnerLinks(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::innerLinks)));
}
// A template's text for the object (the class itself when none is named): see generation.h.
InvokeResult EvaluateTemplate(Node& n, InvokeKind, Args a) {
    auto object = AsNode(Arg(a, 1));
    return Ok(Value(kf::draftora::EvaluateTemplate(Arg(a, 0).AsString(), object ? *object : n)));
}
// Writes the selected classes into their libraries; the journal line tells how many.
InvokeResult KestrelforgeGenerate(Node& n, InvokeKind, Args a) {
    GenerateOutcome outcome;
    if (n.tool().fixture().generate)
        outcome = Generate(n, Arg(a, 0).AsString());
    else
        outcome.why = "the fixture says generate false";
    n.tool().callNote = "entries written: " + std::to_string(outcome.written);
    if (!outcome.why.empty())
        n.tool().callNote += "; " + outcome.why;
    return Ok(Value(outcome.ok));
}

// Reads the selected library entries into classes; the journal line tells how many.
InvokeResult KestrelforgeReverse(Node& n, InvokeKind, Args a) {
    ReverseOutcome outcome;
    if (n.tool().fixture().reverse)
        outcome = Reverse(n, Arg(a, 0).AsString());
    else
        outcome.why = "the fixture says reverse false";
    n.tool().callNote = "classes read: " + std::to_string(outcome.read);
    if (!outcome.why.empty())
        n.tool().callNote += "; " + outcome.why;
    return Ok(Value(outcome.ok));
}

// --- workspace and collections
InvokeResult Children(Node& n, InvokeKind, Args) {
    return Ok(Obj(NewCollection(n.shared_from_this(), &Node::documents)));
}
// Depends on OpenModel having added the model's document to this workspace's list. The document is
// then moved to the position given by the second argument: a negative position becomes 0, and one
// past the end appends. With three documents and position 1, the new one becomes second.
InvokeResult AddDocument(Node& n, InvokeKind, Args a) {
    try {
        auto model = n.tool().OpenModel(Arg(a, 0).AsString());
        auto& docs = n.documents;
        auto it = std::find_if(docs.begin(), docs.end(),
                               [&](const NodeRef& d) { return d->target.lock() == model; });
        NodeRef doc = *it; // OpenModel added it
        docs.erase(it);
        auto pos = static_cast<std::size_t>(std::max(0, Arg(a, 1).AsInt()));
        docs.insert(docs.begin() + static_cast<std::ptrdiff_t>(std::min(pos, docs.size())), doc);
        return Ok(Obj(doc));
    } catch (const std::exception& e) {
        return InvokeResult::Fail(
            kf::support::Utf8ToUtf16(e.what()).value_or(u"Cannot open model"));
    }
}
// Loops over a copy, so the loop is unaffected if CloseModel changes the list. The list is cleared
// afterwards in any case.
InvokeResult WorkspaceClose(Node& n, InvokeKind, Args) {
    auto docs = n.documents;
    for (const auto& d : docs)
        if (auto model = d->target.lock())
            n.tool().CloseModel(model);
    n.documents.clear();
    return Ok();
}
// Answers empty text once the document's model is gone.
InvokeResult DocumentFilename(Node& n, InvokeKind, Args) {
    auto model = n.target.lock();
    return Ok(Value(model ? model->fileName : u""));
}
InvokeResult DocumentClose(Node& n, InvokeKind, Args) {
    if (auto model = n.target.lock())
        n.tool().CloseModel(model);
    return Ok();
}
// The list size is reported as a 32-bit signed number.
InvokeResult Count(Node& n, InvokeKind, Args) {
    return Ok(Value(static_cast<std::int32_t>(((*n.owner).*n.list).size())));
}
// The index is zero-based. A negative or too-large index fails rather than answering empty.
InvokeResult Item(Node& n, InvokeKind, Args a) {
    auto& items = (*n.owner).*n.list;
    auto i = Arg(a, 0).AsInt();
    if (i < 0 || static_cast<std::size_t>(i) >= items.size())
        return InvokeResult::Fail(u"Index out of range");
    return Ok(Obj(items[static_cast<std::size_t>(i)]));
}
void Unlink(const NodeRef& model, const NodeRef& object); // below
// Answers false when the argument is not a node or is not in this list. Removing from other lists
// erases only the first occurrence, then drops the symbols that show the object.
InvokeResult Remove(Node& n, InvokeKind, Args a) {
    auto object = AsNode(Arg(a, 0));
    auto& items = (*n.owner).*n.list;
    auto it = std::find(items.begin(), items.end(), object);
    if (!object || it == items.end())
        return Ok(Value(false));
    // For models, or documents via their target, the model is closed first, and then every
    // occurrence is erased.
    if (n.list == &Node::models || n.list == &Node::documents) {
        auto model = n.list == &Node::models ? object : object->target.lock();
        if (model)
            n.tool().CloseModel(model);
        items.erase(std::remove(items.begin(), items.end(), object), items.end());
        return Ok(Value(true));
    }
    items.erase(it);
    if (auto model = n.owner->Model())
        Unlink(model, object);
    return Ok(Value(true));
}

// Symbols of a removed object go with it.
void Unlink(const NodeRef& model, const NodeRef& object) {
    auto drop = [&](const NodeRef& diagram) {
        if (!diagram)
            return;
        auto& s = diagram->symbols;
        s.erase(std::remove_if(s.begin(), s.end(),
                               [&](const NodeRef& sym) {
                                   auto t = sym->target.lock();
                                   return !t || t == object;
                               }),
                s.end());
    };
    drop(model->diagram);
    for (const auto& p : model->packages)
        drop(p->diagram);
}

// --- the tables
void Add(Table& t, std::u16string name, Fn fn = nullptr) {
    auto key = kf::automation::FoldCase(name);
    t[key] = Entry{std::move(name), fn};
}

// ClassKind and IsKindOf, shared by the kinds that act as model objects.
void AddObjectMembers(Table& t) {
    Add(t, u"ClassKind", ClassKind);
    Add(t, u"IsKindOf", IsKindOf);
}

// Built once on first use, since a function-local static is initialised a single time. A kind
// without a table gets the empty one, so every lookup on it fails.
const Table& TableFor(Kind kind) {
    static const std::map<Kind, Table> tables = [] {
        std::map<Kind, Table> m;
        auto& plugout = m[Kind::Plugout];
        Add(plugout, u"Version", Version);
        Add(plugout, u"Application", ApplicationOf);
        Add(plugout, u"Connect", Connect);
        Add(plugout, u"Disconnect", Disconnect);

        auto& app = m[Kind::Application];
        for (auto [name, fn] : {std::pair<const char16_t*, Fn>{u"ActiveModel", ActiveModel},
                                {u"ActiveDiagram", ActiveDiagram},
                                {u"ActiveSelection", ActiveSelection},
                                {u"ActiveWorkspace", ActiveWorkspace},
                                {u"Models", Models},
                                {u"OpenModel", OpenModel},
                                {u"CreateModel", CreateModel},
                                {u"RegistryHome", RegistryHome},
                                {u"ExternalClientAdapter", ClientAdapter},
                                {u"BrowserView", BrowserView},
                                {u"OutputView", OutputView},
                                {u"ResultListView", ResultListView},
                                {u"DoCommand", DoCommand}})
            Add(app, name, fn);
        Add(app, u"Application", ApplicationOf);

        auto& client = m[Kind::ClientAdapter];
        Add(client, u"ExternalEventSinkAdapter", EventSinkAdapter);
        Add(client, u"ExternalLayoutManagerAdapter", LayoutAdapter);
        // Members without a function are data members: Put stores the value in a field and Get
        // reads it back.
        Add(m[Kind::EventSinkAdapter], u"WorkspaceEventSink");
        Add(m[Kind::LayoutManagerAdapter], u"LayoutManager");
        Add(m[Kind::LayoutManagerAdapter], u"DoCommand", DoCommand);
        Add(m[Kind::LayoutManagerAdapter], u"EnumerateMenus", EnumerateMenus);
        Add(m[Kind::LayoutManagerAdapter], u"EnumerateToolbars", EnumerateToolbars);

        auto& model = m[Kind::Model];
        AddObjectMembers(model);
        Add(model, u"Filename", Filename); // FileName is the same member
        // Name and Code live in the node's fields and can be written by Put.
        Add(model, u"Name");
        Add(model, u"Code");
        Add(model, u"ObjectLanguage", ObjectLanguage);
        Add(model, u"Packages", Packages);
        Add(model, u"DefaultDiagram", DefaultDiagram);
        Add(model, u"GetExtendedAttribute", GetExt);
        Add(model, u"SetExtendedAttribute", SetExt);
        Add(model, u"Save", Save);
        Add(model, u"GetCollection", GetCollection);
        Add(model, u"KestrelforgeGenerate", KestrelforgeGenerate);
        Add(model, u"KestrelforgeReverse", KestrelforgeReverse);

        auto& package = m[Kind::Package];
        AddObjectMembers(package);
        Add(package, u"Name");
        Add(package, u"Code");
        Add(package, u"Model", ModelOf);
        Add(package, u"DefaultDiagram", DefaultDiagram);
        Add(package, u"GetExtendedAttribute", GetExt);
        Add(package, u"SetExtendedAttribute", SetExt);
        Add(package, u"GetCollection", GetCollection);
        Add(package, u"Classes", Classes);
        Add(package, u"CreateObject", CreateObject);
        Add(package, u"ObjectLocation", ObjectLocation);

        auto& diagram = m[Kind::Diagram];
        AddObjectMembers(diagram);
        Add(diagram, u"Name");
        Add(diagram, u"Symbols", Symbols);
        Add(diagram, u"ObjectLocation", ObjectLocation);
        Add(diagram, u"Model", ModelOf);
        Add(diagram, u"OpenView", OpenView);
        Add(diagram, u"ConvertToPackage", ConvertToPackage);
        Add(diagram, u"AttachObject", AttachObject);
        Add(diagram, u"CenterAndScaleView", CenterAndScaleView);

        // Code and Name are function members here, so Invoke refuses a Put on them, unlike on a
        // class.
        auto& symbol = m[Kind::Symbol];
        AddObjectMembers(symbol);
        Add(symbol, u"Object", SymbolObject);
        Add(symbol, u"Code", SymbolCode);
        Add(symbol, u"Name", SymbolName);
        Add(symbol, u"ObjectLocation", ObjectLocation);
        Add(symbol, u"GetPackage", GetPackage);

        auto& cls = m[Kind::Class];
        AddObjectMembers(cls);
        // These are data members kept in fields; Generated starts true only on classes made by
        // CreateObject.
        for (auto name : {u"Stereotype", u"Code", u"Name", u"Generated", u"Header", u"Comment"})
            Add(cls, name); // StereoType is the same member
        Add(cls, u"Attributes", Attributes);
        Add(cls, u"Operations", Operations);
        Add(cls, u"ChildInnerLinks", InnerLinks);
        Add(cls, u"EvaluateTemplate", EvaluateTemplate);
        Add(cls, u"CreateObject", CreateObject);
        Add(cls, u"GetExtendedAttribute", GetExt);
        Add(cls, u"SetExtendedAttribute", SetExt);
        Add(cls, u"ObjectLocation", ObjectLocation);
        Add(cls, u"Model", ModelOf);
        Add(cls, u"GetPackage", GetPackage);

        auto& attribute = m[Kind::Attribute];
        AddObjectMembers(attribute);
        for (auto name : {u"Name", u"Code", u"DataType", u"Stereotype", u"InitialValue"})
            Add(attribute, name);
        auto& operation = m[Kind::Operation];
        AddObjectMembers(operation);
        for (auto name : {u"Name", u"Code", u"ReturnType"})
            Add(operation, name);
        Add(m[Kind::InnerLink], u"Name");
        Add(m[Kind::View], u"Name");
        // A report answers its model and name, but not the base object's members.
        Add(m[Kind::Report], u"Name");
        Add(m[Kind::Report], u"Model", ModelOf);
        Add(m[Kind::ObjectLanguage], u"Name");

        auto& workspace = m[Kind::Workspace];
        AddObjectMembers(workspace);
        Add(workspace, u"Children", Children);
        Add(workspace, u"AddDocument", AddDocument);
        Add(workspace, u"Close", WorkspaceClose);
        auto& document = m[Kind::Document];
        AddObjectMembers(document);
        // The lowercase spelling doesn't matter, because Add folds the key.
        Add(document, u"filename", DocumentFilename);
        Add(document, u"Close", DocumentClose);

        // Collections get no object members, so ClassKind is unknown on them.
        auto& collection = m[Kind::Collection];
        Add(collection, u"Count", Count);
        Add(collection, u"Item", Item);
        Add(collection, u"Remove", Remove);
        return m;
    }();
    static const Table none;
    auto it = tables.find(kind);
    return it == tables.end() ? none : it->second;
}

// Folds the member name the same way Add folds keys. Answers null when the kind has no such
// member.
const Entry* Find(Kind kind, std::u16string_view member) {
    const auto& t = TableFor(kind);
    auto it = t.find(kf::automation::FoldCase(member));
    return it == t.end() ? nullptr : &it->second;
}

} // namespace

// Refreshes the fixture first, so its list of hidden members is current. The fixture can hide a
// member that the table has.
bool Node::HasMember(std::u16string_view member) {
    tool_.RefreshFixture();
    if (tool_.fixture().IsUnknown(KindName(kind_), member))
        return false;
    return Find(kind_, member) != nullptr;
}

// Checks run in order: a missing or hidden member is unknown, then a fixture failure, then a data
// member, then a refused Put. Only after all of these is the function called. A data-member Put
// answers empty, and a Get answers the field.
InvokeResult Node::Invoke(std::u16string_view member, InvokeKind kind, Args args) {
    tool_.RefreshFixture();
    // Keep this node alive through the call, whatever the call removes.
    auto self = shared_from_this();
    InvokeResult r;
    const Entry* entry = Find(kind_, member);
    const auto* failure = tool_.fixture().FailureFor(KindName(kind_), member);
    if (!entry || tool_.fixture().IsUnknown(KindName(kind_), member)) {
        r = InvokeResult::Unknown();
    } else if (failure) {
        r = InvokeResult::Fail(failure->description);
    } else if (!entry->fn) {
        if (kind == InvokeKind::Put)
            SetField(entry->name, Arg(args, 0));
        r = Ok(kind == InvokeKind::Put ? Value() : Field(entry->name));
    } else if (kind == InvokeKind::Put && entry->fn != Filename) {
        r = InvokeResult::Fail(u"The property is read-only");
    } else {
        r = entry->fn(*this, kind, args);
    }
    // What the member adds to its journal line (KestrelforgeGenerate's count).
    const std::string note = std::exchange(tool_.callNote, {});
    // The note is taken even when journaling is off, so one call's note never reaches the next
    // call's line.
    if (tool_.fixture().journal)
        tool_.journal().Record(Describe(), member, kind, args, r, note);
    return r;
}

} // namespace kf::draftora
