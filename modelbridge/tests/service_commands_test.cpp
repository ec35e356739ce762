// The service's commands, their states and the tool's command map, against the recording
// host and the in-memory modelling tool. The tool's layout adapter is the test's own, so each
// test chooses the menus the tool describes and sees the commands it is asked to run.
#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/automation/names.h"
#include "kf/automation/toolcontract.h"
#include "kf/draftora/tool.h"
#include "kf/model/commandmap.h"
#include "kf/model/editing/editing.h"
#include "kf/model/editorview.h"
#include "kf/model/memorycallbacks.h"
#include "kf/model/service.h"
#include "kf/support/files.h"

namespace kf::model {

namespace {

using automation::AutoObject;
using automation::InvokeKind;
using automation::InvokeResult;
using automation::kFail;
using automation::kNotImpl;
using automation::kOk;
using automation::kUnexpected;
using automation::Value;
using draftora::Kind;
using draftora::NewNode;
using draftora::NodeRef;
using test::FakeHost;
using test::Narrow;

// The parser library, started once for the tests that refresh a map directly.
class XmlLibrary : public ::testing::Environment {
public:
    // Xerces must be initialised before any parse; as a global environment, this runs once before
    // the first test, and TearDown's Terminate runs once after the last, so the two calls stay
    // paired for the whole program.
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// AddGlobalTestEnvironment takes ownership of the new environment. The pointer is kept only so
// that the registration happens during static initialisation, before the tests run;
// [[maybe_unused]] silences the warning for a variable nobody reads.
[[maybe_unused]] const auto* const kXmlLibrary =
    ::testing::AddGlobalTestEnvironment(new XmlLibrary);

// These two ids are the menu arguments given to QueryCommandState. The states table shows that a
// command may be enabled in the main menu yet disabled in the context menu when no diagram is
// active.
constexpr std::u16string_view kMainMenu = u"{4d7e0101-ae48-48ac-aedf-b84887ce5ce8}";
constexpr std::u16string_view kContextMenu = u"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}";
// The text the tests expect for each of these cases: a target without an "oompath" attribute, a
// target that does not open, and a host without a workspace.
constexpr std::u16string_view kNotLinked =
    u"This Kestrelforge target is not linked with an Object Oriented Model. You can specify "
    u"the Object Oriented Model File Name in the Plug-in Attributes dialog box.";
// The text expected when the linked model is not open, when the linked library matches none of its
// packages, or when an opened model has no package diagram to show.
constexpr std::u16string_view kModelNotFound =
    u"The linked Object Oriented Model file is not found.";

// An object of the tool with some members answered by the test instead.
class Override final : public AutoObject {
public:
    using Member = std::function<InvokeResult(std::span<const Value>)>;
    // Every member that is not overridden goes to inner_ with the caller's own name, kind and
    // arguments. The wrapper can therefore replace a single member of a live tool object.
    explicit Override(ObjectRef inner) : inner_(std::move(inner)) {}
    // The key is case-folded, so a member registered as "Application" also answers "application".
    // Registering the same member again replaces the earlier answer.
    void On(std::u16string_view member, Member answer) {
        members_[automation::FoldCase(member)] = std::move(answer);
    }
    InvokeResult Invoke(std::u16string_view member, InvokeKind kind,
                        std::span<const Value> args) override {
        // An overridden member is answered whatever the invoke kind, and the answer sees only the
        // arguments.
        if (auto found = members_.find(automation::FoldCase(member)); found != members_.end())
            return found->second(args);
        return inner_->Invoke(member, kind, args);
    }
    bool HasMember(std::u16string_view member) override {
        // The member counts as present if it is overridden or if the inner object has it. The
        // inner object is asked with the name as given, not the folded key.
        return members_.count(automation::FoldCase(member)) || inner_->HasMember(member);
    }

private:
    ObjectRef inner_;
    std::map<std::u16string, Member> members_;
};

// The tool's layout adapter: menu and toolbar descriptions by name, the commands it ran.
class LayoutAdapter final : public AutoObject {
public:
    // Keyed by the first argument of EnumerateMenus or EnumerateToolbars. Reading a name the test
    // never set inserts an empty description and returns it, so an unset menu reads as empty text
    // rather than as a failure.
    std::map<std::u16string, std::u16string> menus, toolbars;
    std::vector<std::u16string> ran;
    // Keys must already be in folded form, because Invoke looks them up with the folded member
    // name, as in "enumeratemenus" or "docommand".
    std::map<std::u16string, std::u16string> failing; // member (folded) -> error text

    InvokeResult Invoke(std::u16string_view member, InvokeKind,
                        std::span<const Value> args) override {
        const std::u16string name = automation::FoldCase(member);
        // Failures are checked first. A failing "docommand" therefore returns the test's text
        // without recording anything in `ran`.
        if (auto failure = failing.find(name); failure != failing.end())
            return InvokeResult::Fail(failure->second);
        // Only the first argument matters: the menu or toolbar name, or the dynamic id to run. A
        // call without arguments reads it as empty.
        const std::u16string argument = args.empty() ? u"" : args[0].AsString();
        if (name == u"enumeratemenus")
            return InvokeResult::Ok(Value(menus[argument]));
        if (name == u"enumeratetoolbars")
            return InvokeResult::Ok(Value(toolbars[argument]));
        if (name == u"docommand") {
            // Records the dynamic id exactly as the service passed it. The routing tests compare
            // `ran` with the DynamicID from the descriptions, for example "File.Print" for 57.
            ran.push_back(argument);
            return InvokeResult::Ok(Value(true));
        }
        // Answers success with no value, so a probe of this member neither fails nor yields an
        // object.
        if (name == u"layoutmanager")
            return InvokeResult::Ok();
        return InvokeResult::Unknown();
    }
    // Claims every member, so any existence check the service makes on the adapter passes and the
    // outcome rests on Invoke alone.
    bool HasMember(std::u16string_view) override { return true; }
};

// The plug-in's own objects as the tool gets them: they know no member.
class Nothing final : public AutoObject {
public:
    InvokeResult Invoke(std::u16string_view, InvokeKind, std::span<const Value>) override {
        // Every member is unknown. The tests use this both as the callback objects handed to the
        // tool and as a hosted object that names no model.
        return InvokeResult::Unknown();
    }
    bool HasMember(std::u16string_view) override { return false; }
};

class Callbacks final : public CallbackFactory {
public:
    // Ignores which callback is requested and always succeeds, returning a fresh object that knows
    // no member.
    Status Create(Callback, ObjectRef& object) override {
        object = std::make_shared<Nothing>();
        return kOk;
    }
};

std::u16string Utf16(std::string_view s) {
    // Each byte becomes one UTF-16 code unit. This is correct for the ASCII digits from
    // std::to_string, which are all it is given here.
    return {s.begin(), s.end()};
}

class ServiceCommandsTest : public ::testing::Test {
protected:
    // Starts the service over the tool, with the test's layout adapter unless told otherwise.
    void Start(bool withLayoutAdapter = true) {
        // The service reaches the layout adapter through a chain of overrides: plugout
        // "Application" → application "ExternalClientAdapter" → client
        // "ExternalLayoutManagerAdapter" → `layout`. Each link answers with the next wrapper, and
        // every other member falls through to the real tool object.
        auto client = std::make_shared<Override>(tool.clientAdapter);
        if (withLayoutAdapter)
            client->On(u"ExternalLayoutManagerAdapter",
                       [this](auto) { return InvokeResult::Ok(Value(ObjectRef(layout))); });
        else
            client->On(u"ExternalLayoutManagerAdapter", [](auto) { return InvokeResult::Ok(); });
        auto application = std::make_shared<Override>(tool.Application());
        application->On(u"ExternalClientAdapter",
                        [client](auto) { return InvokeResult::Ok(Value(ObjectRef(client))); });
        auto plugout = std::make_shared<Override>(tool.Plugout());
        plugout->On(u"Application", [application](auto) {
            return InvokeResult::Ok(Value(ObjectRef(application)));
        });
        // The host must hand out the wrapped plugout before Initialize, because Initialize is
        // where the service fetches it.
        host.plugout = plugout;
        ASSERT_EQ(service.Initialize(), kOk);
        ASSERT_TRUE(service.Active());
        // Calls made while starting are dropped, so every test's expectations on host.calls cover
        // only its own actions.
        host.calls.clear();
    }

    // An open model of the tool with packages named and linked to libraries.
    NodeRef AddModel(std::u16string file,
                     std::vector<std::pair<std::u16string, std::u16string>> packages) {
        // The model created here carries its own top-level diagram, which the tests use as
        // model->diagram.
        NodeRef model = tool.CreateModel(u"|Language=Kestrelforge");
        model->fileName = std::move(file);
        for (auto& [name, library] : packages) {
            // Each package gets a diagram of its own and a "LibraryPath" extended attribute; the
            // service matches libraries against that attribute. The packages keep the order of the
            // `packages` argument, so packages[0] is the first pair.
            NodeRef package = NewNode(tool, Kind::Package);
            package->parent = model;
            package->SetField(u"Name", Value(name));
            package->SetExt(u"LibraryPath", library);
            package->diagram = NewNode(tool, Kind::Diagram);
            package->diagram->parent = package;
            model->packages.push_back(package);
        }
        return model;
    }

