// The classes the plug-in serves, in registration order, and the names and identifiers
// derived from them. Portable: the Windows server pairs each entry with its creator.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kf::model {

enum class ClassKind {
    Service,         // the plug-in service
    Callback,        // called back by the modelling tool
    EditorFactory,   // view factory for a document editor
    DockableFactory, // view factory for a dockable pane
    EditorControl,   // ActiveX control hosting an editor
    ViewControl,     // ActiveX control hosting a dockable pane
};

struct ClassEntry {
    std::u16string_view name; // e.g. u"KFPDRService"
    std::uint8_t idByte;      // xx of {7C3E01xx-BB5E-4D2B-ADC1-6D353AE4F17D}
    int scriptResource;       // id of the registration script resource
    ClassKind kind;
};

// kClassTable (the rows in registration order), kTypeLibraryId, kServiceId, kProgIdPrefix,
// kProgIdVersion and the class identifiers' kClassIdHead and kClassIdTail around xx: made
// from modelbridge/server/classtable.cmake, which also makes each class's registration script.
#include "kf/model/classtable.inc"

inline constexpr std::u16string_view kHostTypeLibraryId = u"{8D0EE0D0-46EE-4608-80EB-740C1899EE99}";

// "{7C3E01xx-BB5E-4D2B-ADC1-6D353AE4F17D}" in upper case, as the scripts write it.
std::u16string ClassIdText(const ClassEntry& entry);
// "KFDraftoraPlugin.<class>" and "KFDraftoraPlugin.<class>.10".
std::u16string ProgId(const ClassEntry& entry);
std::u16string VersionedProgId(const ClassEntry& entry);
// "<class> Class": the ProgIDs' and class key's default value and the coclass help string.
std::u16string ClassDescription(const ClassEntry& entry);

bool IsControl(ClassKind kind);
bool IsFactory(ClassKind kind);

} // namespace kf::model
