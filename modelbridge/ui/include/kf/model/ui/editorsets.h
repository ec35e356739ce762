// The menus and toolbars an editor of the modelling tool shows while it is active: the
// plug-in's print and tools groups, the tool's own menus with the plug-in's accelerator tables,
// and its toolbars with the plug-in's images, each under the IDE's menu id for its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kf/automation/hostcontract.h"
#include "kf/model/service.h"
#include "kf/model/ui/menu.h"

namespace kf::model::ui {

enum class EditorKind {
    ObjectDiagram, // an object-oriented model diagram
    ObjectReport,  // a report of an object-oriented model
    PhysicalModel, // a physical data model
};

// The kind of set an editor shows for what it hosts. The physical model editor always shows
// its own; the object-oriented model editor the report set for an object that answers the
// tool's report interface and is no diagram, else the diagram set (also while nothing is
// hosted). A failing member counts as no answer.
EditorKind HostedEditorKind(bool physicalEditor, const automation::ObjectRef& hosted,
                            ViewObjectInterface answers);
// The class number of the hosted diagram (ClassKind), 0 without one or when it fails.
std::int32_t HostedDiagramClass(const automation::ObjectRef& hosted);

// The tool's physical diagram class: a physical data model's palette shows its own images.
inline constexpr std::int32_t kPhysicalDiagramClass = static_cast<std::int32_t>(0xCDE44E20u);

// The IDE's menu id of a place: 1 print group ... 15 "Report" toolbar.
std::u16string EditorMenuId(int place);

// One value of the tool's custom tools key: a double word or a text.
struct CustomToolValue {
    std::u16string name;
    std::optional<std::uint32_t> dword;
    std::optional<std::u16string> text;
};

// A kind tool: the kind's name and the command number that stands for it.
struct KindTool {
    std::u16string kind;
    std::int32_t command = 0;
    friend bool operator==(const KindTool&, const KindTool&) = default;
};

// The six kind tools with their numbers: 31002, 31003, 31004, 31005, 31000 and 31001 for
// application, window, userObject, function, structure and proxyObject, unless a value of the
// custom tools named after a kind (letter case ignored) gives another: a double word, or a
// text of decimal digits that fits a command number (1 to 65535; 0 numbers no command).
// Other values are ignored; of two values for one kind the later wins.
std::vector<KindTool> KindToolNumbers(std::span<const CustomToolValue> values);

// Whether the tool gives its own kind-tool toolbar: newer than version 10 build 1120.
bool ToolHasKindToolbar(ToolVersion version);

// The tool's layout adapter as the editor sets read it; false when the call fails or there
// is no adapter.
class ToolLayout {
public:
    virtual ~ToolLayout() = default;
    virtual bool EnumerateMenus(std::u16string_view name, std::u16string& xml) = 0;
    virtual bool EnumerateToolbars(std::u16string_view name, std::u16string& xml) = 0;
};

// The tool's layout adapter object driven by automation; a failing call gives nothing.
class AdapterLayout final : public ToolLayout {
public:
    explicit AdapterLayout(automation::ObjectRef adapter) : adapter_(std::move(adapter)) {}
    bool EnumerateMenus(std::u16string_view name, std::u16string& xml) override;
    bool EnumerateToolbars(std::u16string_view name, std::u16string& xml) override;

private:
    bool Ask(std::u16string_view member, std::u16string_view name, std::u16string& xml);
    automation::ObjectRef adapter_;
};

struct EditorSetInput {
    EditorKind kind = EditorKind::ObjectDiagram;
    ToolVersion version;
    // The class number of the editor's active diagram (physical data model only).
    std::int32_t activeDiagramClass = 0;
    std::vector<CustomToolValue> customTools;
};

// One menu or toolbar of a set: its place, its items and how the host's edge describes them.
struct EditorEntry {
    std::u16string menuId;
    automation::PluginMenu menu;
};

struct EditorSet {
    std::vector<EditorEntry> entries;
    // The kind tools of the set's kind-tool toolbar, so the editor knows which number stands
    // for which kind (empty when the set has none).
    std::vector<KindTool> kindTools;
};

// The set of an editor kind. A tool menu or toolbar that the layout gives nothing for (or
// whose text does not parse) is left out; "&Repository" only when the tool has that menu.
EditorSet BuildEditorSet(const EditorSetInput& input, ToolLayout& layout);

// Registers the set with a new host menu service and hands it over.
automation::Status HandOverEditorSet(automation::PluginHost& host, const EditorSet& set,
                                     std::unique_ptr<automation::HostMenuService>& service);
// As above, with the new menu service given (`made`); `service` receives it once handed over.
automation::Status HandOverEditorSet(std::unique_ptr<automation::HostMenuService> made,
                                     const EditorSet& set,
                                     std::unique_ptr<automation::HostMenuService>& service);

// The set of an editor kind from the service's tool: its layout adapter, and the custom tools
// read from the tool's registry home (ReadCustomTools) in place of the input's. kUnexpected
// while the service is not started, kFail without a layout adapter (nothing is built).
automation::Status BuildServiceEditorSet(Service& service, const EditorSetInput& input,
                                         EditorSet& set);

// The entry an editor calls when it becomes active: builds the set of its kind from the
// tool's layout adapter and hands it to a new host menu service. kUnexpected while the
// service is not started, kFail without a layout adapter (nothing is built). The custom
// tools are read from the tool's registry home (ReadCustomTools), in place of the input's.
// `kindTools` receives which number stands for which kind.
automation::Status ShowEditorMenus(Service& service, const EditorSetInput& input,
                                   std::unique_ptr<automation::HostMenuService>& set,
                                   std::vector<KindTool>& kindTools);

} // namespace kf::model::ui