    // A class of `owner` (a package, or the model) shown in its default diagram.
    NodeRef AddSymbol(const NodeRef& owner, std::u16string name) {
        // Returns the class, not the symbol. The owner must already have a diagram, because the
        // symbol is placed in owner->diagram with the class as its target.
        NodeRef cls = NewNode(tool, Kind::Class);
        cls->parent = owner;
        cls->SetField(u"Name", Value(name));
        owner->classes.push_back(cls);
        NodeRef symbol = NewNode(tool, Kind::Symbol);
        symbol->parent = owner->diagram;
        symbol->target = cls;
        owner->diagram->symbols.push_back(symbol);
        return cls;
    }

    NodeRef Selected() {
        const auto& selection = tool.Application()->selection;
        // The first selected object, or null when nothing is selected; a multiple selection is
        // reduced to its front element.
        return selection.empty() ? nullptr : selection.front();
    }

    // A tool failure: `member` of objects of `kind` fails with `text`.
    void Fail(std::string kind, std::u16string member, std::u16string text) {
        // The fixture carries only this one failure. A kind of "*" (as in
        // AToolFailureShowsItsText) makes the member fail on objects of any kind, and an empty
        // text leaves the service to show "Unexpected Error".
        draftora::Fixture fixture;
        fixture.failures.push_back({std::move(kind), std::move(member), std::move(text)});
        tool.ApplyFixture(std::move(fixture));
    }

    // Members are constructed in declaration order, and `service` binds to `host` and `callbacks`,
    // so it must stay declared after them. It is also destroyed before them.
    draftora::Tool tool;
    FakeHost host;
    Callbacks callbacks;
    std::shared_ptr<LayoutAdapter> layout = std::make_shared<LayoutAdapter>();
    Service service{host, callbacks};
};

// --- the command map's refresh

struct Entry {
    // The 16-bit key under which the map stores the command.
    std::uint16_t number;
    std::u16string dynamicId;
    // The tests show the values: 1 for any entry, plus 2 when Enabled is "1", plus 4 when Checked
    // is "1". Enabled="0" Checked="1" gives 5; Enabled="1" gives 3; neither attribute gives 1.
    int flags;
    friend bool operator==(const Entry&, const Entry&) = default;
    // gtest calls PrintTo to show an Entry when two vectors differ, so a failure prints the
    // number, the id and the flags.
    friend void PrintTo(const Entry& e, std::ostream* out) {
        *out << e.number << " " << Narrow(e.dynamicId) << " " << e.flags;
    }
};

// Flattens the map in its iteration order. The expected vectors list ascending numbers (0, 2601,
// 60050), which is the order this comparison depends on.
std::vector<Entry> Entries(const CommandMap& map) {
    std::vector<Entry> out;
    for (const auto& [number, entry] : map)
        out.push_back({number, entry.dynamicId, entry.flags});
    return out;
}

TEST(CommandMapTest, EntersEveryCommandByTheNumberBeforeTheColon) {
    CommandMap map;
    // Commands are found at any depth, here inside a ToolBar within a Popup, while Separator and
    // the &amp; caption are skipped. "NoColon" keeps number 0 with its own id but ends with flags
    // 1: "name:only" also maps to 0, and its Enabled="yes" is not "1", so the later description
    // changed only the flags.
    EXPECT_TRUE(RefreshCommandMap(
        map, u"<Menu><Popup Caption=\"&amp;Tools\">"
             u"<Command StaticID=\"2601:CheckModel\" DynamicID=\"Tools.Check\" Enabled=\"1\"/>"
             u"<Separator/><Popup Caption=\"More\"><ToolBar Caption=\"x\">"
             u"<Command StaticID=\"60050:Connect\" DynamicID=\"Repo.Connect\" Enabled=\"0\""
             u" Checked=\"1\"/></ToolBar></Popup>"
             u"<Command StaticID=\"2602\" DynamicID=\"NoColon\" Enabled=\"1\"/>"
             u"<Command StaticID=\"70000:TooBig\" DynamicID=\"TooBig\"/>"
             u"<Command StaticID=\"name:only\" DynamicID=\"NoDigits\" Enabled=\"yes\"/>"
             u"</Popup></Menu>"));
    // Without a colon the number is 0 (and "name:only" gives 0 too: the first one stays); a
    // number beyond 16 bits is left out.
    EXPECT_EQ(Entries(map),
              (std::vector<Entry>{
                  {0, u"NoColon", 1}, {2601, u"Tools.Check", 3}, {60050, u"Repo.Connect", 5}}));
}

TEST(CommandMapTest, ALaterDescriptionChangesOnlyTheFlags) {
    // Entry 100 appears in neither description yet survives both refreshes, so a refresh adds and
    // updates entries but never removes one.
    CommandMap map{{100, {u"Old", 3}}};
    ASSERT_TRUE(RefreshCommandMap(
        map, u"<M><Command StaticID=\"2601:Check\" DynamicID=\"First\" Enabled=\"0\" "
             u"Checked=\"1\"/></M>"));
    EXPECT_EQ(map.at(2601).flags, 5);
    // The same number 2601 comes back with a different DynamicID and Enabled="1". The id stays
    // "First", while the flags go from 5 to 3.
    ASSERT_TRUE(RefreshCommandMap(
        map, u"<M><Command StaticID=\"2601:Check\" DynamicID=\"Second\" Enabled=\"1\"/></M>"));
    EXPECT_EQ(Entries(map), (std::vector<Entry>{{100, u"Old", 3}, {2601, u"First", 3}}));
}

TEST(CommandMapTest, DeepNestingAndLargeDescriptionsParse) {
    std::u16string deep;
    // 20000 nested Popup elements must parse without exhausting the stack, and the command at the
    // bottom must still be entered.
    for (int i = 0; i < 20000; ++i)
        deep += u"<Popup>";
    deep += u"<Command StaticID=\"5:x\" DynamicID=\"Deep\"/>";
    for (int i = 0; i < 20000; ++i)
        deep += u"</Popup>";
    CommandMap map;
    EXPECT_TRUE(RefreshCommandMap(map, deep));
    EXPECT_EQ(map.at(5).dynamicId, u"Deep");

    std::u16string large = u"<Menu>";
    // Builds more than 10 Mi code units of commands. Each number is the text's current length mod
    // 60000, so it always fits in 16 bits and many distinct numbers appear. The entry for 5 left
    // by the deep text above stays in the map too.
    while (large.size() < 10 * 1024 * 1024)
        large += u"<Command StaticID=\"" + Utf16(std::to_string(large.size() % 60000)) +
                 u":c\" DynamicID=\"Command\" Enabled=\"1\"/>";
    large += u"</Menu>";
    EXPECT_TRUE(RefreshCommandMap(map, large));
    EXPECT_GT(map.size(), 1000u);
}

// Whatever the tool hands over, a text that does not parse leaves the map exactly as it was.
TEST(CommandMapTest, TextThatDoesNotParseLeavesTheMap) {
    std::u16string binary;
    // A generated run of 4096 code units spread across the whole 16-bit range, stepping by 7919
    // mod 65536; it is no well-formed text.
    for (int i = 0; i < 4096; ++i)
        binary += char16_t((i * 7919) & 0xFFFF);
    std::u16string tenMegabytes(10 * 1024 * 1024, u'\x01');
    // replace overwrites the first six units with "<Menu>" without changing the length, so the
    // text opens like a menu but never becomes XML.
    tenMegabytes.replace(0, 6, u"<Menu>");
    // Uses number 2601, the same as the kept entry, and has no Enabled. Any description that
    // applied even partly would turn the kept flags from 3 into 1, which the check below would
    // catch.
    const std::u16string command = u"<Command StaticID=\"2601:x\" DynamicID=\"Evil\"/>";
    const std::vector<std::pair<const char*, std::u16string>> cases = {
        {"empty", u""},
        {"binary", binary},
        {"10 MB that is no XML", tenMegabytes},
        {"unclosed", u"<Menu>" + command},
        {"a declaration of its own", u"<?xml version=\"1.0\"?><Menu>" + command + u"</Menu>"},
        {"an internal entity",
         u"<!DOCTYPE Menu [<!ENTITY e \"Evil\">]><Menu><Command StaticID=\"2601:x\" "
         u"DynamicID=\"&e;\"/></Menu>"},
        {"nested entities",
         u"<!DOCTYPE M [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         u"<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><M>" +
             command + u"&c;</M>"},
        {"an external entity",
         u"<!DOCTYPE Menu [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Menu>&x;" + command +
             u"</Menu>"},
        {"an external document type",
         u"<!DOCTYPE Menu SYSTEM \"menu.dtd\"><Menu>" + command + u"</Menu>"},
        {"an undeclared entity", u"<Menu>&x;" + command + u"</Menu>"},
    };
    for (const auto& [what, text] : cases) {
        // Each case starts from a fresh one-entry map, so a case that changes the map cannot hide
        // or cause a failure in the next.
        CommandMap map{{2601, {u"Kept", 3}}};
        EXPECT_FALSE(RefreshCommandMap(map, text)) << what;
        EXPECT_EQ(Entries(map), (std::vector<Entry>{{2601, u"Kept", 3}})) << what;
    }
}

// --- states

TEST_F(ServiceCommandsTest, StatesFollowViewsMapAndActiveDiagram) {
    Start();
    layout->toolbars[u"View"] =
        u"<T><Command StaticID=\"2514:Global\" DynamicID=\"View.Global\" Enabled=\"1\"/>"
        u"<Command StaticID=\"2515:Previous\" DynamicID=\"View.Previous\" Enabled=\"0\"/></T>";
    // Only the "View" toolbar is described. 2514 is entered as enabled and 2515 as disabled;
    // nothing is entered for 2516.
    ASSERT_EQ(service.RebuildCommands(), kOk);
    // Going by the case comments, view 2100 (value 2) counts as shown, 2102 (value 1) as hidden,
    // and 2101, which is absent, as having no window. The routing test ties 30008, 30009 and 30010
    // to these three views.
    host.views = {{2100, 2}, {2102, 1}};
    const NodeRef model = AddModel(u"c:\\m.oom", {});

    struct Case {
        std::u16string_view menu;
        std::int32_t command;
        bool diagram;
        std::uint8_t state;
    };
    // Reading the table: mapped and enabled 2514 is enabled in the main menu with or without a
    // diagram, but in the context menu only while a diagram is active. Mapped but disabled 2515
    // stays disabled everywhere. 2514 + 65536 is not cut down to 2514.
    const Case cases[] = {
        {kMainMenu, 30008, false, kStateChecked}, // shown
        {kMainMenu, 30009, false, kStateEnabled}, // hidden
        {kMainMenu, 30010, false, kStateEnabled}, // no window
        {kContextMenu, 30011, false, kStateEnabled},
        {kMainMenu, 30012, false, kStateEnabled},
        {kMainMenu, 2514, false, kStateEnabled},
        {u"4D7E0101-AE48-48AC-AEDF-B84887CE5CE8", 2514, false, kStateEnabled},
        {kContextMenu, 2514, false, kStateDisabled},
        {kContextMenu, 2514, true, kStateEnabled},
        {kMainMenu, 2515, false, kStateDisabled},
        {kContextMenu, 2515, true, kStateDisabled},
        {kMainMenu, 2516, true, kStateDisabled}, // never seen
        {kMainMenu, 30003, true, kStateDisabled},
        {kMainMenu, 2514 + 65536, true, kStateDisabled},
    };
    for (const Case& c : cases) {
        // The active diagram is set for every case, so no case inherits the previous one's
        // diagram.
        tool.SetActiveDiagram(c.diagram ? model->diagram : nullptr);
        // 99 matches no state, so a call that left `state` unwritten would fail the check.
        std::uint8_t state = 99;
        EXPECT_EQ(service.QueryCommandState(c.menu, c.command, state), kOk) << c.command;
        EXPECT_EQ(state, c.state) << Narrow(c.menu) << " " << c.command << " " << c.diagram;
    }
    EXPECT_TRUE(host.messages.empty());
}

// RebuildCommands connects first and reads the toolbar "View" and the menus "&Repository" and
// "&File"; a failing read leaves the map as it was.
TEST_F(ServiceCommandsTest, RebuildReadsTheToolsMenusAndKeepsTheMapOnFailure) {
    // With no main window at the start, Initialize cannot connect. The rebuild below is expected
    // to connect first and then read.
    host.mainWindow = 0;
    Start();
    layout->toolbars[u"View"] =
        u"<T><Command StaticID=\"2514:G\" DynamicID=\"V\" Enabled=\"1\"/></T>";
    layout->menus[u"&Repository"] = u"<M><Command StaticID=\"60050:C\" DynamicID=\"R\"/></M>";
    layout->menus[u"&File"] = u"<M><Command StaticID=\"50:N\" DynamicID=\"F\" Checked=\"1\"/></M>";
    layout->menus[u"&Edit"] = u"<M><Command StaticID=\"110:C\" DynamicID=\"E\"/></M>";
    host.mainWindow = 0x1234; // the start could not connect; the rebuild does
    ASSERT_EQ(service.RebuildCommands(), kOk);
    EXPECT_TRUE(host.Called("GetMainWindowObject"));
    EXPECT_TRUE(tool.Plugout()->Field(u"Connected").AsBool());
    // &Edit was described too, yet 110 is absent, so only "View", "&Repository" and "&File" are
    // read. Expected flags: F has Checked → 5, V is enabled → 3, R has neither → 1.
    EXPECT_EQ(Entries(service.Commands()),
              (std::vector<Entry>{{50, u"F", 5}, {2514, u"V", 3}, {60050, u"R", 1}}));

    layout->toolbars[u"View"] = u"<T><Command StaticID=\"2514:G\" DynamicID=\"X\"/></T>";
    // The toolbar now describes 2514 without Enabled, but the menu read fails. The rebuild answers
    // kFail, shows the adapter's text, and 2514 keeps flags 3, so none of the new toolbar text
    // reached the map.
    layout->failing[u"enumeratemenus"] = u"The menus are being rebuilt";
    EXPECT_EQ(service.RebuildCommands(), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"The menus are being rebuilt"});
    EXPECT_EQ(service.Commands().at(2514).flags, 3);

