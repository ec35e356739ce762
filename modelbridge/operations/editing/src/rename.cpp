// Renaming an object: its name and derived code, and for a class the members that repeat the
// class's code.
#include "kf/automation/toolcontract.h"
#include "kf/model/editing/editing.h"
#include "kf/support/namerule.h"

namespace kf::model::editing {

using automation::Get;
using automation::Put;
using automation::Value;

namespace {

// The first item of the class's collection whose Name is `name` exactly; null for none.
ObjectRef FindByName(const ObjectRef& cls, std::u16string_view collectionName,
                     std::u16string_view name) {
    const ObjectRef collection = Get(cls, collectionName).AsObject();
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i) {
        ObjectRef item = Get(collection, u"Item", {Value(i)}).AsObject();
        if (Get(item, u"Name").AsString() == name)
            return item;
    }
    return nullptr;
}

} // namespace

bool Rename(const ObjectRef& object, std::u16string_view newName) {
    // An empty name would leave the object without a code to generate or find it by, and its
    // old name lost: the rename does nothing.
    if (!object || newName.empty())
        return false;
    const std::u16string oldName = Get(object, u"Name").AsString();
    const std::u16string oldCode = Get(object, u"Code").AsString();
    if (newName == oldName)
        return false;
    const std::u16string code = support::DeriveCode(newName);
    Put(object, u"Name", Value(std::u16string(newName)));
    Put(object, u"Code", Value(code));
    if (Get(object, u"ClassKind").AsInt() != automation::kClassClass)
        return true;
    const std::u16string stereotype = Get(object, u"Stereotype").AsString();
    if (stereotype == u"application") {
        if (const ObjectRef appname = FindByName(object, u"Attributes", u"appname"))
            Put(appname, u"InitialValue", Value(u"\"" + code + u"\""));
    } else if (stereotype == u"function") {
        if (const ObjectRef operation = FindByName(object, u"Operations", oldCode)) {
            Put(operation, u"Name", Value(std::u16string(newName)));
            Put(operation, u"Code", Value(code));
        }
    }
    return true;
}

} // namespace kf::model::editing
