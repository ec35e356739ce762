/*
 * Opens diagrams of models already open in the modelling tool, working through automation
 * properties and calls. FindModel picks the first open model whose FileName matches, ignoring
 * case. ChooseDiagram then walks that model's packages to pick a default diagram, and Open shows
 * the diagram it picked. OpenPackageDiagram matches packages by Name and OpenLinkedDiagram by
 * their LibraryPath extended attribute, and SelectSymbol goes on from OpenPackageDiagram to centre
 * one symbol. No model file is opened here.
 */
#include "kf/model/navigation.h"

#include <cstdint>
#include <functional>

#include "kf/automation/names.h"

namespace kf::model {
namespace {

using automation::Call;
using automation::EqualsNoCase;
using automation::Get;
using automation::Value;

// Items of an automation collection by index; stops when `visit` says so.
void ForEach(const ObjectRef& collection, const std::function<bool(const ObjectRef&)>& visit) {
    // Count is read once, and the first true from `visit` ends the walk.
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i)
        if (visit(Get(collection, u"Item", {Value(i)}).AsObject()))
            return;
}

// Returns a null ref when no open model matches.
ObjectRef FindModel(const ObjectRef& application, std::u16string_view modelFile) {
    ObjectRef found;
    ForEach(Get(application, u"Models").AsObject(), [&](const ObjectRef& model) {
        if (!EqualsNoCase(Get(model, u"FileName").AsString(), modelFile))
            return false;
        found = model;
        return true;
    });
    return found;
}

// The default diagram chosen by walking the model's packages: the model's own at the first
// package when `modelOwn`, otherwise that of the first package that `matches`.
ObjectRef ChooseDiagram(const ObjectRef& model, bool modelOwn,
                        const std::function<bool(const ObjectRef&)>& matches) {
    // The model's own diagram is taken only when a package is visited, so a model with no packages
    // yields null even with `modelOwn` set.
    ObjectRef diagram;
    ForEach(Get(model, u"Packages").AsObject(), [&](const ObjectRef& package) {
        if (modelOwn) {
            diagram = Get(model, u"DefaultDiagram").AsObject();
            return true;
        }
        if (!matches(package))
            return false;
        diagram = Get(package, u"DefaultDiagram").AsObject();
        return true;
    });
    return diagram;
}

ObjectRef Open(const ObjectRef& diagram) {
    // A null diagram passes through without any call.
    if (diagram)
        Call(diagram, u"OpenView");
    return diagram;
}

} // namespace

ObjectRef OpenPackageDiagram(const ObjectRef& application, std::u16string_view modelFile,
                             std::u16string_view package) {
    const ObjectRef model = FindModel(application, modelFile);
    if (!model)
        return nullptr;
    // An empty package name chooses the model's own default diagram.
    return Open(ChooseDiagram(model, package.empty(), [&](const ObjectRef& p) {
        return EqualsNoCase(Get(p, u"Name").AsString(), package);
    }));
}

ObjectRef SelectSymbol(const ObjectRef& application, std::u16string_view modelFile,
                       std::u16string_view package, std::u16string_view symbol) {
    const ObjectRef diagram = OpenPackageDiagram(application, modelFile, package);
    if (!diagram)
        return nullptr;
    ObjectRef centred;
    // Only the first symbol whose Name matches is centred, at scale 100.
    ForEach(Get(diagram, u"Symbols").AsObject(), [&](const ObjectRef& s) {
        if (!EqualsNoCase(Get(s, u"Name").AsString(), symbol))
            return false;
        Call(diagram, u"CenterAndScaleView", {Value(s), Value(std::int32_t(100))});
        centred = s;
        return true;
    });
    return centred;
}

ObjectRef OpenLinkedDiagram(const ObjectRef& application, std::u16string_view modelFile,
                            std::u16string_view libraryPath) {
    const ObjectRef model = FindModel(application, modelFile);
    if (!model)
        return nullptr;
    // An empty libraryPath chooses the model's own default diagram.
    return Open(ChooseDiagram(model, libraryPath.empty(), [&](const ObjectRef& p) {
        return EqualsNoCase(Call(p, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString(),
                            libraryPath);
    }));
}

} // namespace kf::model