    layout->failing.clear();
    // A &File description that declares an entity does not parse. The rebuild still answers kOk:
    // the map keeps its three entries, while the toolbar's 2514 drops to flags 1. An unparsable
    // description is skipped, not treated as a failure.
    layout->menus[u"&File"] = u"<!DOCTYPE M [<!ENTITY e \"E\">]><M>&e;</M>";
    EXPECT_EQ(service.RebuildCommands(), kOk);
    EXPECT_EQ(service.Commands().size(), 3u);
    EXPECT_EQ(service.Commands().at(2514).flags, 1);
}

TEST_F(ServiceCommandsTest, RebuildWithoutLayoutAdapterFails) {
    Start(false);
    // With no layout adapter reachable, the rebuild fails and leaves the map empty.
    EXPECT_EQ(service.RebuildCommands(), kFail);
    EXPECT_TRUE(service.Commands().empty());
}

// Before a start, and with a tool too old to work with, the service does nothing.
TEST_F(ServiceCommandsTest, AnInactiveServiceAnswersUnexpected) {
    draftora::Fixture old;
    old.version = u"10.0.0.1048";
    // The fixture gives the tool a version the service refuses, so Initialize fails on the second
    // pass.
    tool.ApplyFixture(old);
    // The first pass checks the service before any Initialize; the second, after a failed
    // Initialize. Each of the three entry points must answer kUnexpected both times.
    for (const bool started : {false, true}) {
        if (started) {
            host.plugout = tool.Plugout();
            EXPECT_NE(service.Initialize(), kOk);
        }
        std::uint8_t state = 0;
        EXPECT_EQ(service.InvokeCommand(30008, u""), kUnexpected);
        EXPECT_EQ(service.QueryCommandState(kMainMenu, 30008, state), kUnexpected);
        EXPECT_EQ(service.RebuildCommands(), kUnexpected);
    }
    // An inactive service never reaches the host's view toggling.
    EXPECT_FALSE(host.Called("ToggleView"));
}

// --- routing

TEST_F(ServiceCommandsTest, RoutesViewsToolCommandsAndLaterOperations) {
    Start();
    // &File maps 30000 to "File.Workspace" and 57 to "File.Print". The table shows that 30011 runs
    // the tool command entered under 30000.
    layout->menus[u"&File"] = u"<M><Command StaticID=\"30000:Ws\" DynamicID=\"File.Workspace\"/>"
                              u"<Command StaticID=\"57:Print\" DynamicID=\"File.Print\"/></M>";
    ASSERT_EQ(service.RebuildCommands(), kOk);

    struct Case {
        std::int32_t command;
        std::u16string location;
        Status result;
        const char* hostCall; // expected in the host's calls, or null
        const char16_t* toolCommand;
    };
    // A command number not in the map (58), one beyond 16 bits (57 + 65536) and a negative one all
    // fail without running any tool command.
    const Case cases[] = {
        {30008, u"", kOk, "ToggleView 2100", nullptr},
        {30009, u"", kOk, "ToggleView 2102", nullptr},
        {30010, u"", kOk, "ToggleView 2101", nullptr},
        {30011, u"", kOk, nullptr, u"File.Workspace"},
        {57, u"", kOk, nullptr, u"File.Print"},
        {58, u"", kFail, nullptr, nullptr},
        {57 + 65536, u"", kFail, nullptr, nullptr},
        {-1, u"", kFail, nullptr, nullptr},
        // The reverse dialog, cancelled in memory.
        {30003, u"kft:///c|/t.kft", kOk, "OpenTarget", nullptr},
        {30013, u"", kOk, nullptr, nullptr}, // the check's dialog, cancelled in memory
        // A target that does not open ends test code generation silently.
        {30014, u"kfl://?path=l.kfl&target=t.kft", kFail, "OpenTarget \"t.kft\"", nullptr},
    };
    for (const Case& c : cases) {
        // Both records are cleared for each case, so every expectation concerns that case's
        // command only.
        host.calls.clear();
        layout->ran.clear();
        EXPECT_EQ(service.InvokeCommand(c.command, c.location), c.result) << c.command;
        if (c.hostCall) {
            EXPECT_TRUE(host.Called(c.hostCall)) << c.command;
        }
        EXPECT_EQ(layout->ran, c.toolCommand ? std::vector<std::u16string>{c.toolCommand}
                                             : std::vector<std::u16string>{})
            << c.command;
    }
    // No case in the table, failures included, shows a message. 30014 fails silently when its
    // target does not open.
    EXPECT_TRUE(host.messages.empty());
}

// 30004 opens the model linked to the target, 30006 the package linked to the library; the
// link is the target's "oompath", read through the workspace; without it the user is told.
TEST_F(ServiceCommandsTest, OpensTheDiagramLinkedToATargetOrLibrary) {
    Start();
    const NodeRef model =
        AddModel(u"C:\\Models\\Sales.oom", {{u"Orders", u"c:\\app\\orders.kfl"}, {u"Stock", u""}});
    host.targets[u"c:\\app\\app.kft"] = {{u"oompath", u"c:\\models\\sales.OOM"}};
    host.targets[u"c:\\app\\bare.kft"] = {};

    EXPECT_EQ(service.InvokeCommand(30004, u"kft:///c|/app/app.kft"), kOk);
    EXPECT_EQ(tool.ActiveDiagram(), model->diagram);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"GetWorkspace", "OpenTarget \"c:\\app\\app.kft\"",
                                        "GetAttribute \"oompath\" \"c:\\app\\app.kft\""}));

    // The library path arrives percent-encoded: "C%3A%5CAPP%5COrders.kfl" decodes to
    // "C:\\APP\\Orders.kfl", which matches the package library "c:\\app\\orders.kfl" ignoring
    // case, so the Orders diagram becomes active.
    EXPECT_EQ(service.InvokeCommand(30006, u"kfl://?path=C%3A%5CAPP%5COrders.kfl&target="
                                           u"c:%5Capp%5Capp.kft"),
              kOk);
    EXPECT_EQ(tool.ActiveDiagram(), model->packages[0]->diagram);

    // No link; a target that does not open; no workspace: each shows 40405 and answers what
    // the lookup gave.
    host.messages.clear();
    // The bare target has no "oompath". The user is told, yet the command answers kOk, while the
    // two lookups that fail outright below answer kFail.
    EXPECT_EQ(service.InvokeCommand(30006, u"kfl://?path=l.kfl&target=c:%5Capp%5Cbare.kft"), kOk);
    EXPECT_EQ(service.InvokeCommand(30004, u"kft:///c|/app/missing.kft"), kFail);
    host.workspace = false;
    EXPECT_EQ(service.InvokeCommand(30004, u"kft:///c|/app/app.kft"), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>(3, std::u16string(kNotLinked)));

    // A linked model that is not open and whose library is not in it.
    host.workspace = true;
    host.messages.clear();
    host.targets[u"c:\\app\\other.kft"] = {{u"oompath", u"c:\\models\\gone.oom"}};
    // Both cases show kModelNotFound and still answer kOk. The second reaches an open model
    // through app.kft, but no package there has x.kfl as its library.
    EXPECT_EQ(service.InvokeCommand(30004, u"kft:///c|/app/other.kft"), kOk);
    EXPECT_EQ(service.InvokeCommand(30006, u"kfl://?path=x.kfl&target=c:%5Capp%5Capp.kft"), kOk);
    EXPECT_EQ(host.messages, std::vector<std::u16string>(2, std::u16string(kModelNotFound)));
}

