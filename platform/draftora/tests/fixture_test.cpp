// Fault switches and starting state from the fixture file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kf/draftora/tool.h"

namespace kf::draftora {
namespace {

using kf::automation::AutomationError;
using kf::automation::Call;
using kf::automation::Get;

// Each test copies sales.oom into its own directory so that fixture steps can open and change it.
class FixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kf-draftora-fx-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(
            std::filesystem::path(KF_DRAFTORA_TEST_DATA) / "models/sales.oom", dir / "sales.oom",
            std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // Unset so that Tools built by later tests load no fixture.
        unsetenv("KF_DRAFTORA_FIXTURE");
        std::filesystem::remove_all(dir);
    }
    // Truncates and rewrites the same file each time; the tool notices the new content on its next
    // call.
    std::string Write(const std::string& text) {
        auto f = dir / "tool.fixture";
        std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
        return f.string();
    }
    std::string Model() { return (dir / "sales.oom").string(); }
    std::filesystem::path dir;
};

TEST_F(FixtureTest, SwitchesComeFromTheFileTheVariableNames) {
    // In the C++ source "D:\\\\lib" becomes "D:\\lib" in the file, which the fixture reads back as
    // D:\lib.
    setenv("KF_DRAFTORA_FIXTURE",
           Write("# tool too old, no Disconnect\n"
                 "version 9.5.0.1200\n"
                 "generate false\n"
                 "reverse false\n"
                 "unknown Plugout.Disconnect\n"
                 "unknown Application.ExternalClientAdapter\n"
                 "fail Model.Save \"Disk is full\"\n"
                 "fail *.OpenView\n"
                 "open \"" +
                 Model() +
                 "\"\n"
                 "ext \"" +
                 Model() +
                 "\" orders LibraryPath \"D:\\\\lib\\\\o.kfl\"\n"
                 "active-diagram \"" +
                 Model() +
                 "\" orders\n"
                 "select \"" +
                 Model() + "\" orders w_order sales\n")
               .c_str(),
           1);
    Tool tool;
    ASSERT_EQ(tool.FixtureError(), "");
    auto plugout = tool.Plugout();
    auto app = Get(plugout, u"Application").AsObject();
    EXPECT_EQ(Get(plugout, u"Version").AsString(), u"9.5.0.1200");
    EXPECT_FALSE(tool.fixture().generate);
    EXPECT_FALSE(tool.fixture().reverse); // read from the file like every other switch
    // An unknown line hides the member, and calling it returns empty rather than throwing.
    EXPECT_FALSE(plugout->HasMember(u"disconnect"));
    EXPECT_TRUE(Call(plugout, u"Disconnect").IsEmpty());
    EXPECT_TRUE(Get(app, u"ExternalClientAdapter").IsEmpty());

    auto model = Get(app, u"ActiveModel").AsObject();
    ASSERT_TRUE(model);
    try {
        Call(model, u"Save", {u"", 0});
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Description(), u"Disk is full");
    }
    auto diagram = Get(app, u"ActiveDiagram").AsObject();
    ASSERT_TRUE(diagram);
    try {
        Call(diagram, u"OpenView");
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.MessageId(), 40602); // a failure without a description
    }
    // active-diagram chose the orders package's diagram, so its first symbol leads back to the
    // package that holds the ext attribute.
    auto symbol = Call(Get(diagram, u"Symbols").AsObject(), u"Item", {0}).AsObject();
    auto package = Call(symbol, u"GetPackage").AsObject();
    EXPECT_EQ(Call(package, u"GetExtendedAttribute", {u"LibraryPath"}).AsString(),
              u"D:\\lib\\o.kfl");
    auto selection = Get(app, u"ActiveSelection").AsObject();
    // The select line named two classes, and they come back in the order given.
    ASSERT_EQ(Get(selection, u"Count").AsInt(), 2);
    EXPECT_EQ(Get(Call(selection, u"Item", {0}).AsObject(), u"Code").AsString(), u"w_order");

    // Rewritten while the tool runs: the new switches apply at the next call.
    Write("version 10.0.0.1049\n");
    EXPECT_EQ(Get(plugout, u"Version").AsString(), u"10.0.0.1049");
    EXPECT_TRUE(plugout->HasMember(u"Disconnect"));
    EXPECT_TRUE(Call(model, u"Save", {u"", 0}).AsBool());
}

std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end()); // temporary paths are ASCII
}

