/*
 * Builds the menus and toolbars that a model editor registers with the IDE and hands them to a
 * host menu service. BuildEditorSet asks a ToolLayout, normally an AdapterLayout over the tool's
 * layout adapter, for menu and toolbar XML. It turns that XML into trees, trims some menus, and
 * tags each entry with an IDE place id, a description kind and resource tables. Which entries it
 * builds depends on the editor kind, on whether the tool has a Repository menu and, for the
 * physical model, on the active diagram class. The kind tools' command numbers are defaults,
 * overridden by custom tools read from the application's registry home. HandOverEditorSet
 * registers each entry in order and then detaches.
 */
#include "kf/model/ui/editorsets.h"

#include <cstdio>

#include <algorithm>

#include "kf/automation/names.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/resources.h"
#include "kf/model/ui/customtools.h"
#include "kf/model/ui/toolmenus.h"

namespace kf::model::ui {
namespace {

using automation::PluginMenu;
using Description = PluginMenu::Description;

// The IDE's places.
enum Place {
    kPrintGroup = 1,
    kEdit = 2,
    kView = 3,
    kModel = 4,
    kSymbol = 5,
    kLanguage = 6,
    kRepository = 7,
    kToolsGroup = 8,
    kPalette = 9,
    kKindTools = 10,
    kDatabase = 11,
    kDiagramToolbar = 12,
    kStandardToolbar = 13,
    kReport = 14,
    kReportToolbar = 15,
};

constexpr std::int32_t kPrintGroupResource = 10104;
constexpr std::int32_t kToolsGroupResource = 10110;
constexpr std::int32_t kKindToolStrip = 10114;
constexpr std::int32_t kObjectPaletteStrip = 10113;
constexpr std::int32_t kPhysicalPaletteStrip = 10116;
constexpr std::int32_t kOtherPaletteStrip = 10117;
constexpr std::int32_t kPaletteStrip = 10119;

struct DefaultKindTool {
    std::u16string_view kind;
    std::int32_t command;
};
// In the order of the kind-tool strip's images.
constexpr DefaultKindTool kDefaultKindTools[] = {{u"application", 31002}, {u"window", 31003},
                                                 {u"userObject", 31004},  {u"function", 31005},
                                                 {u"structure", 31000},   {u"proxyObject", 31001}};

// Accepts one to five ASCII digits with a value from 1 to 65535. For example "00042" gives 42,
// while "0", "70000", "+5" and "123456" give nothing. Five digits are at most 99999, so the sum
// cannot overflow.
std::optional<std::int32_t> DecimalCommand(std::u16string_view text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    std::int32_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value >= 1 && value <= 0xFFFF ? std::optional(value) : std::nullopt;
}

// Appends one entry per successful call, in call order. A source that cannot be read or parsed is
// skipped without error, so the set holds only what was found.
class Builder {
public:
    Builder(ToolLayout& layout, EditorSet& set) : layout_(layout), set_(set) {}

    void Resource(std::int32_t resource, int place) {
        PluginMenu menu = MenuResource(resource);
        // A resource of zero means MenuResource produced no menu.
        if (menu.resource == 0)
            return;
        menu.description = Description::Nested;
        // The resource number also serves as the description's table.
        menu.table = resource;
        Add(place, std::move(menu));
    }

    // A tool menu, described with an accelerator table; `trim` edits its pop-up first.
    template <typename Trim>
    void ToolMenu(std::u16string_view name, std::int32_t table, int place, Trim trim) {
        std::u16string xml;
        TreeMenu built;
        // Skipped when enumeration fails, the XML does not parse, or the menu has no items.
        if (!layout_.EnumerateMenus(name, xml) || !MenuFromXml(xml, built) || built.Count() == 0)
            return;
        // Only items with a submenu are trimmed; plain items are left alone.
        for (int i = 0; i < built.Count(); ++i)
            if (Menu* popup = built.Submenu(i))
                trim(*popup);
        PluginMenu menu;
        menu.bar = built.ToEntries();
        menu.description = Description::Nested;
        menu.table = table;
        Add(place, std::move(menu));
    }
    void ToolMenu(std::u16string_view name, std::int32_t table, int place) {
        ToolMenu(name, table, place, [](Menu&) {});
    }