TEST_F(ServiceCommandsTest, OpenDiagramOpensALinkedModelFileFirst) {
    Start();
    const auto file = std::filesystem::temp_directory_path() / "linked.oom";
    const std::u16string name = file.u16string();
    const NodeRef model = AddModel(name, {{u"Orders", u"orders.kfl"}});
    // Saving and closing leaves the model only on disk, so OpenDiagram has to open the file before
    // it can find the package.
    tool.SaveModel(model, name);
    tool.CloseModel(model);
    ASSERT_TRUE(tool.Application()->models.empty());

    ObjectRef diagram;
    // "ORDERS.KFL" matches the package library "orders.kfl" ignoring case. The diagram is returned
    // through the out pointer and also made active.
    EXPECT_EQ(service.OpenDiagram(name, u"ORDERS.KFL", &diagram), kOk);
    ASSERT_EQ(tool.Application()->models.size(), 1u);
    EXPECT_EQ(diagram, tool.Application()->models[0]->packages[0]->diagram);
    EXPECT_EQ(tool.ActiveDiagram(), diagram);

    // A model without packages has no diagram to open.
    AddModel(u"c:\\empty.oom", {});
    // A null out pointer is accepted. A model without packages gives kModelNotFound while the call
    // still answers kOk.
    EXPECT_EQ(service.OpenDiagram(u"c:\\empty.oom", u"", nullptr), kOk);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(kModelNotFound)});
}

TEST_F(ServiceCommandsTest, CheckModelShowsHiddenResultPanes) {
    Start();
    // 2102 counts as hidden and 2101 has no entry. The expected calls show that only the hidden
    // pane is toggled: the model check looks up 2102, shows it, then looks up 2101 and leaves it
    // alone.
    host.views = {{2102, 1}, {2100, 1}};
    EXPECT_EQ(service.CheckModel(), kOk);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"GetViewWindow 2102", "ToggleView 2102",
                                                    "GetViewWindow 2101"}));
    host.calls.clear();
    // Going by this expectation, the first toggle left 2102 shown in the recording host, so a
    // second check toggles nothing.
    EXPECT_EQ(service.CheckModel(), kOk);
    EXPECT_FALSE(host.Called("ToggleView"));
}

// --- plug-in links

TEST_F(ServiceCommandsTest, PluginLinksOpenPackagesAndSelectSymbolsInOpenModels) {
    Start();
    const NodeRef model = AddModel(u"C:\\Models\\Sales.oom", {{u"Orders", u""}, {u"Stock", u""}});
    const NodeRef order = AddSymbol(model->packages[1], u"Article");
    const NodeRef top = AddSymbol(model, u"Application");
    // Builds a plug-in link in which cmdid repeats the command number. The oompath
    // "c:%5Cmodels%5CSALES.oom" decodes to a path that matches the open model only when case is
    // ignored.
    auto link = [](std::int32_t command, std::u16string_view package, std::u16string_view symbol) {
        return u"kfp://?action=plugin&srvcid={45ACFB1E-174F-4FB7-8BF4-C585BEBA5B33}&cmdid=" +
               Utf16(std::to_string(command)) + u"&oompath=c:%5Cmodels%5CSALES.oom&package=" +
               std::u16string(package) + u"&symbol=" + std::u16string(symbol);
    };

    // Package names also match ignoring case: "STOCK" opens packages[1]'s diagram, and an empty
    // package opens the model's top-level diagram.
    EXPECT_EQ(service.InvokeCommand(30004, link(30004, u"STOCK", u"")), kOk);
    EXPECT_EQ(tool.ActiveDiagram(), model->packages[1]->diagram);
    EXPECT_EQ(service.InvokeCommand(30006, link(30006, u"", u"")), kOk);
    EXPECT_EQ(tool.ActiveDiagram(), model->diagram);

    // `order` is the Article class in the Stock package. 30007 selects the named class in that
    // package, and with no package it looks at the top level and activates the model's own
    // diagram.
    EXPECT_EQ(service.InvokeCommand(30007, link(30007, u"stock", u"ARTICLE")), kOk);
    EXPECT_EQ(Selected(), order);
    EXPECT_EQ(service.InvokeCommand(30007, link(30007, u"", u"application")), kOk);
    EXPECT_EQ(Selected(), top);
    EXPECT_EQ(tool.ActiveDiagram(), model->diagram);

    // Nothing matches: nothing happens, and no message.
    tool.SetActiveDiagram(nullptr);
    // Orders holds no Article, so the selection keeps the class chosen before and no message
    // appears.
    EXPECT_EQ(service.InvokeCommand(30007, link(30007, u"Orders", u"Article")), kOk);
    EXPECT_EQ(Selected(), top);
    EXPECT_EQ(service.InvokeCommand(30004, link(30004, u"Missing", u"")), kOk);
    EXPECT_EQ(tool.ActiveDiagram(), model->packages[0]->diagram); // still the one just opened
    tool.SetActiveDiagram(nullptr);
    // Renaming the open model's file makes the link's oompath match no open model. Both links then
    // do nothing, because links neither consult the workspace nor open files.
    model->fileName = u"c:\\models\\other.oom"; // the linked model is not open
    EXPECT_EQ(service.InvokeCommand(30004, link(30004, u"Stock", u"")), kOk);
    EXPECT_EQ(service.InvokeCommand(30007, link(30007, u"Stock", u"Article")), kOk);
    EXPECT_EQ(tool.ActiveDiagram(), nullptr);

    // Links never ask the workspace, and never open a model file.
    EXPECT_FALSE(host.Called("GetWorkspace"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tool.Application()->models.size(), 1u);
}

// --- failures

// A failing member of the tool ends the operation; the user sees the tool's text, or
// "Unexpected Error" when it gave none.
TEST_F(ServiceCommandsTest, AToolFailureShowsItsText) {
    Start();
    AddModel(u"c:\\m.oom", {{u"P", u""}});
    host.targets[u"t.kft"] = {{u"oompath", u"c:\\m.oom"}};
    layout->menus[u"&File"] =
        u"<M><Command StaticID=\"57:P\" DynamicID=\"Print\" Enabled=\"1\"/></M>";
    ASSERT_EQ(service.RebuildCommands(), kOk);

    // A failing Models member ends both forms of 30004, the plug-in link and the target location,
    // and each shows the tool's text.
    Fail("Application", u"Models", u"The model list is locked");
    EXPECT_EQ(service.InvokeCommand(30004, u"kfp://?action=plugin&oompath=c:%5Cm.oom"), kFail);
    EXPECT_EQ(service.InvokeCommand(30004, u"kft://?path=t.kft"), kFail);
    // An empty failure text makes the service show "Unexpected Error". The context-menu query,
    // which depends on the active diagram, fails and reports the command as disabled.
    Fail("*", u"ActiveDiagram", u"");
    std::uint8_t state = 0;
    EXPECT_EQ(service.QueryCommandState(kContextMenu, 57, state), kFail);
    EXPECT_EQ(state, kStateDisabled);
    // The failure comes from the layout adapter's DoCommand. Its text reaches the user, and 57
    // answers kFail.
    layout->failing[u"docommand"] = u"Printer offline";
    EXPECT_EQ(service.InvokeCommand(57, u""), kFail);
    EXPECT_EQ(host.messages,
              (std::vector<std::u16string>{u"The model list is locked", u"The model list is locked",
                                           u"Unexpected Error", u"Printer offline"}));
}

// Locations that are too long, cut short or not text at all still route.
TEST_F(ServiceCommandsTest, MalformedLocationsRouteWithWhatTheyGive) {
    Start();
    // A path of 100 Ki 'x' characters. The binary text is 512 generated code units behind a "kfp:"
    // prefix.
    const std::u16string huge = u"kfl://?path=" + std::u16string(100 * 1024, u'x') + u"&target=t";
    std::u16string binary = u"kfp:";
    for (int i = 0; i < 512; ++i)
        binary += char16_t((i * 40503) & 0xFFFF);
    // "t.kft%" exists as a target with no attributes, so the second location opens it: the
    // trailing '%' is kept literally rather than decoded.
    host.targets[u"t.kft%"] = {};
    for (const std::u16string& location :
         {huge, std::u16string(u"kfl://?path=a&target=t.kft%"), std::u16string(u"%"), binary}) {
        host.messages.clear();
        // The results of these three commands are ignored. Each must show kNotLinked exactly once,
        // so every location gives three messages.
        for (const std::int32_t command : {30004, 30006, 30007})
            service.InvokeCommand(command, location);
        EXPECT_EQ(host.messages, std::vector<std::u16string>(3, std::u16string(kNotLinked)));
        // 30003 still succeeds for every malformed location, because its dialog ends as cancelled
        // with the default runner.
        EXPECT_EQ(service.InvokeCommand(30003, location), kOk);
    }
    EXPECT_TRUE(host.Called("OpenTarget \"t.kft%\""));
}

// --- from a script object to its class, and synchronisation

constexpr std::u16string_view kClassNotFound =
    u"The corresponding class of the selected object is not found.";

// 30007 on a script object: the class in the package of the object's library, in any package
// linked to it (ignoring case), by the code the entry name stands for.
TEST_F(ServiceCommandsTest, FindInDiagramCentresTheObjectsClassOrSaysItIsNotFound) {
    Start();
    host.targets[u"/ws/app.kft"][u"oompath"] = u"/ws/app.oom";
    // Both packages link the same library, in different cases. w_other sits in the first package
    // and w_order, whose Code is "W_Order", in the second.
    NodeRef model =
        AddModel(u"/ws/app.oom", {{u"Orders", u"/ws/orders.kfl"}, {u"More", u"/WS/ORDERS.KFL"}});
    model->SetField(u"Name", Value(u"App"));
    for (const auto& p : model->packages)
        p->diagram->SetField(u"Name", Value(u"ClassDiagram_1"));
    AddSymbol(model->packages[0], u"w_other")->SetField(u"Code", Value(u"w_other"));
    NodeRef cls = AddSymbol(model->packages[1], u"w_order");
    cls->SetField(u"Code", Value(u"W_Order"));
    // Registers window 0x77 (119 in decimal) for the More package's diagram. Window names take the
    // form "<model file>|<model name>::<package>, <diagram name>".
    host.viewWindows[u"/ws/app.oom|App::More, ClassDiagram_1"] = 0x77;

    const std::u16string at = u"kfo://?path=/ws/orders.kfl&target=/ws/app.kft&object=";
    // The entry "w_order.srw" stands for the code "w_order", which matches "W_Order" ignoring
    // case. The host is asked for Orders' window, yet the window activated is 119, the one
    // registered for More, and the class is selected.
    EXPECT_EQ(service.InvokeCommand(30007, at + u"w_order.srw"), kOk);
    EXPECT_EQ(Selected(), cls);
    EXPECT_TRUE(host.Called("FindViewWindow \"/ws/app.oom\" \"App::Orders, ClassDiagram_1\""));
    EXPECT_TRUE(host.Called("ActivateViewWindow 119"));
    EXPECT_TRUE(host.messages.empty());

    // An entry whose class exists in no linked package shows kClassNotFound, and the command still
    // answers kOk.
    EXPECT_EQ(service.InvokeCommand(30007, at + u"w_none.srw"), kOk);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(kClassNotFound)});
}

