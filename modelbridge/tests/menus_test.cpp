// Menus for the host over in-memory menus: the description records (running image index,
// accelerators, toolbar images over two strips, drop-downs measured with a fake text measure),
// menus and toolbars from the tool's XML with bad input, the editor sets and the pop-up trims.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include <xercesc/util/PlatformUtils.hpp>

#include "kf/model/resources.h"
#include "kf/model/ui/describe.h"
#include "kf/model/ui/editorsets.h"
#include "kf/model/ui/toolmenus.h"
#include "kf/model/ui/trims.h"
#include "kf/model/ui/viewrouting.h"

namespace kf::model::ui {
namespace {

using automation::PluginMenu;

class XercesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
const auto* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

// Every character 7 pixels wide; the scroll bar 17.
class FakeMeasure final : public TextMeasure {
public:
    int TextWidth(std::u16string_view text) const override { return int(text.size()) * 7; }
    int ScrollBarWidth() const override { return 17; }
};

std::unique_ptr<TreeMenu> Resource(std::int32_t id) {
    return TreeMenu::FromEntries(MenuResource(id).bar);
}

std::vector<ItemRecord> Records(const TreeMenu& menu) {
    std::vector<ItemRecord> out;
    ItemRecord missing;
    missing.kind = -1;
    for (const auto& node : menu.Nodes())
        out.push_back(node.record.value_or(missing));
    return out;
}

// A menu of captions: "-" a separator, "name=number" a command, "name>" a pop-up of the items
// up to the matching "<".
std::unique_ptr<TreeMenu> Build(std::initializer_list<std::u16string_view> items) {
    auto root = std::make_unique<TreeMenu>();
    std::vector<Menu*> open{root.get()};
    for (std::u16string_view text : items) {
        Menu& menu = *open.back();
        if (text == u"-") {
            menu.InsertSeparator(menu.Count());
        } else if (text == u"<") {
            open.pop_back();
        } else if (text.ends_with(u'>')) {
            open.push_back(menu.InsertPopup(menu.Count(), text.substr(0, text.size() - 1)));
        } else {
            const auto eq = text.rfind(u'=');
            std::int32_t number = 0;
            if (eq != std::u16string_view::npos)
                for (char16_t c : text.substr(eq + 1))
                    number = number * 10 + (c - u'0');
            menu.InsertCommand(menu.Count(), number, text.substr(0, eq));
        }
    }
    return root;
}

std::vector<std::u16string> Captions(const Menu& menu) {
    std::vector<std::u16string> out;
    for (int i = 0; i < menu.Count(); ++i)
        out.push_back(menu.Item(i).type == ItemType::Separator ? u"-" : menu.Item(i).caption);
    return out;
}

TEST(CaptionCuts, ShortcutTextIsCutAfterTheFirstCharacter) {
    const struct {
        std::u16string_view in, out;
    } cases[] = {
        {u"Copy Ctrl+C", u"Copy"},
        {u"Next Shift+F9", u"Next"},
        {u"Close Alt+F4 Ctrl+W", u"Close Alt+F4"}, // " Ctrl+" is tried first
        {u"Remove Del", u"Remove"},
        {u"Used Pages F10", u"Used Pages"},
        {u"Help F1", u"Help"},
        {u" F1 help", u" F1 help"}, // at the start: kept whole
        {u"Plain", u"Plain"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutCaption(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST(StaticIds, LeadingDecimalDigitsGiveTheCommand) {
    EXPECT_EQ(StaticCommand(u"2601:CheckModel"), 2601);
    EXPECT_EQ(StaticCommand(u"2601"), 2601);
    EXPECT_EQ(StaticCommand(u"CheckModel"), 0);
    EXPECT_EQ(StaticCommand(u""), 0);
    EXPECT_EQ(StaticCommand(u"99999999999999999999"), 0);
}

TEST(MenuFromXml, PopupsCommandsAndSeparatorsInDocumentOrder) {
    TreeMenu menu;
    ASSERT_TRUE(MenuFromXml(
        u"<Menus><Popup Caption=\"&amp;Edit\">"
        u"<Command Caption=\"&amp;Copy Ctrl+C\" HelpString=\"Copies\" StaticID=\"110:Copy\"/>"
        u"<Separator/><Popup Caption=\"More\"><Command Caption=\"X\" StaticID=\"7\"/></Popup>"
        u"<Command Caption=\"None\" StaticID=\"abc\"/><Unknown/></Popup></Menus>",
        menu));
    ASSERT_EQ(menu.Count(), 1);
    EXPECT_EQ(menu.Item(0), (MenuItem{ItemType::Popup, 0, u"&Edit"}));
    TreeMenu& edit = *menu.Popup(0);
    ASSERT_EQ(edit.Count(), 4);
    EXPECT_EQ(edit.Item(0), (MenuItem{ItemType::Command, 110, u"&Copy"}));
    EXPECT_EQ(edit.Item(1).type, ItemType::Separator);
    EXPECT_EQ(edit.Popup(2)->Item(0), (MenuItem{ItemType::Command, 7, u"X"}));
    EXPECT_EQ(edit.Item(3), (MenuItem{ItemType::Command, 0, u"None"}));
}

TEST(MenuFromXml, BadInputBuildsNothingOrABoundedMenu) {
    for (const std::u16string_view bad :
         {std::u16string_view(u""), std::u16string_view(u"<Menus><Popup>"),
          std::u16string_view(u"<!DOCTYPE x [<!ENTITY a \"b\">]><Menus/>"),
          std::u16string_view(u"\u0001\u0002binary")}) {
        TreeMenu menu;
        EXPECT_FALSE(MenuFromXml(bad, menu));
        EXPECT_EQ(menu.Count(), 0);
    }

    std::u16string deep = u"<Menus>";
    for (int i = 0; i < 10000; ++i)
        deep += u"<Popup Caption=\"p\">";
    deep += u"<Command Caption=\"deepest\" StaticID=\"1\"/>";
    for (int i = 0; i < 10000; ++i)
        deep += u"</Popup>";
    deep += u"</Menus>";
    TreeMenu menu;
    ASSERT_TRUE(MenuFromXml(deep, menu));
    int depth = 0;
    for (TreeMenu* at = &menu; at && at->Count() > 0; at = at->Popup(0))
        ++depth;
    EXPECT_EQ(depth, kMaxPopupDepth);

    const std::u16string long_caption(2000, u'a');
    TreeMenu wide;
    ASSERT_TRUE(
        MenuFromXml(u"<M><Command Caption=\"" + long_caption + u"\" StaticID=\"5\"/></M>", wide));
    EXPECT_EQ(wide.Item(0).caption.size(), kMaxItemText);
}

TEST(MenuFromXml, NamesAndToolbars) {
    const std::u16string xml =
        u"<T><Popup Caption=\"&amp;File\"/><ToolBar Caption=\"View\">"
        u"<Command Caption=\"Zoom\" StaticID=\"2517\"/></ToolBar><Popup Caption=\"&amp;Edit\"/>"
        u"<ToolBar Caption=\"Standard\"><Command Caption=\"New\" StaticID=\"50\"/><Separator/>"
        u"<Popup Caption=\"Zoom\"><Command Caption=\"100%\" "
        u"StaticID=\"51\"/></Popup></ToolBar></T>";
    std::vector<std::u16string> names;
    ASSERT_TRUE(MenuNamesFromXml(xml, names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"&File", u"&Edit"}));

    TreeMenu toolbar;
    ASSERT_TRUE(ToolbarFromXml(xml, u"Standard", toolbar));
    EXPECT_EQ(Captions(toolbar), (std::vector<std::u16string>{u"New", u"-", u"Zoom"}));
    EXPECT_NE(toolbar.Popup(2), nullptr);
    TreeMenu none;
    EXPECT_FALSE(ToolbarFromXml(xml, u"Missing", none));
    EXPECT_EQ(none.Count(), 0);
}

TEST(DescribeMenu, TopLevelImagesRunOverCommandsAndSubmenusNotSeparators) {
    auto main = Resource(kMainMenuResource);
    DescribeMenu(*main, kMainMenuResource, DescribeMode::TopLevel, BuiltInResources(),
                 FakeMeasure());
    // The bar's one pop-up is a drop-down; its items, nested, carry shortcuts but no images.
    const ItemRecord bar = *main->Nodes()[0].record;
    EXPECT_EQ(bar.kind, kDropDownKind);
    EXPECT_EQ(bar.dropDownStyle, kDropDownStyle);
    EXPECT_EQ(bar.dropDownWidth, int(std::u16string(u"Open Draftora Workspace").size()) * 7 + 17);

    // The pop-up described on its own as a top-level menu: eleven images in strip order.
    auto popup = Resource(kMainMenuResource);
    TreeMenu& items = *popup->Popup(0);
    DescribeMenu(items, kMainMenuResource, DescribeMode::TopLevel, BuiltInResources(),
                 FakeMeasure());
    int expected = 0;
    for (const ItemRecord& r : Records(items)) {
        if (r.commandId == 0) {
            EXPECT_FALSE(r.image.Present());
            EXPECT_TRUE(r.caption.empty());
            continue;
        }
        EXPECT_EQ(r.image, (ImageRef{kMainMenuResource, expected++})) << r.commandId;
        EXPECT_EQ(r.acceleratorKey, 0);
    }
    EXPECT_EQ(expected, 11);

    // A submenu takes an index; a separator does not.
    auto mixed = Build({u"A=1", u"-", u"Sub>", u"B=2", u"<", u"C=3"});
    DescribeMenu(*mixed, kMainMenuResource, DescribeMode::TopLevel, BuiltInResources(),
                 FakeMeasure());
    const auto r = Records(*mixed);
    EXPECT_EQ(r[0].image.index, 0);
    EXPECT_FALSE(r[1].image.Present());
    EXPECT_EQ(r[2].kind, kDropDownKind);
    EXPECT_EQ(r[2].dropDownWidth, 7 + 17);
    EXPECT_EQ(r[3].image.index, 2);
}

TEST(DescribeMenu, NestedModeTakesTheFirstAcceleratorOfTheCommand) {
    auto print = Resource(10104);
    DescribeMenu(*print, 10104, DescribeMode::Nested, BuiltInResources(), FakeMeasure());
    const TreeMenu& items = *print->Popup(0);
    std::map<std::int32_t, std::pair<int, int>> shortcuts;
    for (const ItemRecord& r : Records(items)) {
        EXPECT_FALSE(r.image.Present());
        shortcuts[r.commandId] = {r.acceleratorFlags, r.acceleratorKey};
    }
    EXPECT_EQ(shortcuts[105], (std::pair{0x09, 0x50}));
    EXPECT_EQ(shortcuts[104], (std::pair{0x19, 0x50}));
    EXPECT_EQ(shortcuts[103], (std::pair{0, 0}));
    EXPECT_EQ(Records(items)[1].caption, u"Print Pre&view\tCtrl+Alt+P");

    // 110 is Ctrl+C and Ctrl+Insert in "&Edit"'s table: the first entry wins.
    auto edit = Build({u"&Edit>", u"Copy=110", u"Sub>", u"Paste=111", u"<", u"<"});
    DescribeMenu(*edit, 10105, DescribeMode::Nested, BuiltInResources(), FakeMeasure());
    const TreeMenu& e = *edit->Popup(0);
    EXPECT_EQ(e.Nodes()[0].record->acceleratorKey, 0x43);
    EXPECT_EQ(e.Nodes()[1].record->kind, 0);
    EXPECT_EQ(e.Popup(1)->Nodes()[0].record->acceleratorKey, 0x56);
}

TEST(DescribeMenu, MissingTablesLeaveItemsBare) {
    auto menu = Build({u"A=105", u"Sub>", u"B=104", u"<"});
    DescribeMenu(*menu, 4242, DescribeMode::TopLevel, BuiltInResources(), FakeMeasure());
    for (const ItemRecord& r : Records(*menu)) {
        EXPECT_FALSE(r.image.Present());
        EXPECT_EQ(r.acceleratorFlags, 0);
    }
    EXPECT_EQ(menu->Popup(1)->Nodes()[0].record->acceleratorKey, 0);
}

TEST(DescribeMenu, ARegisteredBarHasEachPopupDescribed) {
    using D = PluginMenu::Description;
    auto main = Resource(kMainMenuResource);
    DescribeRegistered(*main, D::TopLevel, kMainMenuResource, -1, BuiltInResources(),
                       FakeMeasure());
    EXPECT_FALSE(main->Nodes()[0].record); // the bar's item stays as it is
    EXPECT_EQ(main->Popup(0)->Nodes()[0].record->image, (ImageRef{kMainMenuResource, 0}));

    auto library = Resource(kLibraryMenuResource);
    DescribeRegistered(*library, D::Nested, kLibraryMenuResource, -1, BuiltInResources(),
                       FakeMeasure());
    EXPECT_EQ(library->Popup(0)->Nodes()[0].record->commandId, 30006);

    auto plain = Resource(kMainMenuResource);
    DescribeRegistered(*plain, D::None, kMainMenuResource, -1, BuiltInResources(), FakeMeasure());
    EXPECT_FALSE(plain->Popup(0)->Nodes()[0].record);
}

TEST(DescribeToolbar, ImagesMatchByCommandOverTwoStrips) {
    auto toolbar = Build(
        {u"Arrow=2700", u"-", u"Class=3052", u"Unknown=9", u"Last=3058", u"Zoom>", u"x=1", u"<"});
    DescribeToolbar(*toolbar, 10119, 10113, BuiltInResources(), FakeMeasure());
    const auto r = Records(*toolbar);
    EXPECT_EQ(r[0].image, (ImageRef{10119, 0}));
    EXPECT_FALSE(r[1].image.Present());
    EXPECT_EQ(r[2].image, (ImageRef{10113, 0}));
    EXPECT_FALSE(r[3].image.Present());
    EXPECT_EQ(r[4].image, (ImageRef{10113, 8}));
    EXPECT_EQ(r[5].kind, kDropDownKind);

    auto single = Build({u"Class=3052"});
    DescribeToolbar(*single, 10119, -1, BuiltInResources(), FakeMeasure());
    EXPECT_FALSE(single->Nodes()[0].record->image.Present());
}

TEST(Trims, BrowserPopups) {
    const struct {
        std::initializer_list<std::u16string_view> menu;
        int index;
        std::vector<std::u16string> after;
    } cases[] = {
        {{u"&Folder=1", u"Physical Data Model=2", u"Other=3", u"Object-Oriented Model=4"},
         0,
         {u"Other", u"Kestrelforge Object-Oriented Model..."}},
        {{u"Activity Diagram=1", u"Package=2", u"Report=3", u"Class=4", u"Other=5"},
         0,
         {u"Package", u"Report", u"Class"}},
        {{u"&Activities...=1", u"&Classes...=2", u"Pac&kages...=3"}, 10, {u"Pac&kages..."}},
        {{u"&Activities...=1", u"&Classes...=2", u"Pac&kages...=3"}, 3, {u"&Classes..."}},
        {{u"&Find in Diagram\tCtrl+Shift+F=1", u"Create I&nterface=2", u"Create &Servlet...=3",
          u"Keep=4"},
         0,
         {u"&Find in Diagram\tCtrl+Shift+F", u"Keep"}},
        {{u"&Open Diagram\tCtrl+Alt+D=1", u"&Move to Package...=2", u"&Convert to Package...=3"},
         0,
         {u"&Open Diagram\tCtrl+Alt+D"}},
        {{u"Undo=120", u"Cut=121", u"Redo=122"}, 0, {u"Cut"}},
        {{u"Redo=122", u"Undo=120"}, 0, {u"Undo"}},
        {{u"Other=1", u"Undo=120"}, 0, {u"Other", u"Undo"}},
    };
    for (const auto& c : cases) {
        auto menu = Build(c.menu);
        TrimBrowserPopup(*menu, c.index);
        EXPECT_EQ(Captions(*menu), c.after)
            << std::string(c.menu.begin()->begin(), c.menu.begin()->end());
    }
    auto untouched = Build({u"&Folder=1", u"Other=2"});
    untouched->Remove(0);
    TrimBrowserPopup(*untouched, 0);
    EXPECT_EQ(Captions(*untouched), (std::vector<std::u16string>{u"Other"}));
}

TEST(Trims, DiagramWindowPopups) {
    auto edit = Build({u"&Edit=1", u"Create I&nterface=2", u"A=3", u"Create &BeanInfo Class=4",
                       u"Create &Component...=5", u"&Check Model...\tF4=6", u"Z=7"});
    TrimDiagramPopup(*edit);
    EXPECT_EQ(Captions(*edit),
              (std::vector<std::u16string>{u"&Edit", u"Kestrelforge", u"A", u"&Check Model...\tF4",
                                           u"Check Model for Kestrelforge...", u"Z"}));
    EXPECT_EQ(edit->Item(4).command, 30013);
    EXPECT_EQ(Captions(*edit->Popup(1)),
              (std::vector<std::u16string>{u"Open Painter", u"Find in Workspace"}));

    auto fewer = Build({u"&Edit=1", u"A=2", u"Create &Component...=3"});
    TrimDiagramPopup(*fewer);
    EXPECT_EQ(Captions(*fewer), (std::vector<std::u16string>{u"Kestrelforge", u"&Edit", u"A"}));

    auto none = Build({u"&Edit=1", u"A=2"});
    TrimDiagramPopup(*none);
    EXPECT_EQ(Captions(*none), (std::vector<std::u16string>{u"&Edit", u"A"}));

    auto package = Build(
        {u"&New Diagram=1", u"&Move to Package...=2", u"Convert to &Package...=3", u"Keep=4"});
    TrimDiagramPopup(*package);
    EXPECT_EQ(Captions(*package), (std::vector<std::u16string>{u"&New Diagram", u"Keep"}));

    auto classes = Build({u"Class Diagram=1", u"A=2", u"-", u"B=3"});
    TrimDiagramPopup(*classes);
    EXPECT_EQ(Captions(*classes), (std::vector<std::u16string>{u"Class Diagram"}));
}

TEST(Trims, OutputAndResultList) {
    auto output = Build({u"Copy=110", u"Undo=120", u"Redo=122", u"Clear=1"});
    TrimOutputPopup(*output);
    EXPECT_EQ(Captions(*output), (std::vector<std::u16string>{u"Copy", u"Clear"}));
    auto other = Build({u"Clear=1", u"Undo=120"});
    TrimOutputPopup(*other);
    EXPECT_EQ(other->Count(), 2);

    auto results = Build({u"Go=1006", u"Undo=120", u"a=1", u"b=2", u"c=3", u"d=4", u"e=5", u"f=6",
                          u"g=7", u"h=8", u"i=9", u"Redo=122"});
    TrimResultListPopup(*results);
    EXPECT_EQ(Captions(*results),
              (std::vector<std::u16string>{u"Go", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}));
}

TEST(ViewRouting, MessagesOfTheDockablePanes) {
    using enum DockableKind;
    const struct {
        DockableKind kind;
        std::uint32_t message;
        std::uint64_t wParam;
        Route route;
    } cases[] = {
        {Browser, kWmCommand, 30002, {Delivery::ToControl, false}},
        // A menu's or an accelerator's command alike: only the low word counts.
        {Browser, kWmCommand, 0x10000 | 30002, {Delivery::ToControl, false}},
        {Browser, kWmCommand, 10006, {Delivery::ToBoth, false}},
        {Browser, kWmCommand, 30008, {Delivery::PassOn, false}},
        {Browser, kWmTimer, 30002, {Delivery::PassOn, false}},
        {Output, kWmCommand, 30002, {Delivery::PassOn, false}},
        {ResultList, kWmCommand, 10006, {Delivery::PassOn, false}},
        {Browser, kWmInitMenuPopup, 0, {Delivery::Swallow, true}},
        {Output, kWmInitMenuPopup, 0, {Delivery::Swallow, true}},
        {ResultList, kWmInitMenuPopup, 0, {Delivery::Swallow, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteViewMessage(c.kind, c.message, c.wParam), c.route)
            << int(c.kind) << " " << c.message << " " << c.wParam;
}

TEST(ViewRouting, EachPaneTrimsItsOwnPopups) {
    // The browser's position comes from the low word; the high word is the system menu flag.
    auto packages = Build({u"&Activities...=1", u"&Classes...=2", u"Pac&kages...=3"});
    TrimViewPopup(DockableKind::Browser, *packages, 0x0001000A);
    EXPECT_EQ(Captions(*packages), (std::vector<std::u16string>{u"Pac&kages..."}));

    // Each pane applies only its own rules.
    const std::initializer_list<std::u16string_view> output = {u"Copy=110", u"Undo=120",
                                                               u"Redo=122"};
    auto asOutput = Build(output);
    TrimViewPopup(DockableKind::Output, *asOutput, 0);
    EXPECT_EQ(Captions(*asOutput), (std::vector<std::u16string>{u"Copy"}));
    auto asResults = Build(output);
    TrimViewPopup(DockableKind::ResultList, *asResults, 0);
    EXPECT_EQ(asResults->Count(), 3);
    auto folder = Build({u"&Folder=1", u"Free Model=2"});
    TrimViewPopup(DockableKind::Output, *folder, 0);
    EXPECT_EQ(folder->Count(), 2);
}

TEST(EditorRouting, ViewFrameTakesOnlyAccelerators) {
    using enum EditorKind;
    constexpr std::uint64_t kAccelerator = 0x10000;
    const struct {
        EditorKind kind;
        std::uint64_t wParam;
        Route route;
    } cases[] = {
        {ObjectDiagram, kAccelerator | 50, {Delivery::Swallow}},
        {PhysicalModel, kAccelerator | 51, {Delivery::Swallow}},
        {ObjectReport, kAccelerator | 2604, {Delivery::Swallow}},
        {ObjectDiagram, kAccelerator | 3003, {Delivery::Swallow}},
        {PhysicalModel, kAccelerator | 3003, {Delivery::PassOn}},
        // Generation reaches the editor as its own command, never the tool's.
        {ObjectDiagram, kAccelerator | 3002, {Delivery::ToControl, false, 3007}},
        {ObjectReport, kAccelerator | 3002, {Delivery::ToControl, false, 3007}},
        {PhysicalModel, kAccelerator | 3002, {Delivery::PassOn}},
        // The same numbers from a menu (high word 0) or a control are the tool's.
        {ObjectDiagram, 50, {Delivery::PassOn}},
        {ObjectDiagram, 3002, {Delivery::PassOn}},
        {ObjectDiagram, 0x20000 | 2604, {Delivery::PassOn}},
        {ObjectDiagram, kAccelerator | 2601, {Delivery::PassOn}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteEditorMessage(c.kind, EditorWindow::Frame, kWmCommand, c.wParam), c.route)
            << int(c.kind) << " " << c.wParam;
    // Only WM_COMMAND: a pop-up opening in the frame is the tool's.
    EXPECT_EQ(RouteEditorMessage(ObjectDiagram, EditorWindow::Frame, kWmInitMenuPopup, 0), Route{});
    EXPECT_EQ(RouteEditorMessage(ObjectDiagram, EditorWindow::Frame, kWmTimer, kDiagramTimer),
              Route{});
}

TEST(EditorRouting, DiagramWindows) {
    using enum EditorKind;
    const struct {
        EditorKind kind;
        std::uint32_t message;
        std::uint64_t wParam;
        Route route;
    } cases[] = {
        {ObjectDiagram, kWmCommand, 30000, {Delivery::ToControl}},
        {ObjectDiagram, kWmCommand, 0x10000 | 30001, {Delivery::ToControl}},
        {ObjectDiagram, kWmCommand, 30013, {Delivery::ToControl}},
        {ObjectDiagram, kWmCommand, 60999, {Delivery::ToControl}},
        {ObjectDiagram, kWmCommand, 2601, {Delivery::ToBoth}},
        {ObjectDiagram, kWmCommand, 3007, {Delivery::PassOn}},
        {ObjectDiagram, kWmTimer, kDiagramTimer, {Delivery::Swallow, false, 0, true}},
        {ObjectDiagram, kWmTimer, 1, {Delivery::PassOn}},
        {ObjectDiagram, kWmInitMenuPopup, 0x1234, {Delivery::Swallow, true}},
        {ObjectDiagram, kWmLButtonDown, 1, {Delivery::ToBoth}},
        {ObjectDiagram, kWmLButtonUp, 0, {Delivery::ToBoth}},
        {ObjectDiagram, kWmLButtonDblClk, 1, {Delivery::ToBoth}},
        {ObjectReport, kWmRButtonDown, 2, {Delivery::ToBoth}},
        {ObjectDiagram, 0x0200 /* WM_MOUSEMOVE */, 0, {Delivery::PassOn}},
        // The physical model's diagram: rename and the right button only.
        {PhysicalModel, kWmCommand, 60999, {Delivery::ToControl}},
        {PhysicalModel, kWmCommand, 30013, {Delivery::PassOn}},
        {PhysicalModel, kWmCommand, 2601, {Delivery::PassOn}},
        {PhysicalModel, kWmRButtonDown, 0, {Delivery::ToBoth}},
        {PhysicalModel, kWmLButtonDown, 0, {Delivery::PassOn}},
        {PhysicalModel, kWmTimer, kDiagramTimer, {Delivery::PassOn}},
        {PhysicalModel, kWmInitMenuPopup, 0, {Delivery::PassOn}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteEditorMessage(c.kind, EditorWindow::Diagram, c.message, c.wParam), c.route)
            << int(c.kind) << " " << c.message << " " << c.wParam;
}

TEST(EditorRouting, CommandsTheEditorRuns) {
    using enum EditorKind;
    const struct {
        EditorKind kind;
        std::int32_t command;
        EditorAction action;
    } cases[] = {
        {ObjectDiagram, 30001, EditorAction::OpenPainter},
        {ObjectDiagram, 30000, EditorAction::FindInWorkspace},
        {ObjectReport, 60999, EditorAction::Rename},
        {PhysicalModel, 60999, EditorAction::Rename},
        {ObjectDiagram, 30013, EditorAction::KFCheckModel},
        {ObjectDiagram, 2601, EditorAction::CheckModel},
        {ObjectDiagram, 3007, EditorAction::Generate},
        {ObjectDiagram, 3002, EditorAction::None},
        {ObjectDiagram, 30002, EditorAction::None},
        {PhysicalModel, 30013, EditorAction::None},
        {PhysicalModel, 3007, EditorAction::None},
        {PhysicalModel, 30001, EditorAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorCommandAction(c.kind, c.command), c.action)
            << int(c.kind) << " " << c.command;
    // Every command the diagram window sends the editor alone is one the editor runs.
    for (const std::int32_t command : {30000, 30001, 30013, 60999, 2601})
        EXPECT_NE(EditorCommandAction(ObjectDiagram, command), EditorAction::None) << command;
}

// The tool's layout from one description, answering as the stand-in does.
class FakeLayout final : public ToolLayout {
public:
    explicit FakeLayout(bool repository) : repository_(repository) {}
    bool EnumerateMenus(std::u16string_view name, std::u16string& xml) override {
        static const std::map<std::u16string, std::u16string> menus = {
            {u"&Edit", u"<Command Caption=\"Copy\" StaticID=\"110\"/>"},
            {u"&View", u"<Command Caption=\"Zoom\" StaticID=\"2541\"/><Command Caption=\"A\" "
                       u"StaticID=\"2511\"/><Command Caption=\"Drop\" StaticID=\"9\"/>"
                       u"<Command Caption=\"Last\" StaticID=\"2512\"/>"},
            {u"&Model", u"<Command Caption=\"M\" StaticID=\"2203\"/>"},
            {u"&Symbol", u"<Command Caption=\"S\" StaticID=\"2300\"/>"},
            {u"L&anguage", u"<Command Caption=\"L\" StaticID=\"3000\"/><Command Caption=\"G\" "
                           u"StaticID=\"3007\"/>"},
            {u"&Report", u"<Command Caption=\"R\" StaticID=\"2400\"/>"},
            {u"&Database", u"<Command Caption=\"D\" StaticID=\"30066\"/>"},
            {u"&Repository", u"<Command Caption=\"C\" StaticID=\"60050\"/>"},
        };
        xml = u"<Menus>";
        for (const auto& [caption, items] : menus)
            if ((caption != u"&Repository" || repository_) && (name.empty() || name == caption))
                xml += u"<Popup Caption=\"" + Escape(caption) + u"\">" + items + u"</Popup>";
        xml += u"</Menus>";
        return true;
    }
    bool EnumerateToolbars(std::u16string_view, std::u16string& xml) override {
        xml = u"<ToolBars>"
              u"<ToolBar Caption=\"Standard\"><Command Caption=\"New\" StaticID=\"50\"/></ToolBar>"
              u"<ToolBar Caption=\"Diagram\"><Command Caption=\"D\" StaticID=\"2203\"/></ToolBar>"
              u"<ToolBar Caption=\"Report\"><Command Caption=\"P\" StaticID=\"104\"/></ToolBar>"
              u"<ToolBar Caption=\"Palette\"><Command Caption=\"A\" StaticID=\"2700\"/></ToolBar>"
              u"<ToolBar Caption=\"Kestrelforge\"><Command Caption=\"app\" StaticID=\"31002\"/>"
              u"</ToolBar></ToolBars>";
        return true;
    }

private:
    static std::u16string Escape(std::u16string_view s) {
        std::u16string out;
        for (char16_t c : s)
            out += c == u'&' ? std::u16string(u"&amp;") : std::u16string(1, c);
        return out;
    }
    bool repository_;
};

struct Place {
    int id;
    PluginMenu::Description description;
    std::int32_t table;
    std::int32_t second = -1;
};

std::vector<Place> Places(const EditorSet& set) {
    std::vector<Place> out;
    for (const EditorEntry& e : set.entries) {
        const std::u16string digits = e.menuId.substr(5, 4);
        out.push_back({std::stoi(std::string(digits.begin(), digits.end()), nullptr, 16),
                       e.menu.description, e.menu.table, e.menu.secondTable});
    }
    return out;
}

bool operator==(const Place& a, const Place& b) {
    return a.id == b.id && a.description == b.description && a.table == b.table &&
           a.second == b.second;
}
void PrintTo(const Place& p, std::ostream* os) {
    *os << p.id << "/" << int(p.description) << "/" << p.table << "/" << p.second;
}

TEST(EditorSets, EachKindGetsItsMenusAndToolbars) {
    using D = PluginMenu::Description;
    const ToolVersion old{10, 1120}, newer{10, 1121};
    FakeLayout withRepository(true), without(false);

    const EditorSet diagram =
        BuildEditorSet({EditorKind::ObjectDiagram, old, 0, {}}, withRepository);
    EXPECT_EQ(Places(diagram), (std::vector<Place>{{1, D::Nested, 10104},
                                                   {2, D::Nested, 10105},
                                                   {3, D::Nested, 10106},
                                                   {4, D::Nested, 10107},
                                                   {5, D::Nested, 10108},
                                                   {6, D::Nested, 10115},
                                                   {7, D::Nested, 10109},
                                                   {8, D::Nested, 10110},
                                                   {13, D::Toolbar, 10121},
                                                   {12, D::Toolbar, 10120},
                                                   {9, D::Toolbar, 10119, 10113},
                                                   {10, D::TopLevel, 10114}}));
    EXPECT_EQ(diagram.entries[0].menuId, u"{4D7E0001-AE48-48AC-AEDF-B84887CE5CE8}");
    // "&View" loses its second-to-last item and 2541; "L&anguage" loses 3000.
    EXPECT_EQ(diagram.entries[2].menu.bar[0].items.size(), 2u);
    EXPECT_EQ(diagram.entries[2].menu.bar[0].items[0].command, 2511);
    EXPECT_EQ(diagram.entries[2].menu.bar[0].items[1].command, 2512);
    EXPECT_EQ(diagram.entries[5].menu.bar[0].items.size(), 1u);
    // An old tool: the plug-in's own kind-tool toolbar with the default numbers.
    const auto& kinds = diagram.entries.back().menu.bar;
    ASSERT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds[0], (automation::MenuEntry{31002, u"application", {}}));
    EXPECT_EQ(kinds[5], (automation::MenuEntry{31001, u"proxyObject", {}}));
    EXPECT_EQ(diagram.kindTools.size(), 6u);

    // A newer tool gives its own; without "&Repository" there is no place 7.
    const EditorSet newerSet = BuildEditorSet({EditorKind::ObjectDiagram, newer, 0, {}}, without);
    EXPECT_EQ(newerSet.entries.back().menu.bar,
              (std::vector<automation::MenuEntry>{{31002, u"app", {}}}));
    for (const Place& p : Places(newerSet))
        EXPECT_NE(p.id, 7);

    const EditorSet report = BuildEditorSet({EditorKind::ObjectReport, old, 0, {}}, without);
    EXPECT_EQ(Places(report), (std::vector<Place>{{1, D::Nested, 10104},
                                                  {2, D::Nested, 10105},
                                                  {14, D::Nested, 10108},
                                                  {8, D::Nested, 10110},
                                                  {13, D::Toolbar, 10121},
                                                  {12, D::Toolbar, 10120},
                                                  {15, D::Toolbar, 10122}}));
    EXPECT_TRUE(report.kindTools.empty());

    const EditorSet physical =
        BuildEditorSet({EditorKind::PhysicalModel, old, kPhysicalDiagramClass, {}}, withRepository);
    EXPECT_EQ(Places(physical), (std::vector<Place>{{1, D::Nested, 10104},
                                                    {2, D::Nested, 10105},
                                                    {3, D::Nested, 10106},
                                                    {4, D::Nested, 10107},
                                                    {5, D::Nested, 10108},
                                                    {11, D::Nested, 10118},
                                                    {7, D::Nested, 10109},
                                                    {8, D::Nested, 10110},
                                                    {13, D::Toolbar, 10121},
                                                    {12, D::Toolbar, 10120},
                                                    {9, D::Toolbar, 10119, 10116}}));
    const EditorSet otherDiagram =
        BuildEditorSet({EditorKind::PhysicalModel, old, 0x18112062, {}}, without);
    EXPECT_EQ(Places(otherDiagram).back(), (Place{9, D::Toolbar, 10119, 10117}));
}

TEST(EditorSets, CustomToolsGiveKindNumbers) {
    const std::vector<CustomToolValue> values = {
        {u"WINDOW", 40001u, std::nullopt},     // letter case ignored
        {u"function", std::nullopt, u"40002"}, // decimal text
        {u"structure", std::nullopt, u"40x"},  // not a number: ignored
        {u"userObject", 70000u, std::nullopt}, // not a command number: ignored
        {u"notAKind", 40009u, std::nullopt},   // not a kind: ignored
        {u"proxyObject", 0u, std::nullopt},    // numbers no command: ignored
        {u"application", std::nullopt, u"0"},  // likewise
    };
    const auto tools = KindToolNumbers(values);
    EXPECT_EQ(tools, (std::vector<KindTool>{{u"application", 31002},
                                            {u"window", 40001},
                                            {u"userObject", 31004},
                                            {u"function", 40002},
                                            {u"structure", 31000},
                                            {u"proxyObject", 31001}}));
    FakeLayout layout(false);
    const EditorSet set =
        BuildEditorSet({EditorKind::ObjectDiagram, {10, 1100}, 0, values}, layout);
    EXPECT_EQ(set.kindTools, tools);
    EXPECT_EQ(set.entries.back().menu.bar[1].command, 40001);

    // Each kind keeps the image of its default number, whatever number it has now.
    const PluginMenu& toolbar = set.entries.back().menu;
    auto described = TreeMenu::FromEntries(toolbar.bar);
    DescribeRegistered(*described, toolbar.description, toolbar.table, toolbar.secondTable,
                       BuiltInResources(), FakeMeasure());
    const std::vector<std::int32_t>& strip = *BuiltInResources().StripCommands(10114);
    const std::int32_t defaults[] = {31002, 31003, 31004, 31005, 31000, 31001};
    ASSERT_EQ(described->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const int place =
            static_cast<int>(std::find(strip.begin(), strip.end(), defaults[i]) - strip.begin());
        EXPECT_EQ(described->Nodes()[i].record->image, (ImageRef{10114, place})) << i;
        EXPECT_EQ(described->Nodes()[i].record->commandId, tools[i].command) << i;
    }
}

} // namespace
} // namespace kf::model::ui
