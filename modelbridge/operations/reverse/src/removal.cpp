// Removing an object's class and its inner classes from a package.
#include <algorithm>
#include <vector>

#include "kf/automation/names.h"
#include "kf/model/reverse/reverse.h"
#include "kf/model/selection/kinds.h"

namespace kf::model::reverse {

namespace {

using automation::Call;
using automation::EqualsNoCase;
using automation::Get;
using automation::Value;

// The name is first reduced to the code it stands for, so "w_order.srw" and "w_order" both match a
// class whose Code is "W_ORDER", since the comparison ignores case. The first matching class wins,
// and null means none matched.
ObjectRef FindClass(const ObjectRef& classes, std::u16string_view name) {
    const std::u16string_view code = selection::CodeOfEntryName(name);
    const std::int32_t count = Get(classes, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i) {
        ObjectRef cls = Get(classes, u"Item", {Value(i)}).AsObject();
        if (EqualsNoCase(Get(cls, u"Code").AsString(), code))
            return cls;
    }
    return nullptr;
}

// `visiting` holds the classes on the way down and those already removed, so a cycle of
// inner links ends instead of recursing without end.
bool Remove(const ObjectRef& package, std::u16string_view name, std::vector<ObjectRef>& visiting) {
    // Returns false only when the package has no such class. A class that was already visited
    // still counts as found.
    const ObjectRef cls = FindClass(Get(package, u"Classes").AsObject(), name);
    if (!cls)
        return false;
    // A class seen before returns true without being removed a second time, which ends inner-link
    // cycles.
    if (std::find(visiting.begin(), visiting.end(), cls) != visiting.end())
        return true;
    visiting.push_back(cls);
    const ObjectRef links = Get(cls, u"ChildInnerLinks").AsObject();
    // Inner classes are removed before the class that holds them. Each link's Name is looked up as
    // an entry name, and a name without a kind extension stands for itself. The recursive result
    // is ignored, so a link whose class is missing is simply skipped.
    for (std::int32_t i = Get(links, u"Count").AsInt() - 1; i >= 0; --i) {
        const ObjectRef link = Get(links, u"Item", {Value(i)}).AsObject();
        Remove(package, Get(link, u"Name").AsString(), visiting);
    }
    Call(Get(package, u"Classes").AsObject(), u"Remove", {Value(cls), Value(true)});
    return true;
}

} // namespace

// Each call starts with an empty visiting list, so separate removals do not affect each other.
bool RemoveClass(const ObjectRef& package, std::u16string_view name) {
    std::vector<ObjectRef> visiting;
    return Remove(package, name, visiting);
}

// A model qualifies when its stored TargetPath attribute equals `targetPath`, ignoring case. The
// attribute is compared as stored, with no default applied. In each such model, only the first
// package whose LibraryPath matches loses the entry's class.
void RemoveObjectClass(const ObjectRef& application, std::u16string_view targetPath,
                       std::u16string_view libraryPath, std::u16string_view entryName) {
    const ObjectRef models = Get(application, u"Models").AsObject();
    const std::int32_t count = Get(models, u"Count").AsInt();
    // Collected first: a removal may change what the collection holds.
    std::vector<ObjectRef> linked;
    for (std::int32_t i = 0; i < count; ++i) {
        ObjectRef model = Get(models, u"Item", {Value(i)}).AsObject();
        const std::u16string target =
            Call(model, u"GetExtendedAttribute", {Value(u"TargetPath")}).AsString();
        if (EqualsNoCase(target, targetPath))
            linked.push_back(std::move(model));
    }
    for (const ObjectRef& model : linked) {
        const ObjectRef packages = Get(model, u"Packages").AsObject();
        const std::int32_t packageCount = Get(packages, u"Count").AsInt();
        for (std::int32_t p = 0; p < packageCount; ++p) {
            const ObjectRef package = Get(packages, u"Item", {Value(p)}).AsObject();
            const std::u16string library =
                Call(package, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString();
            if (EqualsNoCase(library, libraryPath)) {
                RemoveClass(package, entryName);
                break;
            }
        }
    }
}

} // namespace kf::model::reverse
