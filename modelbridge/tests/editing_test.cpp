// The model-side operations of drawing against the modelling tool: a new model built, the
// jump from a selected class to its script object, class defaults and renaming. The same
// cases run against the tool's core in memory and against draftora.dll through COM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/editing/editing.h"
#include "kf/model/resources.h"
#include "kf/model/scriptobject.h"
#include "kf/support/quoting.h"
#include "kf/support/utf16.h"
#include "toolharness.h"

namespace kf::model {
namespace {

namespace fs = std::filesystem;
using automation::AutomationError;
using automation::Call;
using automation::Get;
using automation::ObjectRef;
using automation::Value;
using automation::testing::Harness;
using test::FakeHost;
using test::Narrow;

std::string U8(std::u16string_view s) {
    return support::Utf16ToUtf8(s);
}

class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name carries the running test's name, so each test gets its own folder;
        // remove_all before create_directories clears anything left there by an earlier run.
        dir = fs::temp_directory_path() /
              ("kf-editing-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // An empty fixture is loaded before Application is fetched, and the journal is cleared
        // afterwards, so that Get never shows up in what a test later reads through PutsAndCalls.
        Harness().SetFixture("");
        application = Get(Harness().Plugout(), u"Application").AsObject();
        ASSERT_TRUE(application);
        Harness().ClearJournal();
    }
    // Leaves an empty fixture behind for the next test. The directory is removed through the
    // error_code overload, so a removal that fails does not throw out of TearDown.
    void TearDown() override {
        Harness().SetFixture("");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Opens the file in binary mode so the text reaches the file byte for byte. The ofstream is a
    // temporary, so it is flushed and closed at the end of its statement, before the path is
    // returned.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static std::string Q(const fs::path& file) { return support::Quote(file.u16string()); }
    // Clears the journal right after loading the fixture, so PutsAndCalls reads only what the code
    // under test did with this fixture in place.
    void Fixture(const std::string& text) {
        Harness().SetFixture(text);
        Harness().ClearJournal();
    }

    // The members the tool was asked to put or call, in order and in lower case ("createmodel",
    // "name", ...): through COM the journal names a member as the tool spells it.
    static std::vector<std::string> PutsAndCalls() {
        std::vector<std::string> members;
        for (const std::string& line : Harness().Journal()) {
            std::size_t at = std::string::npos;
            // Finds the earlier of " put(" and " call(" in the line; at stays npos when the line
            // holds neither.
            for (const char* kind : {" put(", " call("})
                if (const std::size_t found = line.find(kind); found < at)
                    at = found;
            // Skips lines that hold neither marker, and lines that start with "callback" (rfind at
            // position 0 is a starts-with test).
            if (at == std::string::npos || line.rfind("callback", 0) == 0)
                continue;
            // The member is the text between the last '.' before the marker and the marker itself;
            // a line holding "Model.Name put(" gives "Name". With no '.', dot is npos and dot + 1
            // wraps to 0, so the member runs from the start of the line.
            const std::size_t dot = line.rfind('.', at);
            std::string member = line.substr(dot + 1, at - dot - 1);
            // Each byte is cast to unsigned char before std::tolower, because passing a negative
            // char value to it is undefined.
            for (char& c : member)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            members.push_back(member);
        }
        return members;
    }

    // The scratch folder, recreated in SetUp and removed in TearDown.
    fs::path dir;
    // Application as the harness's plug-out hands it out; SetUp asserts it is there.
    ObjectRef application;
    FakeHost host;
};

// --- new model

TEST_F(Editing, NewModelIsBuiltStepByStepSavedAndShown) {
    // The four names, in order: the application class, the package, the model, and the file the
    // model is saved to. The saved text below shows each one where it ends up.
    editing::NewModelNames names{u"Order_App", u"Orders", u"Order Entry",
                                 (dir / "entry.oom").u16string()};
    const ObjectRef model = editing::BuildNewModel(application, names);
    ASSERT_TRUE(model);
    // The expected order: the model is created and named, converted to a package that is named,
    // then two objects are created. The first is the class with code and stereotype. The second is
    // the attribute with data type, stereotype and initial value. Two attachobject calls follow,
    // then save and openview.
    const std::vector<std::string> expected = {
        "createmodel",  "name",         "code",         "converttopackage",
        "name",         "code",         "createobject", "name",
        "code",         "stereotype",   "createobject", "name",
        "code",         "datatype",     "stereotype",   "initialvalue",
        "attachobject", "attachobject", "save",         "openview"};
    EXPECT_EQ(PutsAndCalls(), expected);

    // Reads the whole saved file back.
    std::ifstream in(dir / "entry.oom", std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    const std::string text = saved.str();
    // The model's code "Order_Entry" comes from its name "Order Entry" with the space turned into
    // an underscore. The attribute's initial value is the application's name in escaped quotes.
    // The two symbol lines are matched with their leading spaces, so their indentation is checked
    // too.
    for (const char* line : {"model Name=\"Order Entry\" Code=\"Order_Entry\"",
                             "package id=1 Name=\"Orders\" Code=\"Orders\"",
                             "Name=\"Order_App\" Code=\"Order_App\"", "Stereotype=\"application\"",
                             "attribute Name=\"appname\" Code=\"appname\" DataType=\"string\" "
                             "Stereotype=\"property\" InitialValue=\"\\\"Order_App\\\"\"",
                             "    symbol ref=1", "      symbol ref=2"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Two failure modes: a member that yields no object ends the build without an error, while a
// member that fails throws.
TEST_F(Editing, NewModelStopsQuietlyAtAMissingObjectAndRaisesAFailingCall) {
    editing::NewModelNames names{u"app", u"app", u"app", (dir / "app.oom").u16string()};
    // The "unknown" line makes ConvertToPackage give no package. BuildNewModel still returns the
    // model, because creating and naming it succeeded.
    Fixture("unknown Diagram.ConvertToPackage\n");
    EXPECT_TRUE(editing::BuildNewModel(application, names));
    // The model is made and named; nothing after the package that never came.
    const std::vector<std::string> members = PutsAndCalls();
    // Asserted first so the three-element slice below cannot read past the end.
    ASSERT_GE(members.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(members.begin(), members.begin() + 3),
              (std::vector<std::string>{"createmodel", "name", "code"}));
    for (const char* later : {"createobject", "attachobject", "save", "openview"})
        EXPECT_EQ(std::count(members.begin(), members.end(), later), 0) << later;
    // No file exists, because Save was never called.
    EXPECT_FALSE(fs::exists(dir / "app.oom"));

    // A "fail" line makes the call throw instead. The AutomationError carries the fixture's text
    // as its Description, and again nothing is saved.
    Fixture("fail Class.CreateObject \"cannot make it\"\n");
    try {
        editing::BuildNewModel(application, names);
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_EQ(U8(error.Description()), "cannot make it");
    }
    EXPECT_FALSE(fs::exists(dir / "app.oom"));
}

// --- from a selected class to its script object

// A model linked to a target and a library whose paths hold "&", a package without library,
// and a model without target.
constexpr const char* kSales =
    "draftora-model 1\n"
    "model Name=\"Sales\" Code=\"SALES\"\n"
    "  language Name=\"Kestrelforge\"\n"
    "  ext name=\"TargetPath\" value=\"C:\\\\r&d\\\\sales.kft\"\n"
    "  diagram Name=\"ClassDiagram_1\"\n"
    "  package id=1 Name=\"Orders\" Code=\"orders\"\n"
    "    ext name=\"LibraryPath\" value=\"C:\\\\r&d\\\\orders.kfl\"\n"
    "    diagram Name=\"ClassDiagram_1\"\n"
    "    class id=2 Name=\"w_order\" Code=\"w_order\" Stereotype=\"window\"\n"
    "    class id=3 Name=\"n_cst\" Code=\"n_cst\" Stereotype=\"userObject\"\n"
    "    class id=4 Name=\"x_svc\" Code=\"x_svc\" Stereotype=\"proxyObject\"\n"
    "    class id=5 Name=\"w_gone\" Code=\"w_gone\" Stereotype=\"window\"\n"
    "    class id=6 Name=\"w_wrong\" Code=\"w_wrong\" Stereotype=\"window\"\n"
    "    class id=7 Name=\"plain\" Code=\"plain\" Stereotype=\"\"\n"
    "  package id=8 Name=\"Loose\" Code=\"loose\"\n"
    "    diagram Name=\"ClassDiagram_1\"\n"
    "    class id=9 Name=\"w_loose\" Code=\"w_loose\" Stereotype=\"window\"\n";
// The same Orders package and w_order class as kSales, but the model has no TargetPath ext; these
// are the "no target path" cases.
constexpr const char* kUntargeted =
    "draftora-model 1\n"
    "model Name=\"Free\" Code=\"FREE\"\n"
    "  language Name=\"Kestrelforge\"\n"
    "  diagram Name=\"ClassDiagram_1\"\n"
    "  package id=1 Name=\"Orders\" Code=\"orders\"\n"
    "    ext name=\"LibraryPath\" value=\"C:\\\\r&d\\\\orders.kfl\"\n"
    "    diagram Name=\"ClassDiagram_1\"\n"
    "    class id=2 Name=\"w_order\" Code=\"w_order\" Stereotype=\"window\"\n";

// Selects which entry point a case runs: OpenSelectedPainter with its flag true (Painter) or false
// (QuietPainter), or FindSelectedInWorkspace.
enum class Jump { Painter, QuietPainter, Workspace };

TEST_F(Editing, SelectedClassToItsScriptObject) {
    const fs::path sales = Write("sales.oom", kSales);
    const fs::path untargeted = Write("free.oom", kUntargeted);
    const std::u16string target = u"C:\\r&d\\sales.kft";
    // operator[] inserts the target path with a default entry.
    // UnreadableTargetOrLibraryMeansNoEntry shows that without this entry the target does not
    // open.
    host.targets[target];
    // The libraries as the IDE lists them: another library first, the linked one in another
    // case.
    host.libraries[target] = {{u"c:\\R&D\\shared.kfl", {{u"w_gone.srw", u"w window"}}},
                              {u"c:\\R&D\\ORDERS.KFL",
                               {{u"W_ORDER.SRW", u"w window"},
                                {u"n_cst.sru", u"u userObject"},
                                {u"x_svc.srx", u"x proxyObject"},
                                {u"w_wrong.srw", u"u userObject"}}}};
    // A selection line: the file, then a package code, then, optionally, a class code.
    const std::string s = "select " + Q(sales) + " ";
    // In the location, each "&" in a path becomes "%26". The scheme is the class's stereotype, and
    // entry is the class code.
    const std::string painter = "OpenLocation \"window://?action=open&path=C:\\r%26d\\orders.kfl"
                                "&target=C:\\r%26d\\sales.kft&entry=w_order\"";
    struct Case {
        const char* name;
        std::string fixture;
        Jump jump;
        std::string expected; // messages by number, locations as the host got them
    };
    // Nothing at all is expected for an empty selection, a lone package, or a class with an empty
    // stereotype. 40402 is expected when the package has no LibraryPath or the model has no
    // TargetPath. 40403 is expected when only another library holds the entry, or when the entry's
    // kind letter disagrees (w_wrong is listed as a user object but drawn as a window). The quiet
    // painter shows neither message. Workspace types map window, userObject and proxyObject to
    // "window", "user object" and "proxy", and the case-differing library and entry names still
    // match.
    const Case cases[] = {
        {"empty selection", "", Jump::Painter, ""},
        {"package selected", s + "orders", Jump::Painter, ""},
        {"package selected", s + "orders", Jump::Workspace, ""},
        {"hit", s + "orders w_order", Jump::Painter, painter},
        {"hit, quiet", s + "orders w_order", Jump::QuietPainter, painter},
        {"hit in workspace", s + "orders w_order", Jump::Workspace,
         "ExecuteCommand 1099 0 \"kfl://?type=window&path=C:\\r%26d\\orders.kfl"
         "&target=C:\\r%26d\\sales.kft&object=w_order\""},
        {"user object", s + "orders n_cst", Jump::Workspace,
         "ExecuteCommand 1099 0 \"kfl://?type=user object&path=C:\\r%26d\\orders.kfl"
         "&target=C:\\r%26d\\sales.kft&object=n_cst\""},
        {"proxy", s + "orders x_svc", Jump::Workspace,
         "ExecuteCommand 1099 0 \"kfl://?type=proxy&path=C:\\r%26d\\orders.kfl"
         "&target=C:\\r%26d\\sales.kft&object=x_svc\""},
        {"user object painter", s + "orders n_cst", Jump::Painter,
         "OpenLocation \"userObject://?action=open&path=C:\\r%26d\\orders.kfl"
         "&target=C:\\r%26d\\sales.kft&entry=n_cst\""},
        {"entry in another library only", s + "orders w_gone", Jump::Painter, "40403"},
        {"entry missing, quiet", s + "orders w_gone", Jump::QuietPainter, ""},
        {"entry missing in workspace", s + "orders w_gone", Jump::Workspace, "40403"},
        {"right name, wrong letter", s + "orders w_wrong", Jump::Painter, "40403"},
        {"no kind", s + "orders plain", Jump::Painter, ""},
        {"no kind in workspace", s + "orders plain", Jump::Workspace, ""},
        {"no library path", s + "loose w_loose", Jump::Painter, "40402"},
        {"no library path, quiet", s + "loose w_loose", Jump::QuietPainter, ""},
        {"no library path in workspace", s + "loose w_loose", Jump::Workspace, "40402"},
        {"no target path", "select " + Q(untargeted) + " orders w_order", Jump::Painter, "40402"},
        {"no target path, quiet", "select " + Q(untargeted) + " orders w_order", Jump::QuietPainter,
         ""},
        {"no target path in workspace", "select " + Q(untargeted) + " orders w_order",
         Jump::Workspace, "40402"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own selection and clears host.calls, so seen holds only that case's
        // calls.
        Fixture(c.fixture + "\n");
        host.calls.clear();
        switch (c.jump) {
        case Jump::Painter:
            OpenSelectedPainter(host, application, true);
            break;
        case Jump::QuietPainter:
            OpenSelectedPainter(host, application, false);
            break;
        case Jump::Workspace:
            FindSelectedInWorkspace(host, application);
            break;
        }
        std::string seen;
        for (const std::string& call : host.calls) {
            std::string item;
            // A call counts as 40402 or 40403 only when it is exactly ShowMessage with that
            // resource text and 0. OpenLocation and ExecuteCommand calls are kept whole, all other
            // host calls are dropped, and the kept items are joined with "; ".
            for (const int id : {40402, 40403})
                if (call == "ShowMessage \"" + Narrow(Text(id)) + "\" 0")
                    item = std::to_string(id);
            if (call.rfind("OpenLocation", 0) == 0 || call.rfind("ExecuteCommand", 0) == 0)
                item = call;
            if (!item.empty())
                seen += (seen.empty() ? "" : "; ") + item;
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(Editing, UnreadableTargetOrLibraryMeansNoEntry) {
    const fs::path sales = Write("sales.oom", kSales);
    Fixture("select " + Q(sales) + " orders w_order\n");
    // The target does not open.
    OpenSelectedPainter(host, application, true);
    // No host.targets entry exists yet, so the target does not open, and the user gets 40403, the
    // same message as for a missing entry.
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(Text(40403))});
    // The library does not list its entries.
    host.messages.clear();
    // Now the target opens, and its one library holds w_order with the right kind. Only the third
    // field, set to true, differs from a working setup, yet the result is still 40403 and no
    // OpenLocation.
    host.targets[u"C:\\r&d\\sales.kft"];
    host.libraries[u"C:\\r&d\\sales.kft"] = {
        {u"C:\\r&d\\orders.kfl", {{u"w_order.srw", u"w window"}}, true}};
    OpenSelectedPainter(host, application, true);
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(Text(40403))});
    EXPECT_FALSE(host.Called("OpenLocation"));
}

// --- class defaults

std::string Members(const ObjectRef& cls) {
    // Renders attributes first, one per line as "Name/Code DataType Stereotype = InitialValue",
    // then operations as "Name/Code returns ReturnType". A class without members gives "".
    std::string out;
    for (const char16_t* collection : {u"Attributes", u"Operations"}) {
        const ObjectRef items = Get(cls, collection).AsObject();
        // Count is read again on every turn; items are fetched through Item by 0-based index.
        for (std::int32_t i = 0; i < Get(items, u"Count").AsInt(); ++i) {
            const ObjectRef item = Get(items, u"Item", {Value(i)}).AsObject();
            out +=
                U8(Get(item, u"Name").AsString()) + "/" + U8(Get(item, u"Code").AsString()) + " ";
            // The two collections are told apart by their first letter, 'A' for Attributes.
            if (collection[0] == u'A')
                out += U8(Get(item, u"DataType").AsString()) + " " +
                       U8(Get(item, u"Stereotype").AsString()) + " = " +
                       U8(Get(item, u"InitialValue").AsString()) + "\n";
            else
                out += "returns " + U8(Get(item, u"ReturnType").AsString()) + "\n";
        }
    }
    return out;
}

// Builds a fresh model, converts its default diagram to a package, and creates one class in it,
// with the given code used as both Code and Name.
ObjectRef NewClass(const ObjectRef& application, std::u16string_view code) {
    const ObjectRef model =
        Call(application, u"CreateModel",
             {Value(automation::kModelClass), Value(u"|Language=Kestrelforge|Diagram=ClassDiagram"),
              Value(std::int32_t(1))})
            .AsObject();
    const ObjectRef package =
        Call(Get(model, u"DefaultDiagram").AsObject(), u"ConvertToPackage").AsObject();
    const ObjectRef cls = Call(package, u"CreateObject",
                               {Value(automation::kClassClass), Value(u""), Value(std::int32_t(-1)),
                                Value(std::int32_t(1))})
                              .AsObject();
    automation::Put(cls, u"Code", Value(std::u16string(code)));
    automation::Put(cls, u"Name", Value(std::u16string(code)));
    return cls;
}

// Each case gets a new class coded "k_code". application gets appname, whose initial value is that
// code in quotes. window gets eleven typed properties. function gets one operation named after the
// class that returns integer. userObject gets nothing, and so does "Window", because kinds compare
// exactly.
TEST_F(Editing, DefaultMembersOfEachKind) {
    struct Case {
        const char16_t* kind;
        std::string members;
    };
    const Case cases[] = {
        {u"application", "appname/appname string property = \"k_code\"\n"},
        {u"window", "width/width integer property = 2533\n"
                    "height/height integer property = 1408\n"
                    "titlebar/titlebar boolean property = true\n"
                    "title/title string property = \"Untitled\"\n"
                    "controlmenu/controlmenu boolean property = true\n"
                    "minbox/minbox boolean property = true\n"
                    "maxbox/maxbox boolean property = true\n"
                    "resizable/resizable boolean property = true\n"
                    "backcolor/backcolor long property = 67108864\n"
                    "icon/icon string property = \"AppIcon!\"\n"
                    "center/center boolean property = true\n"},
        {u"function", "k_code/k_code returns integer\n"},
        {u"userObject", ""},
        {u"Window", ""}, // kinds compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.kind));
        const ObjectRef cls = NewClass(application, u"k_code");
        // Adds the defaults for the case's kind to the class.
        editing::AddDefaultMembers(cls, c.kind);
        EXPECT_EQ(Members(cls), c.members);
    }
}

// LastDrawnClass returns the class behind the diagram's last symbol. WarnSecondApplication returns
// true and shows 40401 once a drawn class is already an application.
TEST_F(Editing, DefaultsGoToTheClassLastDrawnAndASecondApplicationIsWarnedOf) {
    // Package p's diagram draws class 2 (a window) and then class 3 (f_tax, no stereotype).
    const fs::path file =
        Write("drawn.oom", "draftora-model 1\nmodel Name=\"M\" Code=\"M\"\n"
                           "  diagram Name=\"ClassDiagram_1\"\n"
                           "  package id=1 Name=\"P\" Code=\"p\"\n"
                           "    diagram Name=\"ClassDiagram_1\"\n"
                           "      symbol ref=2\n      symbol ref=3\n"
                           "    class id=2 Name=\"app\" Code=\"app\" Stereotype=\"window\"\n"
                           "    class id=3 Name=\"f_tax\" Code=\"f_tax\"\n");
    Fixture("active-diagram " + Q(file) + " p\n");
    // The last symbol is ref=3, so the class returned is f_tax, not app.
    const ObjectRef drawn = editing::LastDrawnClass(application);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(U8(Get(drawn, u"Code").AsString()), "f_tax");
    editing::AddDefaultMembers(drawn, u"function");
    EXPECT_EQ(Members(drawn), "f_tax/f_tax returns integer\n");

    // A window class is no application; once one is, drawing another is warned of.
    EXPECT_FALSE(editing::WarnSecondApplication(host, application));
    // Neither drawn class is an application yet, so WarnSecondApplication returns false and shows
    // no message.
    EXPECT_TRUE(host.messages.empty());
    // Symbols.Item(0) is the symbol for ref=2; setting its object's Stereotype to "application"
    // makes app an application.
    const ObjectRef first =
        Get(Get(Get(application, u"ActiveDiagram").AsObject(), u"Symbols").AsObject(), u"Item",
            {Value(std::int32_t(0))})
            .AsObject();
    automation::Put(Get(first, u"Object").AsObject(), u"Stereotype", Value(u"application"));
    EXPECT_TRUE(editing::WarnSecondApplication(host, application));
    EXPECT_EQ(host.messages, std::vector<std::u16string>{std::u16string(Text(40401))});

    // A diagram without symbols: nothing drawn, nothing to warn of.
    const fs::path empty = Write("empty.oom", "draftora-model 1\nmodel Name=\"E\" Code=\"E\"\n"
                                              "  diagram Name=\"ClassDiagram_1\"\n");
    // The model has one diagram with no symbols; no package code follows the file name.
    Fixture("active-diagram " + Q(empty) + "\n");
    host.messages.clear();
    EXPECT_FALSE(editing::LastDrawnClass(application));
    EXPECT_FALSE(editing::WarnSecondApplication(host, application));
    EXPECT_TRUE(host.messages.empty());
}

// AddDefaultMembers throws the failing member's error and leaves no members behind.
TEST_F(Editing, FailingMemberEndsTheDefaultsWithItsText) {
    const ObjectRef cls = NewClass(application, u"w_main");
    Fixture("fail Class.CreateObject \"no room\"\n");
    try {
        editing::AddDefaultMembers(cls, u"window");
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_EQ(U8(error.Description()), "no room");
    }
    // The fixture is cleared before reading, so Members' own calls are not failed; the class is
    // left with none of the window's members.
    Fixture("");
    EXPECT_EQ(Members(cls), "");
}

// --- renaming

TEST_F(Editing, RenameKeepsTheRepeatingMembersInStep) {
    // The app class holds appname, set to its name in quotes. f_tax holds two operations that
    // differ only in letter case. f_vat's only operation is not named after the class.
    const fs::path file =
        Write("rename.oom",
              "draftora-model 1\nmodel Name=\"M\" Code=\"M\"\n"
              "  diagram Name=\"ClassDiagram_1\"\n"
              "  package id=1 Name=\"Pack\" Code=\"pack\"\n"
              "    diagram Name=\"ClassDiagram_1\"\n"
              "    class id=2 Name=\"app\" Code=\"app\" Stereotype=\"application\"\n"
              "      attribute Name=\"other\" Code=\"other\" InitialValue=\"1\"\n"
              "      attribute Name=\"appname\" Code=\"appname\" InitialValue=\"\\\"app\\\"\"\n"
              "    class id=3 Name=\"f_tax\" Code=\"f_tax\" Stereotype=\"function\"\n"
              "      operation Name=\"F_TAX\" Code=\"F_TAX\"\n"
              "      operation Name=\"f_tax\" Code=\"f_tax\"\n"
              "    class id=4 Name=\"f_vat\" Code=\"f_vat\" Stereotype=\"function\"\n"
              "      operation Name=\"compute\" Code=\"compute\"\n");
    const std::string select = "select " + Q(file) + " pack ";
    struct Case {
        const char* name;
        std::string fixture;
        std::u16string newName;
        bool changed;
        std::string object; // Name/Code after the rename
        std::string members;
    };
    // The cases run in order against the same model, and they build on each other: "same name" and
    // "empty name" select f_fee, the name the case before gave f_vat. Renaming a class also
    // renames an operation named exactly like it (f_tax, not F_TAX) and rewrites appname's quoted
    // value. Codes take the name with spaces as underscores, and "-" and "&" are kept as they are.
    // An unchanged or empty name returns false and changes nothing.
    const Case cases[] = {
        {"application", select + "app", u"Order App", true, "Order App/Order_App",
         "other/other   = 1\n"
         "appname/appname   = \"Order_App\"\n"},
        {"function", select + "f_tax", u"f-levy", true, "f-levy/f_levy",
         "F_TAX/F_TAX returns \nf-levy/f_levy returns \n"},
        {"function whose operation is named otherwise", select + "f_vat", u"f_fee", true,
         "f_fee/f_fee", "compute/compute returns \n"},
        {"same name", select + "f_fee", u"f_fee", false, "f_fee/f_fee",
         "compute/compute returns \n"},
        {"empty name", select + "f_fee", u"", false, "f_fee/f_fee", "compute/compute returns \n"},
        {"package", select.substr(0, select.size() - 1), u"Stock & Co", true,
         "Stock & Co/Stock_&_Co", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture(c.fixture + "\n");
        // The object to rename is the first one in the fixture's selection; a package is selected
        // when the line ends after the package code.
        const ObjectRef object = editing::FirstSelected(application);
        ASSERT_TRUE(object);
        EXPECT_EQ(editing::Rename(object, c.newName), c.changed);
        EXPECT_EQ(U8(Get(object, u"Name").AsString()) + "/" + U8(Get(object, u"Code").AsString()),
                  c.object);
        // Attributes without data type and stereotype read as empty, hence the blanks.
        EXPECT_EQ(Members(object), c.members);
        // Any "fixture error" in the journal fails the case, so a selection line the harness could
        // not use does not pass unnoticed.
        for (const std::string& line : Harness().Journal())
            EXPECT_EQ(line.find("fixture error"), std::string::npos) << line;
    }
    // The service hands on what the selection gives: nothing for an empty one.
    EXPECT_FALSE(editing::Rename(nullptr, u"x"));
}

} // namespace
} // namespace kf::model
