// What the modelling tool publishes to its callers: the class numbers its objects answer
// to IsKindOf and ClassKind, and the registered class of its plug-out object. The plug-in
// and the tool's stand-in both use these; neither defines them for the other.
#pragma once

#include <cstdint>
#include <string_view>

namespace kf::automation {

inline constexpr std::int32_t kModelClass = 0x18112060;
inline constexpr std::int32_t kPackageClass = 0x18112061;
inline constexpr std::int32_t kDiagramClass = 0x18112062;
inline constexpr std::int32_t kClassClass = 0x18112063;
inline constexpr std::int32_t kSymbolClass = 0x18112064;
inline constexpr std::int32_t kAttributeClass = 0x18112065;
inline constexpr std::int32_t kOperationClass = 0x18112066;
inline constexpr std::int32_t kLanguageClass = 0x18112067;
inline constexpr std::int32_t kWorkspaceClass = 0x18112068;
inline constexpr std::int32_t kDocumentClass = 0x18112069;

// The plug-out class (in process, apartment) and the dispatch interface its object also
// answers, in registry form.
inline constexpr std::u16string_view kPlugoutClsid = u"{12C41D34-4D7D-4035-9E0C-43202CA9423A}";
inline constexpr std::u16string_view kPlugoutProgId = u"Draftora.Plugout";
inline constexpr std::u16string_view kPlugoutIid = u"{5EE2183B-BED3-4419-84FB-7F9A963DCC34}";

// The tool's dockable view objects (the application's BrowserView, OutputView and
// ResultListView) also answer this interface of ours, derived from IUnknown; its fourth own
// method gives the view's inner view, which answers the host's view interface and
// IOleCommandTarget. Declared for COM in kf/automation/toolview.h.
inline constexpr std::u16string_view kToolViewIid = u"{456F2678-ECB7-416D-86A8-1B1DF4DC9F4B}";

// Every object of a model (models, packages, diagrams, classes, ...) answers the tool's base
// object interface, a dispatch interface whose members are those the plug-in calls by name
// (IsKindOf, Model, GetPackage, ObjectLocation, ...). A report answers the report interface
// instead: it has a Model but is no base object. Editors tell the two kinds apart by these.
inline constexpr std::u16string_view kToolBaseObjectIid = u"{064AB4E5-DC85-4344-A00E-752B5FD6BD86}";
inline constexpr std::u16string_view kToolReportIid = u"{642A7561-BABC-4E17-B5A4-2FE2570EEB10}";

} // namespace kf::automation
