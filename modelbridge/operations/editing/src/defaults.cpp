// The members a class of a kind starts with, and the warning about a second application
// class in one diagram.
#include <array>

#include "kf/automation/toolcontract.h"
#include "kf/model/editing/editing.h"
#include "kf/model/resources.h"
#include "members.h"

namespace kf::model::editing {

using automation::Call;
using automation::Get;
using automation::Put;
using automation::Value;

namespace {

constexpr std::int32_t kSecondApplicationText = 40401;

struct Member {
    std::u16string_view name;
    std::u16string_view type;
    std::u16string_view initial;
};

constexpr std::array<Member, 11> kWindowAttributes{{
    {u"width", u"integer", u"2533"},
    {u"height", u"integer", u"1408"},
    {u"titlebar", u"boolean", u"true"},
    {u"title", u"string", u"\"Untitled\""},
    {u"controlmenu", u"boolean", u"true"},
    {u"minbox", u"boolean", u"true"},
    {u"maxbox", u"boolean", u"true"},
    {u"resizable", u"boolean", u"true"},
    {u"backcolor", u"long", u"67108864"},
    {u"icon", u"string", u"\"AppIcon!\""},
    {u"center", u"boolean", u"true"},
}};

ObjectRef Create(const ObjectRef& cls, std::int32_t number) {
    return Call(cls, u"CreateObject",
                {Value(number), Value(u""), Value(std::int32_t(-1)), Value(std::int32_t(1))})
        .AsObject();
}

} // namespace

void detail::AddAttribute(const ObjectRef& cls, std::u16string_view name, std::u16string_view type,
                          std::u16string_view initial) {
    const ObjectRef attribute = Create(cls, automation::kAttributeClass);
    if (!attribute)
        return;
    Put(attribute, u"Name", Value(std::u16string(name)));
    Put(attribute, u"Code", Value(std::u16string(name)));
    Put(attribute, u"DataType", Value(std::u16string(type)));
    Put(attribute, u"StereoType", Value(u"property"));
    Put(attribute, u"InitialValue", Value(std::u16string(initial)));
}

namespace {

// Visits the items of a collection until `visit` answers true.
template <class Visit> void ForEach(const ObjectRef& collection, Visit&& visit) {
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i)
        if (visit(Get(collection, u"Item", {Value(i)}).AsObject()))
            return;
}

} // namespace

void AddDefaultMembers(const ObjectRef& cls, std::u16string_view kind) {
    if (!cls)
        return;
    const std::u16string code = Get(cls, u"Code").AsString();
    if (kind == u"application") {
        detail::AddAttribute(cls, u"appname", u"string", u"\"" + code + u"\"");
    } else if (kind == u"window") {
        for (const Member& member : kWindowAttributes)
            detail::AddAttribute(cls, member.name, member.type, member.initial);
    } else if (kind == u"function") {
        const ObjectRef operation = Create(cls, automation::kOperationClass);
        if (!operation)
            return;
        Put(operation, u"Name", Value(code));
        Put(operation, u"Code", Value(code));
        Put(operation, u"ReturnType", Value(u"integer"));
    }
}

bool WarnSecondApplication(automation::PluginHost& host, const ObjectRef& application) {
    const ObjectRef diagram = Get(application, u"ActiveDiagram").AsObject();
    bool found = false;
    ForEach(Get(diagram, u"Symbols").AsObject(), [&](const ObjectRef& symbol) {
        const ObjectRef object = Get(symbol, u"Object").AsObject();
        found = Get(object, u"ClassKind").AsInt() == automation::kClassClass &&
                Get(object, u"Stereotype").AsString() == u"application";
        return found;
    });
    if (found) {
        std::int32_t answer = 0;
        host.ShowMessage(Text(kSecondApplicationText), 0, answer);
    }
    return found;
}

ObjectRef LastDrawnClass(const ObjectRef& application) {
    const ObjectRef diagram = Get(application, u"ActiveDiagram").AsObject();
    const ObjectRef symbols = Get(diagram, u"Symbols").AsObject();
    const std::int32_t count = Get(symbols, u"Count").AsInt();
    if (count < 1)
        return nullptr;
    const ObjectRef symbol = Get(symbols, u"Item", {Value(count - 1)}).AsObject();
    return Get(symbol, u"Object").AsObject();
}

ObjectRef FirstSelected(const ObjectRef& application) {
    const ObjectRef selection = Get(application, u"ActiveSelection").AsObject();
    if (Get(selection, u"Count").AsInt() < 1)
        return nullptr;
    return Get(selection, u"Item", {Value(std::int32_t(0))}).AsObject();
}

} // namespace kf::model::editing
