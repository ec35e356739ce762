// The IDE's document editors that host the modelling tool's diagrams: what identifies each
// kind, and whether a document is one an editor opens. The COM factories and controls are the
// Windows edge over this; the rules are tested here without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kf/model/service.h"

namespace kf::model {

enum class EditorViewKind { ObjectModel, PhysicalModel };

struct EditorViewInfo {
    std::int32_t nameText; // string ids of the view's name and caption
    std::int32_t captionText;
    std::int32_t icon; // icon resource while a view object is hosted
};
const EditorViewInfo& EditorViewOf(EditorViewKind kind);

// Whether the editor opens a document: `fileTypes` is the ";"-separated list of file type
// names registered for the editor's view name, `extensionsOf` gives a type's ";"-separated
// extensions (each with its dot). True when the file name's extension equals one of them
// ignoring case; a file without an extension is opened by none.
bool EditorOpensFile(std::u16string_view fileTypes, std::u16string_view fileName,
                     const std::function<std::u16string(std::u16string_view type)>& extensionsOf);

// What an editor keeps of the view object it shows, for its command states and operations:
// the library its package is linked to (extended attribute LibraryPath) and whether it sits
// at the model's top level (its place has seven characters: "<Model>").
struct HostedViewFacts {
    std::u16string libraryPath;
    bool topLevel = false;
};
// Reads them from an object answering the base object interface; any other object gives
// empty facts and kFalse. A failing member is shown with its text and gives kFail, with the
// facts read so far.
Status ReadHostedView(Service& service, const ObjectRef& view, ViewObjectInterface answers,
                      HostedViewFacts& facts);

// Saves an editor's document as `fileName` (the name the host document gives for saving): the
// model of the view object the editor hosts, so that saving every open document writes each
// editor's own model whichever editor is active; without a hosted object the tool's active
// model. kFail when there is no such model (nothing is written).
Status SaveEditorModel(Service& service, const ObjectRef& hosted, std::u16string_view fileName);

} // namespace kf::model
