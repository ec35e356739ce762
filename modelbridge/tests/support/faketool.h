// Small tool objects for the dialogs' tests: an application with an active model in the
// script language, its packages, their diagrams and the symbols of classes, each answering the
// members the dialogs read and nothing else.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kf/automation/automation.h"

namespace kf::model::test {

using automation::InvokeKind;
using automation::InvokeResult;
using automation::ObjectRef;
using automation::Value;

// A tool object: data members by name, extended attributes, and collections answering
// Count and Item. A member it does not hold is unknown; `failing` members fail.
class Object final : public automation::AutoObject {
public:
    std::map<std::u16string, Value> fields;
    std::map<std::u16string, std::u16string> ext;
    std::vector<ObjectRef> items; // when the object is a collection
    std::map<std::u16string, std::u16string> failing;

    InvokeResult Invoke(std::u16string_view member, InvokeKind,
                        std::span<const Value> args) override {
        const std::u16string name(member);
        if (const auto f = failing.find(name); f != failing.end())
            return InvokeResult::Fail(f->second);
        if (name == u"GetExtendedAttribute") {
            const auto e = ext.find(args.empty() ? u"" : args[0].AsString());
            return InvokeResult::Ok(Value(e == ext.end() ? std::u16string() : e->second));
        }
        if (name == u"Count")
            return InvokeResult::Ok(Value(static_cast<std::int32_t>(items.size())));
        if (name == u"Item") {
            const auto i = static_cast<std::size_t>((args.empty() ? 0 : args[0].AsInt()));
            return i < items.size() ? InvokeResult::Ok(Value(items[i]))
                                    : InvokeResult::Fail(u"Index out of range");
        }
        const auto f = fields.find(name);
        return f == fields.end() ? InvokeResult::Unknown() : InvokeResult::Ok(f->second);
    }
    bool HasMember(std::u16string_view member) override {
        return fields.count(std::u16string(member)) > 0;
    }
};
using Ref = std::shared_ptr<Object>;

inline Ref Make() {
    return std::make_shared<Object>();
}

// An application with an active model in the script language, packages with diagrams.
struct Tool {
    Ref application = Make();
    Ref model = Make();
    Ref language = Make();
    Ref packages = Make();

    explicit Tool(std::u16string file = u"c:\\models\\sales.oom") {
        application->fields[u"ActiveModel"] = Value(ObjectRef(model));
        model->fields[u"Filename"] = Value(std::move(file));
        model->fields[u"ObjectLanguage"] = Value(ObjectRef(language));
        model->fields[u"Packages"] = Value(ObjectRef(packages));
        language->fields[u"Name"] = Value(u"Kestrelforge");
    }

    Ref Package(std::u16string name, std::u16string library = u"") {
        Ref package = Make();
        package->fields[u"Name"] = Value(name);
        package->ext[u"LibraryPath"] = std::move(library);
        Ref diagram = Make();
        Ref symbols = Make();
        diagram->fields[u"Symbols"] = Value(ObjectRef(symbols));
        package->fields[u"DefaultDiagram"] = Value(ObjectRef(diagram));
        packages->items.push_back(package);
        return package;
    }

    // A symbol of a class in the package's diagram.
    Ref Symbol(const Ref& package, std::u16string code, std::u16string stereotype,
               Value generated = Value(true)) {
        Ref cls = Make();
        cls->fields[u"Stereotype"] = Value(std::move(stereotype));
        if (!generated.IsEmpty())
            cls->fields[u"Generated"] = generated;
        Ref symbol = Make();
        symbol->fields[u"Object"] = Value(ObjectRef(cls));
        symbol->fields[u"Code"] = Value(std::move(code));
        const ObjectRef diagram = package->fields[u"DefaultDiagram"].AsObject();
        const ObjectRef symbols =
            std::static_pointer_cast<Object>(diagram)->fields[u"Symbols"].AsObject();
        std::static_pointer_cast<Object>(symbols)->items.push_back(symbol);
        return symbol;
    }
};

} // namespace kf::model::test