TEST_F(ServiceCommandsTest, FindInDiagramOpensAModelNotOpenYet) {
    Start();
    const auto dir = std::filesystem::temp_directory_path() / "kf_findindiagram_test";
    std::filesystem::create_directories(dir);
    const auto file = (dir / "app.oom").u16string();
    // Writes a model file in the in-memory tool's text format, with one package linked to
    // /ws/orders.kfl that holds class w_order.
    std::ofstream(dir / "app.oom")
        << "draftora-model 1\nmodel Name=\"App\" Code=\"APP\"\n  language Name=\"Kestrelforge\"\n"
           "  package id=1 Name=\"orders\" Code=\"orders\"\n"
           "    ext name=\"LibraryPath\" value=\"/ws/orders.kfl\"\n"
           "    diagram Name=\"ClassDiagram_1\"\n      symbol ref=2\n"
           "    class id=2 Name=\"w_order\" Code=\"w_order\" Stereotype=\"window\"\n";
    // The model file is not open until FindInDiagram opens it. "W_ORDER.SRW" finds w_order
    // ignoring case and selects it.
    EXPECT_EQ(service.FindInDiagram(file, u"/ws/orders.kfl", u"W_ORDER.SRW"), kOk);
    ASSERT_TRUE(tool.FindModel(file));
    EXPECT_TRUE(Selected());
    EXPECT_TRUE(host.messages.empty());
    std::filesystem::remove_all(dir);
}

