/*
 * Describes the two editor view kinds, decides whether an editor opens a file by its extension,
 * and reads or saves the model behind a hosted view. EditorOpensFile walks the ";"-list of file
 * types, asks extensionsOf for each type's own ";"-list of extensions, and compares each with the
 * file's extension regardless of case, stopping at the first match. ReadHostedView and
 * SaveEditorModel run their automation calls inside AtEdge, so a failing call is shown and answers
 * kFail.
 */
#include "kf/model/editorview.h"

#include "edge.h"

#include "kf/automation/names.h"
#include "kf/model/filenames.h"

namespace kf::model {
namespace {

// Calls `each` with every item of a ";"-separated list, spaces around it removed; empty items
// are skipped (a list ending in ";" names nothing more).
template <class Each> bool AnyItem(std::u16string_view list, Each each) {
    // For "a; ;b;" the items are "a", then " " trimmed to empty and skipped, then "b"; the final
    // ";" leaves an empty list and ends the loop.
    while (!list.empty()) {
        const std::size_t end = list.find(u';');
        std::u16string_view item = list.substr(0, end);
        // With no ";" left, the substr above took the whole rest, so the list is emptied.
        list = end == std::u16string_view::npos ? std::u16string_view() : list.substr(end + 1);
        while (!item.empty() && item.front() == u' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == u' ')
            item.remove_suffix(1);
        if (!item.empty() && each(item))
            return true;
    }
    return false;
}

} // namespace

const EditorViewInfo& EditorViewOf(EditorViewKind kind) {
    static constexpr EditorViewInfo kObjectModel{40008, 40009, 10200};
    static constexpr EditorViewInfo kPhysicalModel{40010, 40011, 10201};
    // Any kind other than ObjectModel gets the physical model's description.
    return kind == EditorViewKind::ObjectModel ? kObjectModel : kPhysicalModel;
}

bool EditorOpensFile(std::u16string_view fileTypes, std::u16string_view fileName,
                     const std::function<std::u16string(std::u16string_view type)>& extensionsOf) {
    const std::u16string_view extension = FileExtension(fileName);
    // A name without an extension never matches any editor.
    if (extension.empty())
        return false;
    return AnyItem(fileTypes, [&](std::u16string_view type) {
        const std::u16string extensions = extensionsOf(type);
        return AnyItem(extensions, [&](std::u16string_view candidate) {
            return automation::EqualsNoCase(candidate, extension);
        });
    });
}

Status ReadHostedView(Service& service, const ObjectRef& view, ViewObjectInterface answers,
                      HostedViewFacts& facts) {
    facts = {};
    // Only views answering as BaseObject are read; others get kFalse with facts left empty.
    if (!view || answers != ViewObjectInterface::BaseObject)
        return automation::kFalse;
    return AtEdge(service, [&]() -> Status {
        constexpr std::u16string_view kTopLevelPlace = u"<Model>";
        const ObjectRef package = automation::Get(view, u"GetPackage").AsObject();
        // Without a package, libraryPath stays empty.
        if (package)
            facts.libraryPath = automation::Call(package, u"GetExtendedAttribute",
                                                 {automation::Value(u"LibraryPath")})
                                    .AsString();
        // Only the length of the location is compared with the seven characters of "<Model>", not
        // its text.
        facts.topLevel =
            automation::Get(view, u"ObjectLocation").AsString().size() == kTopLevelPlace.size();
        return automation::kOk;
    });
}

Status SaveEditorModel(Service& service, const ObjectRef& hosted, std::u16string_view fileName) {
    return AtEdge(service, [&]() -> Status {
        // Without a hosted view the application's active model is saved instead.
        const ObjectRef model =
            hosted ? automation::Get(hosted, u"Model").AsObject()
                   : automation::Get(service.Application(), u"ActiveModel").AsObject();
        if (!model)
            return automation::kFail;
        automation::Call(model, u"Save",
                         {automation::Value(std::u16string(fileName)), automation::Value(0)});
        return automation::kOk;
    });
}

} // namespace kf::model
