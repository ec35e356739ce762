// From a script object in the IDE to its class in the linked model's diagram.
#include <vector>

#include "kf/automation/names.h"
#include "kf/model/navigation.h"
#include "kf/model/selection/kinds.h"
#include "kf/support/files.h"

namespace kf::model {

namespace {

using automation::Call;
using automation::EqualsNoCase;
using automation::Get;
using automation::Value;

// Reads Count once and copies each Item into a vector, so the loops below walk a fixed list.
std::vector<ObjectRef> Items(const ObjectRef& owner, std::u16string_view member) {
    std::vector<ObjectRef> out;
    const ObjectRef collection = Get(owner, member).AsObject();
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i)
        out.push_back(Get(collection, u"Item", {Value(i)}).AsObject());
    return out;
}

} // namespace

// With model "Orders", location "<Model>\Pkg" and diagram "Main", substr(7) gives "\Pkg" and the
// result is "Orders\Pkg, Main"; a location of 7 characters or fewer adds nothing.
std::u16string DiagramDescription(const ObjectRef& model, const ObjectRef& diagram) {
    std::u16string text = Get(model, u"Name").AsString();
    const std::u16string location = Get(diagram, u"ObjectLocation").AsString();
    if (location.size() >= 8)
        text += location.substr(7);
    text += u", ";
    text += Get(diagram, u"Name").AsString();
    return text;
}

ObjectRef FindInDiagram(automation::PluginHost& host, const ObjectRef& application,
                        std::u16string_view modelFile, std::u16string_view libraryPath,
                        std::u16string_view objectName) {
    // The model is opened only when its file exists on disk; models already open are searched
    // either way.
    if (support::IsExistingFile(modelFile))
        Call(application, u"OpenModel", {Value(std::u16string(modelFile)), Value(std::int32_t(1))});
    for (const ObjectRef& model : Items(application, u"Models")) {
        if (!EqualsNoCase(Get(model, u"Filename").AsString(), modelFile))
            continue;
        for (const ObjectRef& package : Items(model, u"Packages")) {
            const std::u16string library =
                Call(package, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString();
            if (!EqualsNoCase(library, libraryPath))
                continue;
            const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
            // Packages without a default diagram are skipped.
            if (!diagram)
                continue;
            Call(diagram, u"OpenView");
            // The window is activated only when the host answers kOk with a nonzero handle;
            // otherwise the diagram stays opened but not activated.
            std::uint64_t window = 0;
            if (host.FindViewWindow(modelFile, DiagramDescription(model, diagram), window) ==
                    automation::kOk &&
                window)
                host.ActivateViewWindow(window);
            // Symbols are matched by Code through EntryNameMatchesCode; the first match returns
            // and ends both loops, leaving later packages and models unvisited.
            for (const ObjectRef& symbol : Items(diagram, u"Symbols"))
                if (selection::EntryNameMatchesCode(objectName, Get(symbol, u"Code").AsString())) {
                    Call(diagram, u"CenterAndScaleView", {Value(symbol), Value(std::int32_t(100))});
                    return symbol;
                }
        }
    }
    // Also reached when no model, package or symbol matched.
    return nullptr;
}

} // namespace kf::model