// Notify kinds 0 and 1 with AutoSync on: the object's class leaves every model linked to the
// target; kind 0 has the tool read the object again.
TEST_F(ServiceCommandsTest, SynchronisationRemovesAndReadsTheObjectAgain) {
    Start();
    const auto dir = std::filesystem::temp_directory_path() / "kf_synchronisation_test";
    std::filesystem::create_directories(dir);
    const std::u16string library = (dir / "orders.kfl").u16string();
    // A library with two entries. The second has '&' and an apostrophe in its name and an empty
    // source.
    std::ofstream(dir / "orders.kfl")
        << "kf-library 1\n"
           "entry \"w_order.srw\" \"w window\" \"global type w_order from window\\r\\nlong "
           "il_rows\\r\\nend type\\r\\n\"\n"
           "entry \"x_a&b'c.srx\" \"x proxyObject\" \"\"\n";
    host.targets[u"/ws/app.kft"][u"oompath"] = u"/ws/app.oom";
    // operator[] creates /ws/bare.kft with no attributes, so the target exists but links no model.
    host.targets[u"/ws/bare.kft"];

    struct Case {
        const char* name;
        std::int32_t autoSync;
        const char16_t* target;
        std::int32_t kind;
        const char16_t* entry;
        const char16_t* type;
        const char* classes; // the package's class codes afterwards
    };
    // A type of "sr" or "srwx" changes nothing; only the entry's own type "srw" acts. Kind 0
    // removes w_order with its inner class and reads it back at the end ("w_keep w_order"); kind 1
    // only removes it ("w_keep").
    const Case cases[] = {
        {"AutoSyncOff", 0, u"/ws/app.kft", 0, u"w_order.srw", u"srw", "w_order w_inner w_keep"},
        {"NoModelLinked", 1, u"/ws/bare.kft", 0, u"w_order.srw", u"srw", "w_order w_inner w_keep"},
        {"ShortType", 1, u"/ws/app.kft", 0, u"w_order.srw", u"sr", "w_order w_inner w_keep"},
        {"LongType", 1, u"/ws/app.kft", 0, u"w_order.srw", u"srwx", "w_order w_inner w_keep"},
        {"Saved", 1, u"/ws/app.kft", 0, u"w_order.srw", u"srw", "w_keep w_order"},
        {"Removed", 1, u"/ws/app.kft", 1, u"w_order.srw", u"srw", "w_keep"},
        // A proxy object's kind is empty in the description: the tool takes the entry's.
        {"Proxy", 1, u"/ws/app.kft", 0, u"x_a%26b'c.srx", u"srx", "w_order w_inner w_keep x_a&b'c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds a fresh model, so the class list checked at the end reflects only that
        // case's notification.
        if (NodeRef open = tool.FindModel(u"/ws/app.oom"))
            tool.CloseModel(open);
        // Linked to the target in another case; w_order's inner class w_inner goes with it.
        NodeRef model = AddModel(u"/ws/app.oom", {{u"orders", library}});
        // The TargetPath is stored in upper case while the locations use lower case, so the link
        // between model and target has to be found ignoring case.
        model->SetExt(u"TargetPath", u"/WS/APP.KFT");
        NodeRef package = model->packages[0];
        for (const char16_t* code : {u"w_order", u"w_inner", u"w_keep"})
            AddSymbol(package, code)->SetField(u"Code", Value(code));
        // The inner link named w_inner on classes[0], which is w_order, is what makes w_inner
        // leave together with w_order.
        NodeRef link = NewNode(tool, Kind::InnerLink);
        link->SetField(u"Name", Value(u"w_inner"));
        package->classes[0]->innerLinks.push_back(link);
        host.dwords[u"AutoSync"] = c.autoSync;
        host.messages.clear();

        // In the Proxy case the entry arrives percent-encoded: "x_a%26b'c.srx" decodes to
        // "x_a&b'c.srx", whose class code becomes "x_a&b'c".
        const std::u16string location = u"kfl://?path=" + library + u"&target=" + c.target +
                                        u"&entry=" + c.entry + u"&type=" + c.type;
        EXPECT_EQ(service.Notify(c.kind, location), kOk);
        std::string classes;
        // Joins the class codes with single spaces in package order, so both the membership and
        // the position of a re-read class are checked.
        for (const auto& cls : package->classes)
            classes += (classes.empty() ? "" : " ") + Narrow(cls->Field(u"Code").AsString());
        EXPECT_EQ(classes, c.classes);
        EXPECT_TRUE(host.messages.empty());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kf::model

namespace kf::model {
namespace {

// A runner that plays a dialog as a user would, and records what it was given.
class ScriptedDialogs final : public ui::DialogRunner {
public:
    // Each property dialog records its resource, its title as built from the argument "T", and its
    // owner. Without `play` it ends as Cancel.
    std::function<ui::DialogEnd(ui::PropertyDialog&)> play;
    std::vector<std::int32_t> resources;
    std::vector<std::u16string> titles;
    std::vector<std::uint64_t> owners;
    ui::DialogEnd RunPropertyDialog(ui::PropertyDialog& dialog, std::uint64_t owner) override {
        resources.push_back(dialog.Resource());
        titles.push_back(dialog.Title(u"T"));
        owners.push_back(owner);
        return play ? play(dialog) : ui::DialogEnd::Cancel;
    }
    // The reverse dialog's player; without one the dialog ends as Cancel.
    std::function<ui::DialogEnd(ui::ReverseDialog&)> reverse;
    ui::DialogEnd RunReverseDialog(ui::ReverseDialog& dialog, std::uint64_t) override {
        return reverse ? reverse(dialog) : ui::DialogEnd::Cancel;
    }
    // The New Model and Rename dialogs: how often one was shown.
    std::function<ui::DialogEnd(ui::NewModelDialog&)> newModel;
    std::function<ui::DialogEnd(ui::RenameDialog&)> rename;
    // Counts the New Model and Rename dialogs together, so the editing tests can check that no
    // dialog was shown at all.
    int shown = 0;
    ui::DialogEnd RunNewModelDialog(ui::NewModelDialog& dialog, std::uint64_t) override {
        ++shown;
        return newModel ? newModel(dialog) : ui::DialogEnd::Cancel;
    }
    ui::DialogEnd RunRenameDialog(ui::RenameDialog& dialog, std::uint64_t) override {
        ++shown;
        return rename ? rename(dialog) : ui::DialogEnd::Cancel;
    }
};

ui::DialogEnd ChooseTrueOnFirstRow(ui::PropertyDialog& dialog) {
    // Selects the first row and picks the list's second choice; OK succeeds only if the dialog
    // accepts. The options test expects this to store AutoSync as 1.
    dialog.List().Select(0);
    dialog.List().Choose(1);
    return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
}

// Without windows (the in-memory module) a dialog ends as if cancelled: the command succeeds
// and nothing is written.
TEST_F(ServiceCommandsTest, DialogsWithoutWindowsEndAsCancelled) {
    Start();
    host.targets[u"c:\\app\\app.kft"] = {{u"oompath", u"m.oom"}};
    // Both the options command and the attributes command succeed with the default runner, whose
    // dialogs end cancelled.
    EXPECT_EQ(service.InvokeCommand(30012, u""), kOk);
    EXPECT_EQ(service.InvokeCommand(30005, u"kft:///c|/app/app.kft"), kOk);
    // No host call whose name starts with Write or SetAttribute was made, so a cancelled dialog
    // stores nothing.
    for (const std::string& call : host.calls) {
        EXPECT_FALSE(call.starts_with("Write") || call.starts_with("SetAttribute")) << call;
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ServiceCommandsTest, PluginOptionsOpensOverTheMainWindowAndWritesOnOk) {
    Start();
    ScriptedDialogs dialogs;
    dialogs.play = ChooseTrueOnFirstRow;
    service.SetDialogRunner(dialogs);
    EXPECT_EQ(service.InvokeCommand(30012, u""), kOk);
    // Resource 10304 is the options dialog. Its owner is the host's main window 0x1234, and
    // accepting it writes AutoSync = 1.
    EXPECT_EQ(dialogs.resources, std::vector<std::int32_t>{10304});
    EXPECT_EQ(dialogs.titles, std::vector<std::u16string>{u"T"});
    EXPECT_EQ(dialogs.owners, std::vector<std::uint64_t>{0x1234});
    EXPECT_EQ(host.dwords[u"AutoSync"], 1);

    // Without a settings key the dialog opens with no rows; without a main window it has no
    // owner.
    host.settingsKey = false;
    host.mainWindow = 0;
    host.dwords.clear();
    dialogs.play = [](ui::PropertyDialog& dialog) {
        EXPECT_TRUE(dialog.List().Rows().empty());
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    };
    EXPECT_EQ(service.InvokeCommand(30012, u""), kOk);
    EXPECT_EQ(dialogs.owners.back(), 0u);
    EXPECT_TRUE(host.dwords.empty());
}

TEST_F(ServiceCommandsTest, PluginAttributesOpensForTheTargetOrSaysWhyNot) {
    Start();
    ScriptedDialogs dialogs;
    service.SetDialogRunner(dialogs);
    host.targets[u"c:\\app\\sales.v2.kft"] = {{u"oompath", u"c:\\m\\old.oom"}};
    dialogs.play = [](ui::PropertyDialog& dialog) {
        // The only row holds the target's current "oompath", so the dialog opens with the stored
        // link.
        EXPECT_EQ(dialog.List().Rows().at(0).value, u"c:\\m\\old.oom");
        dialog.List().Select(0);
        dialog.List().Type(u"c:\\m\\new.OOM");
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    };
    // The title shows the target's name cut at its first dot: "sales.v2.kft" gives "sales". The
    // typed path is stored with its case unchanged.
    EXPECT_EQ(service.InvokeCommand(30005, u"kft:///c|/app/sales.v2.kft"), kOk);
    EXPECT_EQ(dialogs.resources, std::vector<std::int32_t>{10305});
    EXPECT_EQ(dialogs.titles, std::vector<std::u16string>{u"T of Target sales"});
    EXPECT_EQ(host.targets[u"c:\\app\\sales.v2.kft"][u"oompath"], u"c:\\m\\new.OOM");
    EXPECT_TRUE(host.messages.empty());

    // A target that does not open: 40602 and no dialog. No workspace: its failure, silently.
    EXPECT_EQ(service.InvokeCommand(30005, u"kft:///c|/app/missing.kft"), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"Unexpected Error"});
    host.workspace = false;
    host.messages.clear();
    // Without a workspace the command answers a failure yet shows no message.
    EXPECT_NE(service.InvokeCommand(30005, u"kft:///c|/app/sales.v2.kft"), kOk);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(dialogs.resources.size(), 1u);
}

// 30003: the reverse dialog's choices reach the run; "..." runs the target's Plug-in
// Attributes; a tool failure shows its text and leaves the replaced model file in place; a
// read-only model file is refused with 40404.
TEST_F(ServiceCommandsTest, ReverseEngineerRunsTheDialogsChoices) {
    Start();
    const auto dir = std::filesystem::temp_directory_path() / "kf_reverse_service_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::u16string target = (dir / "app.kft").u16string();
    const std::u16string library = (dir / "app.kfl").u16string();
    const std::u16string first = (dir / "first.oom").u16string();
    std::ofstream(dir / "app.kfl") << "kf-library 1\nentry \"w_a&b.srw\" \"w window\" \"\"\n";
    host.targets[target][u"oompath"] = first;
    // The host lists the library for the target with one entry, w_a&b.srw, the same entry the
    // library file holds.
    host.libraries[target] = {{library, {{u"w_a&b.srw", u"w window"}}}};
    ScriptedDialogs dialogs;
    service.SetDialogRunner(dialogs);
    const std::u16string at = u"kft://?path=" + target;

    // "..." links another model file; OK reverses into it as a new model.
    const std::u16string second = (dir / "second.oom").u16string();
    // This property dialog is the target's Plug-in Attributes. Browse in the reverse dialog runs
    // it, and the path typed here becomes the new model file.
    dialogs.play = [&](ui::PropertyDialog& dialog) {
        dialog.List().Select(0);
        dialog.List().Type(second);
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    };
    dialogs.reverse = [&](ui::ReverseDialog& dialog) {
        // The reverse dialog opens on the model file the target already links, which the
        // attributes dialog then replaces.
        EXPECT_EQ(dialog.ModelFile(), first);
        dialog.Browse();
        EXPECT_EQ(dialog.ModelFile(), second);
        dialog.Ok();
        return ui::DialogEnd::Ok;
    };
    EXPECT_EQ(service.InvokeCommand(30003, at), kOk);
    EXPECT_TRUE(std::filesystem::exists(dir / "second.oom"));
    ASSERT_TRUE(tool.FindModel(second));
    // The class code is the entry name without its extension, with '&' kept as is.
    EXPECT_EQ(tool.FindModel(second)->packages.at(0)->classes.at(0)->Field(u"Code").AsString(),
              u"w_a&b");
    EXPECT_TRUE(host.messages.empty());

    // Replacing it while the tool cannot save: the error's text, the old file kept.
    const std::string saved = kf::support::ReadWholeFile(dir / "second.oom").value_or("");
    dialogs.reverse = [](ui::ReverseDialog& dialog) {
        // Mode 1 replaces the existing model instead of making a new one.
        dialog.SelectMode(1); // Replace existing Object Oriented Model
        dialog.Ok();
        return ui::DialogEnd::Ok;
    };
    Fail("Model", u"Save", u"The disk is full");
    EXPECT_EQ(service.InvokeCommand(30003, at), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"The disk is full"});
    EXPECT_EQ(kf::support::ReadWholeFile(dir / "second.oom").value_or(""), saved);
    // After the failed save no ".kf-replaced" copy remains beside the model file.
    EXPECT_FALSE(std::filesystem::exists(dir / "second.oom.kf-replaced"));

    // A read-only model file.
    tool.ApplyFixture({});
    host.messages.clear();
    // Only the owner may read the file, so the open for writing fails with the message below. The
    // permissions are restored before the directory is removed.
    std::filesystem::permissions(dir / "second.oom", std::filesystem::perms::owner_read);
    EXPECT_EQ(service.InvokeCommand(30003, at), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"Kestrelforge cannot open the file " +
                                                         second + u" in read-write mode."});
    std::filesystem::permissions(dir / "second.oom", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

// --- the tool's request to open one of its views

// A report of the tool: no base object members, only its model, place and name.
class Report final : public AutoObject {
public:
    // Answers only Model, ObjectLocation and Name, which lets the tests check that a report is
    // named from these three members alone.
    Report(ObjectRef model, std::u16string place)
        : model_(std::move(model)), place_(std::move(place)) {}
    InvokeResult Invoke(std::u16string_view member, InvokeKind, std::span<const Value>) override {
        if (automation::EqualsNoCase(member, u"Model"))
            return InvokeResult::Ok(Value(model_));
        if (automation::EqualsNoCase(member, u"ObjectLocation"))
            return InvokeResult::Ok(Value(place_));
        if (automation::EqualsNoCase(member, u"Name"))
            return InvokeResult::Ok(Value(u"Summary"));
        return InvokeResult::Unknown();
    }
    bool HasMember(std::u16string_view member) override {
        // A member counts as present when a get with no arguments does not end in UnknownName.
        return Invoke(member, InvokeKind::Get, {}).status != InvokeResult::Status::UnknownName;
    }

private:
    ObjectRef model_;
    std::u16string place_;
};

std::string Decimal(const ObjectRef& object) {
    // The pointer's address in decimal, which is the form the expected "dispatch" parameter of
    // OpenLocation takes.
    return std::to_string(reinterpret_cast<std::uintptr_t>(object.get()));
}

TEST_F(ServiceCommandsTest, ViewOpenNamesTheViewInAnOpenLocation) {
    Start();
    // The '+' in the file name is sent as "%2B", while backslashes and the colon go through
    // unchanged, as the expected locations show.
    const NodeRef model = AddModel(u"C:\\Models\\Sales+1.oom", {{u"Orders", u""}});
    model->SetField(u"Name", Value(u"Sales"));
    model->diagram->SetField(u"Name", Value(u"Main"));
    const NodeRef orders = model->packages[0];
    orders->diagram->SetField(u"Name", Value(u"Order Flow"));
    MemoryCallbacks memory;
    // The callbacks are attached to the service, so the shell object's OnViewOpen reaches
    // service.OnViewOpen.
    memory.Attach(&service);
    ObjectRef shell;
    ASSERT_EQ(memory.Create(Callback::ShellCallBack, shell), kOk);
    // Clears the host's calls, then invokes OnViewOpen on the shell with the view as the only
    // argument and returns the invoke status.
    const auto open = [&](const ObjectRef& view) {
        host.calls.clear();
        return shell->Invoke(u"OnViewOpen", InvokeKind::Call, std::vector<Value>{Value(view)})
            .status;
    };
    constexpr auto kOpened = InvokeResult::Status::Ok;

    // At the top level ("<Model>", seven characters) nothing comes between model and name;
    // inside a package its path does. The pointer is the object the host gets back.
    const ObjectRef top = model->diagram;
    EXPECT_EQ(open(top), kOpened);
    EXPECT_EQ(host.calls, std::vector<std::string>{
                              "OpenLocation \"kfp://?action=open&path=C:\\Models\\Sales%2B1.oom"
                              "&entry=Sales, Main&dispatch=" +
                              Decimal(top) + "\""});
    const ObjectRef inner = orders->diagram;
    EXPECT_EQ(open(inner), kOpened);
    EXPECT_EQ(host.calls, std::vector<std::string>{
                              "OpenLocation \"kfp://?action=open&path=C:\\Models\\Sales%2B1.oom"
                              "&entry=Sales::Orders, Order Flow&dispatch=" +
                              Decimal(inner) + "\""});

    // A report needs no language; it is named as a diagram is.
    const ObjectRef report = std::make_shared<Report>(model, u"<Model>::Orders");
    // The place "<Model>::Orders" names the package, so the entry reads "Sales::Orders, Summary",
    // taking the report's Name where a diagram would give its own.
    EXPECT_EQ(open(report), kOpened);
    EXPECT_EQ(host.calls, std::vector<std::string>{
                              "OpenLocation \"kfp://?action=open&path=C:\\Models\\Sales%2B1.oom"
                              "&entry=Sales::Orders, Summary&dispatch=" +
                              Decimal(report) + "\""});

    // All 64 bits of the pointer travel.
    host.calls.clear();
    // 0xFFFFFFFF00000001 is 2^64 − 2^32 + 1 = 18446744069414584321. The upper half appears in the
    // decimal text, so the value is not cut to 32 bits.
    EXPECT_EQ(service.OnViewOpen(top, ViewObjectInterface::BaseObject, 0xFFFFFFFF00000001u), kOk);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_NE(host.calls[0].find("&dispatch=18446744069414584321\""), std::string::npos);
}

TEST_F(ServiceCommandsTest, ViewOpenRefusesWhatItCannotName) {
    Start();
    const NodeRef model = AddModel(u"C:\\Models\\Sales.oom", {});
    const NodeRef cls = AddSymbol(model, u"Customer");
    const NodeRef foreign = tool.CreateModel(u"|Language=Analysis");
    foreign->fileName = u"C:\\Models\\Other.oom";
    const NodeRef unsaved = tool.CreateModel(u"|Language=Kestrelforge");
    const ObjectRef plain = std::make_shared<Nothing>();
    // Only the other language shows a message, and it answers kOk. Every other case fails
    // silently, and no case opens a location.
    const struct {
        const char* what;
        ObjectRef view;
        ViewObjectInterface answers;
        Status status;
        std::vector<std::u16string> messages;
    } cases[] = {
        {"a class is no view", cls, ViewObjectInterface::BaseObject, kFail, {}},
        {"another language",
         foreign->diagram,
         ViewObjectInterface::BaseObject,
         kOk,
         {u"Failed to open class diagram because the object language of the selected Object "
          u"Oriented Model is not Kestrelforge."}},
        {"a model never saved", unsaved->diagram, ViewObjectInterface::BaseObject, kFail, {}},
        {"a report of it",
         std::make_shared<Report>(unsaved, u"<Model>"),
         ViewObjectInterface::Report,
         kFail,
         {}},
        {"neither interface", plain, ViewObjectInterface::None, kFail, {}},
        {"no object", nullptr, ViewObjectInterface::BaseObject, kFail, {}},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        host.messages.clear();
        EXPECT_EQ(service.OnViewOpen(c.view, c.answers, 1), c.status) << c.what;
        EXPECT_EQ(host.messages, c.messages) << c.what;
        EXPECT_FALSE(host.Called("OpenLocation")) << c.what;
    }

    // A failing member ends the request with its text; nothing opens.
    Fail("Model", u"FileName", u"The model is busy");
    host.messages.clear();
    EXPECT_EQ(service.OnViewOpen(model->diagram, ViewObjectInterface::BaseObject, 1), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"The model is busy"});
    EXPECT_FALSE(host.Called("OpenLocation"));

    // The tool may call before the start or after the stop: nothing opens then.
    ASSERT_EQ(service.Terminate(), kOk);
    EXPECT_EQ(service.OnViewOpen(model->diagram, ViewObjectInterface::BaseObject, 1), kUnexpected);
    EXPECT_FALSE(host.Called("OpenLocation"));
}

// --- an editor's document saved

TEST_F(ServiceCommandsTest, AnEditorSavesItsOwnModelWhicheverIsActive) {
    Start();
    const auto dir = std::filesystem::temp_directory_path() / "kf_editorsave_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const NodeRef first = AddModel((dir / "first.oom").u16string(), {});
    first->SetField(u"Name", Value(u"First"));
    const NodeRef second = AddModel((dir / "second.oom").u16string(), {});
    second->SetField(u"Name", Value(u"Second"));
    // The second model is active, which is what the first save below must not fall back to.
    ASSERT_EQ(tool.ActiveModel(), second);
    const auto saved = [&](const char* name) {
        return kf::support::ReadWholeFile(dir / name).value_or("");
    };

    // The IDE saves every document: the inactive editor writes its own model.
    EXPECT_EQ(SaveEditorModel(service, first->diagram, first->fileName), kOk);
    EXPECT_NE(saved("first.oom").find("First"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "second.oom"));
    // Saved under the document's new name, still its own model.
    EXPECT_EQ(SaveEditorModel(service, first->diagram, (dir / "copy.oom").u16string()), kOk);
    EXPECT_NE(saved("copy.oom").find("First"), std::string::npos);

    // Nothing hosted yet: the active model.
    EXPECT_EQ(SaveEditorModel(service, nullptr, (dir / "active.oom").u16string()), kOk);
    EXPECT_NE(saved("active.oom").find("Second"), std::string::npos);

    // A hosted object that names no model writes nothing.
    const ObjectRef plain = std::make_shared<Nothing>();
    // An object without members names no model. The save fails and no file is created.
    EXPECT_EQ(SaveEditorModel(service, plain, (dir / "none.oom").u16string()), kFail);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.oom"));

    // A file that cannot be written: the tool's text, and the failure.
    std::filesystem::permissions(dir / "first.oom", std::filesystem::perms::owner_read);
    host.messages.clear();
    EXPECT_EQ(SaveEditorModel(service, first->diagram, (dir / "first.oom").u16string()), kFail);
    EXPECT_EQ(host.messages.size(), 1u);
    std::filesystem::permissions(dir / "first.oom", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

TEST_F(ServiceCommandsTest, AnEditorWithoutAnActiveModelSavesNothing) {
    Start();
    // No hosted object and no model open: the save fails without a message.
    EXPECT_EQ(SaveEditorModel(service, nullptr, u"/nowhere/x.oom"), kFail);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ServiceCommandsTest, AnEditorKeepsItsViewsLibraryAndLevel) {
    Start();
    const NodeRef model = AddModel(u"C:\\Models\\Sales.oom", {{u"Orders", u"C:\\ws\\orders.kfl"}});
    const NodeRef inPackage = AddSymbol(model->packages[0], u"Order");
    const NodeRef atTop = AddSymbol(model, u"Customer");
    HostedViewFacts facts;
    // For a class in a package the facts record that package's library and not the top level. For
    // a class at the top level topLevel is set.
    EXPECT_EQ(ReadHostedView(service, inPackage, ViewObjectInterface::BaseObject, facts), kOk);
    EXPECT_EQ(facts.libraryPath, u"C:\\ws\\orders.kfl");
    EXPECT_FALSE(facts.topLevel);
    EXPECT_EQ(ReadHostedView(service, atTop, ViewObjectInterface::BaseObject, facts), kOk);
    EXPECT_TRUE(facts.topLevel);

    // A report keeps nothing, nor does an object read as neither interface.
    facts.topLevel = true;
    const ObjectRef report = std::make_shared<Report>(model, u"<Model>");
    // A report answers kFalse and clears both facts.
    EXPECT_EQ(ReadHostedView(service, report, ViewObjectInterface::Report, facts),
              automation::kFalse);
    EXPECT_EQ(facts.libraryPath, u"");
    EXPECT_FALSE(facts.topLevel);

    // A failing member is shown; what was read before it is kept.
    Fail("Class", u"ObjectLocation", u"The class is locked");
    // The failure comes after the library was read, so libraryPath stays while topLevel ends
    // false.
    EXPECT_EQ(ReadHostedView(service, inPackage, ViewObjectInterface::BaseObject, facts), kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"The class is locked"});
    EXPECT_EQ(facts.libraryPath, u"C:\\ws\\orders.kfl");
    EXPECT_FALSE(facts.topLevel);
}

} // namespace
} // namespace kf::model

namespace kf::model {
namespace {

class EditingCommandsTest : public ServiceCommandsTest {
protected:
    // The scripted runner is installed before each test's Start, so every dialog of the service
    // goes through it.
    void SetUp() override {
        service.SetDialogRunner(dialogs);
        // One directory per test name, removed before and after the test, so tests never see one
        // another's files.
        dir = std::filesystem::temp_directory_path() /
              ("kf-editing-service-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    ScriptedDialogs dialogs;
    std::filesystem::path dir;
};

TEST_F(EditingCommandsTest, NewModelFromTheDialogOrNotAtAll) {
    Start();
    const std::size_t models = tool.Application()->models.size();
    // Another kind of model: success at once, no dialog.
    EXPECT_EQ(service.NewModel(1), kOk);
    EXPECT_EQ(dialogs.shown, 0);
    // Cancelled: nothing is built.
    EXPECT_EQ(service.NewModel(automation::kModelClass), kOk);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(tool.Application()->models.size(), models);

    const std::u16string file = (dir / "entry.oom").u16string();
    dialogs.newModel = [&](ui::NewModelDialog& dialog) {
        dialog.Type(ui::kAppNameEdit, u"order_app");
        dialog.Leave(ui::kAppNameEdit);
        dialog.Type(ui::kModelNameEdit, u"Order Entry");
        dialog.Leave(ui::kModelNameEdit);
        dialog.Type(ui::kModelFileNameEdit, file);
        dialog.Leave(ui::kModelFileNameEdit);
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    };
    EXPECT_EQ(service.NewModel(automation::kModelClass), kOk);
    const NodeRef model = tool.FindModel(file);
    ASSERT_TRUE(model);
    // The code is derived from the model name: "Order Entry" gives "Order_Entry". The model gets
    // one package, whose diagram becomes active, and the file is saved.
    EXPECT_EQ(model->Field(u"Code").AsString(), u"Order_Entry");
    ASSERT_EQ(model->packages.size(), 1u);
    EXPECT_EQ(tool.ActiveDiagram(), model->packages[0]->diagram);
    EXPECT_TRUE(std::filesystem::exists(dir / "entry.oom"));
    EXPECT_TRUE(host.messages.empty());

    // A failing call ends the build with its text.
    Fail("Class", u"CreateObject", u"The class cannot be made");
    dialogs.newModel = [&](ui::NewModelDialog& dialog) {
        dialog.Type(ui::kAppNameEdit, u"other");
        dialog.Type(ui::kModelFileNameEdit, (dir / "other.oom").u16string());
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    };
    EXPECT_EQ(service.NewModel(automation::kModelClass), automation::kFail);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{u"The class cannot be made"});
    EXPECT_FALSE(std::filesystem::exists(dir / "other.oom"));
}

TEST_F(EditingCommandsTest, RenameTheSelectedObjectThroughTheDialog) {
    Start();
    const NodeRef model = AddModel(u"m.oom", {{u"Pack", u""}});
    const NodeRef cls = AddSymbol(model->packages[0], u"app");
    cls->SetField(u"Code", Value(u"app"));
    cls->SetField(u"Stereotype", Value(u"application"));
    // Adds the class's default members for "application". The first attribute's InitialValue
    // follows the code after the rename.
    editing::AddDefaultMembers(cls, u"application");

    // Nothing selected: no dialog.
    EXPECT_EQ(service.RenameSelected(), kOk);
    EXPECT_EQ(dialogs.shown, 0);

    tool.Application()->selection = {cls};
    std::u16string offered;
    dialogs.rename = [&](ui::RenameDialog& dialog) {
        offered = dialog.Name();
        // The surrounding spaces are dropped. The name becomes "Order App", the code "Order_App",
        // and the first attribute's InitialValue becomes "\"Order_App\"".
        dialog.Type(u" Order App ");
        dialog.Ok();
        return ui::DialogEnd::Ok;
    };
    EXPECT_EQ(service.RenameSelected(), kOk);
    EXPECT_EQ(offered, u"app");
    EXPECT_EQ(cls->Field(u"Name").AsString(), u"Order App");
    EXPECT_EQ(cls->Field(u"Code").AsString(), u"Order_App");
    EXPECT_EQ(cls->attributes.at(0)->Field(u"InitialValue").AsString(), u"\"Order_App\"");

    // Cancelled: nothing changes.
    dialogs.rename = nullptr;
    EXPECT_EQ(service.RenameSelected(), kOk);
    EXPECT_EQ(cls->Field(u"Name").AsString(), u"Order App");
}

TEST_F(EditingCommandsTest, KindToolsAndJumpsReachTheTool) {
    Start();
    const NodeRef model = AddModel(u"m.oom", {{u"Pack", u""}});
    const NodeRef cls = AddSymbol(model->packages[0], u"w_main");
    cls->SetField(u"Code", Value(u"w_main"));
    tool.SetActiveDiagram(model->packages[0]->diagram);
    // Starts true, so the false read afterwards shows the call wrote the result.
    bool found = true;
    EXPECT_EQ(service.CheckSecondApplication(found), kOk);
    EXPECT_FALSE(found);
    // The window defaults give the active diagram's class eleven attributes.
    EXPECT_EQ(service.AddClassDefaults(u"window"), kOk);
    EXPECT_EQ(cls->attributes.size(), 11u);

    // The selected class is in a model without target: 40402 for both jumps, with reports.
    tool.Application()->selection = {cls};
    cls->SetField(u"Stereotype", Value(u"window"));
    model->packages[0]->SetExt(u"LibraryPath", u"C:\\w\\pack.kfl");
    // The painter jump without its flag shows no message. The flagged jump and the workspace find
    // show one message each, two in all.
    EXPECT_EQ(service.OpenSelectedPainter(false), kOk);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(service.OpenSelectedPainter(true), kOk);
    EXPECT_EQ(service.FindSelectedInWorkspace(), kOk);
    EXPECT_EQ(host.messages.size(), 2u);
}

} // namespace
} // namespace kf::model