    void ToolToolbar(std::u16string_view name, std::int32_t strip, std::int32_t second, int place) {
        std::u16string xml;
        TreeMenu built;
        if (!layout_.EnumerateToolbars(name, xml) || !ToolbarFromXml(xml, name, built))
            return;
        Toolbar(built, strip, second, place);
    }

    void Toolbar(const TreeMenu& built, std::int32_t strip, std::int32_t second, int place,
                 Description description = Description::Toolbar) {
        PluginMenu menu;
        menu.bar = built.ToEntries();
        menu.description = description;
        menu.table = strip;
        menu.secondTable = second;
        Add(place, std::move(menu));
    }

    bool HasMenu(std::u16string_view name) {
        std::u16string xml;
        std::vector<std::u16string> names;
        // An empty name asks for every menu; the match is exact, case included, and any failure
        // reads as no menu.
        if (!layout_.EnumerateMenus(u"", xml) || !MenuNamesFromXml(xml, names))
            return false;
        return std::find(names.begin(), names.end(), name) != names.end();
    }

private:
    void Add(int place, PluginMenu menu) {
        // The place becomes the IDE's menu id through EditorMenuId.
        set_.entries.push_back({EditorMenuId(place), std::move(menu)});
    }
    ToolLayout& layout_;
    EditorSet& set_;
};

// "&View" loses its second-to-last item and the commands 2541 to 2543.
void TrimView(Menu& view) {
    // Removes the second-to-last item only when there are at least two.
    if (view.Count() >= 2)
        view.Remove(view.Count() - 2);
    for (const std::int32_t command : {2541, 2542, 2543})
        for (int at = FindCommand(view, command); at >= 0; at = FindCommand(view, command))
            view.Remove(at);
}

void TrimLanguage(Menu& language) {
    for (const std::int32_t command : {3000, 3008})
        for (int at = FindCommand(language, command); at >= 0; at = FindCommand(language, command))
            language.Remove(at);
}

void KindToolbar(Builder& build, const EditorSetInput& input, EditorSet& set) {
    // The kind tools are set even when the tool supplies its own kind toolbar.
    set.kindTools = KindToolNumbers(input.customTools);
    // Newer tools describe the kind toolbar themselves; older ones get one built here.
    if (ToolHasKindToolbar(input.version)) {
        build.ToolToolbar(u"Kestrelforge", kKindToolStrip, -1, kKindTools);
        return;
    }
    // The kinds stand in the order of their images in the strip, and the toolbar is described
    // by place, not by number: a kind keeps its image whatever number the custom tools give it
    // (the strip's toolbar resource lists only the default numbers).
    TreeMenu built;
    // Each kind is appended in default order, carrying the number the custom tools gave it.
    for (const KindTool& tool : set.kindTools)
        built.InsertCommand(built.Count(), tool.command, tool.kind);
    build.Toolbar(built, kKindToolStrip, -1, kKindTools, Description::TopLevel);
}

// The custom tools under the application's RegistryHome; none when the tool does not say
// where its registry home is.
std::vector<CustomToolValue> ToolCustomTools(const automation::ObjectRef& application) {
    std::u16string home;
    try {
        // A failing read means no custom tools, and so does an empty home.
        home = automation::Get(application, u"RegistryHome").AsString();
    } catch (const automation::AutomationError&) {
        return {};
    }
    return home.empty() ? std::vector<CustomToolValue>{} : ReadCustomTools(home);
}

} // namespace

bool AdapterLayout::EnumerateMenus(std::u16string_view name, std::u16string& xml) {
    return Ask(u"EnumerateMenus", name, xml);
}

bool AdapterLayout::EnumerateToolbars(std::u16string_view name, std::u16string& xml) {
    return Ask(u"EnumerateToolbars", name, xml);
}

bool AdapterLayout::Ask(std::u16string_view member, std::u16string_view name, std::u16string& xml) {
    try {
        // xml is assigned only after the call and conversion succeed; on failure it keeps its
        // previous value.
        xml = automation::Call(adapter_, member, {automation::Value(std::u16string(name))})
                  .AsString();
        return true;
    } catch (const automation::AutomationError&) {
        return false;
    }
}

EditorKind HostedEditorKind(bool physicalEditor, const automation::ObjectRef& hosted,
                            ViewObjectInterface answers) {
    // A physical editor is always PhysicalModel, whatever is hosted.
    if (physicalEditor)
        return EditorKind::PhysicalModel;
    if (!hosted)
        return EditorKind::ObjectDiagram;
    try {
        // A base object that is of the diagram class is a diagram, even if it also answers as a
        // report. A failing IsKindOf falls through to the interface check.
        if (answers == ViewObjectInterface::BaseObject &&
            automation::Call(hosted, u"IsKindOf", {automation::Value(automation::kDiagramClass)})
                .AsBool())
            return EditorKind::ObjectDiagram;
    } catch (const automation::AutomationError&) {
    }
    // Only the Report interface gives ObjectReport; everything else is a diagram.
    return answers == ViewObjectInterface::Report ? EditorKind::ObjectReport
                                                  : EditorKind::ObjectDiagram;
}

std::int32_t HostedDiagramClass(const automation::ObjectRef& hosted) {
    try {
        return automation::Get(hosted, u"ClassKind").AsInt();
    } catch (const automation::AutomationError&) {
        // A failing read gives class kind 0.
        return 0;
    }
}

std::u16string EditorMenuId(int place) {
    char id[64];
    // Only the low 16 bits of the place are written, as four uppercase hex digits in the first
    // group; place 12, for example, is written as 000C.
    std::snprintf(id, sizeof id, "{4D7E%04X-AE48-48AC-AEDF-B84887CE5CE8}", place & 0xFFFF);
    // The formatted text is ASCII, so each char widens directly to one char16_t.
    return std::u16string(id, id + std::char_traits<char>::length(id));
}

std::vector<KindTool> KindToolNumbers(std::span<const CustomToolValue> values) {
    std::vector<KindTool> tools;
    // Starts from the six defaults in strip order, so the result always has these six kinds in
    // this order.
    for (const auto& [kind, command] : kDefaultKindTools)
        tools.push_back({std::u16string(kind), command});
    // Each custom value whose name matches a kind, ignoring case, overrides it, and a later match
    // overrides an earlier one.
    for (const CustomToolValue& value : values)
        for (KindTool& tool : tools) {
            if (!automation::EqualsNoCase(value.name, tool.kind))
                continue;
            // A DWORD from 1 to 65535 wins. Otherwise the text is parsed, so a DWORD of 0 with
            // text "123" gives 123. An unusable value keeps the previous number, for example
            // window staying 31003.
            if (value.dword && *value.dword >= 1 && *value.dword <= 0xFFFF)
                tool.command = static_cast<std::int32_t>(*value.dword);
            else if (value.text)
                if (const auto number = DecimalCommand(*value.text))
                    tool.command = *number;
        }
    return tools;
}

bool ToolHasKindToolbar(ToolVersion version) {
    // For example 10 build 1120 is false, 10 build 1121 is true, and any 11 is true.
    return version.major > 10 || (version.major == 10 && version.build > 1120);
}

EditorSet BuildEditorSet(const EditorSetInput& input, ToolLayout& layout) {
    EditorSet set;
    Builder build(layout, set);
    // Asked first; the Repository menu is added only when the tool lists it by exactly this name.
    const bool repository = build.HasMenu(u"&Repository");
    // Entry order is the print group, the kind's menus, then Repository, the tools group, the
    // Standard and Diagram toolbars, and last the kind's palette or report toolbar.
    build.Resource(kPrintGroupResource, kPrintGroup);
    switch (input.kind) {
    case EditorKind::ObjectDiagram:
        build.ToolMenu(u"&Edit", 10105, kEdit);
        build.ToolMenu(u"&View", 10106, kView, TrimView);
        build.ToolMenu(u"&Model", 10107, kModel);
        build.ToolMenu(u"&Symbol", 10108, kSymbol);
        build.ToolMenu(u"L&anguage", 10115, kLanguage, TrimLanguage);
        break;
    case EditorKind::ObjectReport:
        build.ToolMenu(u"&Edit", 10105, kEdit);
        build.ToolMenu(u"&Report", 10108, kReport);
        break;
    case EditorKind::PhysicalModel:
        build.ToolMenu(u"&Edit", 10105, kEdit);
        build.ToolMenu(u"&View", 10106, kView, TrimView);
        build.ToolMenu(u"&Model", 10107, kModel);
        build.ToolMenu(u"&Symbol", 10108, kSymbol);
        build.ToolMenu(u"&Database", 10118, kDatabase);
        break;
    }
    if (repository)
        build.ToolMenu(u"&Repository", 10109, kRepository);
    build.Resource(kToolsGroupResource, kToolsGroup);

    build.ToolToolbar(u"Standard", 10121, -1, kStandardToolbar);
    build.ToolToolbar(u"Diagram", 10120, -1, kDiagramToolbar);
    switch (input.kind) {
    case EditorKind::ObjectDiagram:
        build.ToolToolbar(u"Palette", kPaletteStrip, kObjectPaletteStrip, kPalette);
        KindToolbar(build, input, set);
        break;
    case EditorKind::ObjectReport:
        build.ToolToolbar(u"Report", 10122, -1, kReportToolbar);
        break;
    case EditorKind::PhysicalModel:
        // The physical palette's second strip depends on whether the active diagram is of the
        // physical diagram class.
        build.ToolToolbar(u"Palette", kPaletteStrip,
                          input.activeDiagramClass == kPhysicalDiagramClass ? kPhysicalPaletteStrip
                                                                            : kOtherPaletteStrip,
                          kPalette);
        break;
    }
    return set;
}

automation::Status BuildServiceEditorSet(Service& service, const EditorSetInput& input,
                                         EditorSet& set) {
    // Cleared first, so any failure leaves an empty set.
    set = {};
    if (!service.Active())
        return automation::kUnexpected;
    if (!service.LayoutAdapter())
        return automation::kFail;
    AdapterLayout layout(service.LayoutAdapter());
    EditorSetInput read = input;
    // Custom tools are always reread from the application, replacing any in the input.
    read.customTools = ToolCustomTools(service.Application());
    set = BuildEditorSet(read, layout);
    return automation::kOk;
}

automation::Status ShowEditorMenus(Service& service, const EditorSetInput& input,
                                   std::unique_ptr<automation::HostMenuService>& set,
                                   std::vector<KindTool>& kindTools) {
    EditorSet built;
    if (const auto status = BuildServiceEditorSet(service, input, built);
        automation::Failed(status))
        return status;
    // Kind tools are passed out before the handover, so the caller gets them even if the handover
    // fails.
    kindTools = built.kindTools;
    return HandOverEditorSet(service.Host(), built, set);
}

automation::Status HandOverEditorSet(automation::PluginHost& host, const EditorSet& set,
                                     std::unique_ptr<automation::HostMenuService>& service) {
    std::unique_ptr<automation::HostMenuService> made;
    // A failing create is returned before anything is registered.
    if (const auto status = host.CreateMenuService(made); automation::Failed(status))
        return status;
    return HandOverEditorSet(std::move(made), set, service);
}

automation::Status HandOverEditorSet(std::unique_ptr<automation::HostMenuService> made,
                                     const EditorSet& set,
                                     std::unique_ptr<automation::HostMenuService>& service) {
    // A null service answers kFail, and the output is left unchanged.
    if (!made)
        return automation::kFail;
    // Stops at the first failing registration. Later entries are not registered, Detach is not
    // called, and the output is not set.
    for (const EditorEntry& entry : set.entries)
        if (const auto status = made->RegisterMenu(entry.menu, entry.menuId);
            automation::Failed(status))
            return status;
    if (const auto status = made->Detach(); automation::Failed(status))
        return status;
    // The output is set only after every entry is registered and Detach succeeds.
    service = std::move(made);
    return automation::kOk;
}

} // namespace kf::model::ui