// Stands in for the plug-in's workspace event sink: counts the models it is told closed.
class CloseSink : public kf::automation::AutoObject {
public:
    bool HasMember(std::u16string_view) override { return true; }
    kf::automation::InvokeResult Invoke(std::u16string_view m, kf::automation::InvokeKind,
                                        std::span<const kf::automation::Value>) override {
        // The bool adds 0 or 1, so only OnCloseModel calls are counted.
        closed += m == u"OnCloseModel";
        return kf::automation::InvokeResult::Ok();
    }
    int closed = 0;
};

TEST_F(FixtureTest, MenuFilesAndClosingAModel) {
    std::ofstream(dir / "menus.xml", std::ios::binary)
        << "<M><ToolBar Caption=\"T\"><Separator/></ToolBar></M>";
    setenv(
        "KF_DRAFTORA_FIXTURE",
        Write("menus \"" + (dir / "menus.xml").string() + "\"\nopen \"" + Model() + "\"\n").c_str(),
        1);
    Tool tool;
    ASSERT_EQ(tool.FixtureError(), "");
    auto layout = tool.layoutAdapter;
    // With a menu file, the layout is cut from its XML.
    EXPECT_EQ(Call(layout, u"EnumerateToolbars", {u"T"}).AsString(),
              u"<ToolBars><ToolBar Caption=\"T\"><Separator/></ToolBar></ToolBars>");
    EXPECT_EQ(Call(layout, u"EnumerateMenus", {u""}).AsString(), u"<Menus></Menus>");

    auto sink = std::make_shared<CloseSink>();
    kf::automation::Put(tool.eventSinkAdapter, u"WorkspaceEventSink", sink);
    ASSERT_TRUE(tool.FindModel(U16(Model())));
    // The closing line closes the open model once; later reloads find it closed.
    Write("close \"" + Model() + "\"\n");
    EXPECT_EQ(Call(layout, u"EnumerateMenus", {u"&File"})
                  .AsString()
                  .rfind(u"<Menus><Popup Caption=\"&amp;File\">", 0),
              0u); // without a menu file: the built-in one
    EXPECT_FALSE(tool.FindModel(U16(Model())));
    EXPECT_EQ(sink->closed, 1);
    // The model is already closed, so close does nothing more; the missing menu file fails the
    // next layout read.
    Write("close \"" + Model() + "\"\nmenus \"" + (dir / "none.xml").string() + "\"\n");
    EXPECT_THROW(Call(layout, u"EnumerateMenus", {u""}), AutomationError);
    EXPECT_EQ(sink->closed, 1);
}

TEST(FixtureLines, GenerateSwitch) {
    EXPECT_TRUE(ParseFixture("", "f").generate);
    EXPECT_FALSE(ParseFixture("generate false\n", "f").generate);
    // Generate defaults to true, and the last line wins.
    EXPECT_TRUE(ParseFixture("generate false\ngenerate true\n", "f").generate);
}

TEST_F(FixtureTest, MalformedFixturesNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"frobnicate x\n", ":1: unknown line kind 'frobnicate'"},
        {"\n\nversion\n", ":3: expected: version <text>"},
        {"fail Save\n", ":1: expected Kind.Member, got Save"},
        {"unknown Plugout.\n", ":1: expected Kind.Member"},
        {"version \"10.0\n", ":1: unterminated quoted text"},
        {"open \"" + (dir / "none.oom").string() + "\"\n", ":1: "},
        {"active-diagram \"" + Model() + "\" nopkg\n", ":1: no package nopkg"},
        {"select \"" + Model() + "\" orders nocls\n", ":1: no class nocls"},
        {"close\n", ":1: expected: close <model file>"},
        {"menus a b\n", ":1: expected: menus <menu XML file>"},
        {"generate no\n", ":1: expected: generate true|false"},
    };
    for (const auto& c : cases) {
        auto file = Write(c.text);
        setenv("KF_DRAFTORA_FIXTURE", file.c_str(), 1);
        // A fresh Tool reads the variable in its constructor and keeps the error, which starts
        // with the file path and the line.
        Tool tool;
        EXPECT_EQ(tool.FixtureError().rfind(file + c.error, 0), 0u)
            << "got: " << tool.FixtureError() << "\nwanted: " << file << c.error;
    }
    // A broken model named by the fixture: both files are named.
    std::ofstream(dir / "bad.oom", std::ios::binary) << "draftora-model 1\nmodel x\n";
    auto file = Write("\nopen \"" + (dir / "bad.oom").string() + "\"\n");
    setenv("KF_DRAFTORA_FIXTURE", file.c_str(), 1);
    Tool tool;
    EXPECT_NE(tool.FixtureError().find(file + ":2: "), std::string::npos) << tool.FixtureError();
    EXPECT_NE(tool.FixtureError().find("bad.oom:2: expected key=value"), std::string::npos)
        << tool.FixtureError();
}

} // namespace
} // namespace kf::draftora
