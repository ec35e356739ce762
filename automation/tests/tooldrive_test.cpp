// The automation layer against the modelling tool: the same cases in both lanes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "kf/automation/automation.h"
#include "kf/automation/toolcontract.h"
#include "toolharness.h"

namespace kf::automation {
namespace {

using testing::Harness;

// Each test starts from an empty fixture, with the plug-out and its Application taken from the
// shared harness.
class ToolDrive : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears fail or unknown rules that an earlier test left in the fixture file, so cases do
        // not carry over.
        Harness().SetFixture("");
        plugout = Harness().Plugout();
        ASSERT_TRUE(plugout);
        app = Get(plugout, u"Application").AsObject();
        ASSERT_TRUE(app);
    }
    // Makes a fresh model, turns its default diagram into a package and creates one class in it,
    // so tests do not reuse one another's classes.
    ObjectRef NewClass() {
        auto model = Call(app, u"CreateModel",
                          {Value(kModelClass), u"|Language=Kestrelforge|Diagram=ClassDiagram", 1})
                         .AsObject();
        auto package =
            Call(Get(model, u"DefaultDiagram").AsObject(), u"ConvertToPackage").AsObject();
        return Call(package, u"CreateObject", {kClassClass, u"", -1, 1}).AsObject();
    }
    // Looks for a substring in every journal line, so a check can match a prefix such as "->
    // Model(" without the object's number.
    bool Journaled(const std::string& text) {
        for (const auto& l : Harness().Journal())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    ObjectRef plugout, app;
};

TEST_F(ToolDrive, EveryValueKindThroughPutGetAndCall) {
    auto cls = NewClass();
    auto other = NewClass();
    // Edge values: the int32 minimum, all bits of a uint32, empty text, a character that takes a
    // surrogate pair in UTF-16, and an embedded NUL given with an explicit length of 10 so the
    // literal is not cut at the NUL.
    const Value values[] = {Value(),
                            Value(true),
                            Value(false),
                            Value(std::int32_t(-2147483647 - 1)),
                            Value(std::int32_t(42)),
                            Value(std::uint32_t(0xFFFFFFFFu)),
                            Value(u""),
                            Value(u"caf\u00e9 \u4e2d \U0001F600"),
                            Value(std::u16string(u"nul\0inside", 10)),
                            Value(other),
                            Value(ObjectRef())};
    for (const Value& v : values) {
        SCOPED_TRACE(static_cast<int>(v.kind()));
        Put(cls, u"Header", v);
        // Value() and Value(ObjectRef()) differ under == because their kinds differ, so the tool
        // must return a null object as an object slot, not as empty.
        EXPECT_EQ(Get(cls, u"Header"), v);
        EXPECT_EQ(Call(cls, u"Header"), v);
    }
    // Objects come back as the same object, and work.
    Put(cls, u"Header", Value(other));
    auto back = Get(cls, u"Header").AsObject();
    // The same shared pointer comes back and still answers calls: its ClassKind is the class
    // number.
    EXPECT_EQ(back, other);
    EXPECT_EQ(Get(back, u"ClassKind").AsInt(), kClassClass);
}

TEST_F(ToolDrive, UnknownNamesGiveEmpty) {
    auto cls = NewClass();
    EXPECT_TRUE(Get(cls, u"NoSuchMember").IsEmpty());
    EXPECT_TRUE(Call(cls, u"NoSuchMember", {Value(1), Value(u"x")}).IsEmpty());
    EXPECT_NO_THROW(Put(cls, u"NoSuchMember", Value(1)));
    EXPECT_FALSE(cls->HasMember(u"NoSuchMember"));
    // A member the fixture says the tool does not know.
    Harness().SetFixture("unknown Plugout.Disconnect\n");
    // While the fixture holds the unknown rule, Disconnect is reported absent and calling it gives
    // empty instead of throwing; clearing the fixture makes it known again.
    EXPECT_FALSE(plugout->HasMember(u"Disconnect"));
    EXPECT_TRUE(Call(plugout, u"Disconnect").IsEmpty());
    Harness().SetFixture("");
    EXPECT_TRUE(plugout->HasMember(u"Disconnect"));
}

TEST_F(ToolDrive, FailuresGiveTheDescriptionOr40602) {
    auto cls = NewClass();
    struct Case {
        const char* fixture;
        std::u16string text;
        int id;
    } cases[] = {
        {"fail Class.Code \"The object is checked in\"\n", u"The object is checked in", 0},
        {"fail Class.Code\n", u"Unexpected Error", 40602},
        {"fail *.code \"Any kind, any case\"\n", u"Any kind, any case", 0},
    };
    // Each fixture is tried with all three invocation kinds. A described failure gives its text
    // and id 0, a bare one gives 40602, and the third rule matches with * in place of Class and
    // code in lower case.
    for (const auto& c : cases) {
        Harness().SetFixture(c.fixture);
        for (InvokeKind kind : {InvokeKind::Get, InvokeKind::Put, InvokeKind::Call}) {
            try {
                if (kind == InvokeKind::Put)
                    Put(cls, u"Code", u"x");
                else if (kind == InvokeKind::Get)
                    Get(cls, u"Code");
                else
                    Call(cls, u"Code");
                // Reached only when nothing was thrown; the fixture text names the case.
                ADD_FAILURE() << c.fixture;
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.Description(), c.text) << c.fixture;
                EXPECT_EQ(e.MessageId(), c.id) << c.fixture;
            }
        }
    }
    // A failure of the tool's own making (index out of range) has its description.
    Harness().SetFixture("");
    try {
        // Item 100000 is expected to fail inside the tool, and the tool's own text comes through
        // unchanged.
        Call(Get(app, u"Models").AsObject(), u"Item", {Value(100000)});
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Description(), u"Index out of range");
    }
}

TEST_F(ToolDrive, NamesInAnyLetterCaseAndBothSpellings) {
    auto cls = NewClass();
    // Written under one spelling and read under others, since the tool resolves member names
    // ignoring case.
    Put(cls, u"StereoType", u"window");
    EXPECT_EQ(Get(cls, u"Stereotype").AsString(), u"window");
    EXPECT_EQ(Get(cls, u"STEREOTYPE").AsString(), u"window");
    auto model = Get(app, u"ActiveModel").AsObject();
    Put(model, u"FileName", u"C:\\models\\m.oom");
    EXPECT_EQ(Get(model, u"Filename").AsString(), u"C:\\models\\m.oom");
    EXPECT_EQ(Get(model, u"filename").AsString(), u"C:\\models\\m.oom");
    EXPECT_EQ(Get(plugout, u"version").AsString(), Get(plugout, u"Version").AsString());
}

TEST_F(ToolDrive, ArgumentsArriveInOrder) {
    Harness().ClearJournal();
    auto model = Call(app, u"CreateModel",
                      {Value(kModelClass), u"|Language=Kestrelforge|Diagram=ClassDiagram", 1})
                     .AsObject();
    ASSERT_TRUE(model);
    // 403775584 is kModelClass, 0x18112060, in decimal; the expected line stops at "Model(" so the
    // model's number does not matter.
    EXPECT_TRUE(Journaled("Application.CreateModel call(403775584, "
                          "\"|Language=Kestrelforge|Diagram=ClassDiagram\", 1) -> Model("));
    // Six arguments of mixed kinds, with null objects.
    Harness().ClearJournal();
    Call(plugout, u"Connect",
         {Value(app), Value(std::uint32_t(0x10)), Value(139), Value(app), Value(ObjectRef()),
          Value(ObjectRef())});
    // The UInt 0x10 is journaled as 16u, which sets it apart from the Int 139, and both null
    // object slots show as null; on failure the last journal line is printed.
    EXPECT_TRUE(Journaled("Plugout.Connect call(Application, 16u, 139, Application, null, null)"))
        << (Harness().Journal().empty() ? "" : Harness().Journal().back());
    // The model's language object is expected to carry the name given in CreateModel's second
    // argument.
    EXPECT_EQ(Get(Get(model, u"ObjectLanguage").AsObject(), u"Name").AsString(), u"Kestrelforge");
}

// Generation: the description goes in as text, the libraries come out as files.
TEST_F(ToolDrive, GenerateWritesTheSelectedClassesIntoLibraries) {
    // A random suffix keeps runs apart; any leftover folder of that name is removed before it is
    // made afresh.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kf-tooldrive-generate-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto cls = NewClass();
    auto package = Get(cls, u"GetPackage").AsObject();
    Put(package, u"Name", u"Orders");
    Put(package, u"Code", u"orders");
    Put(cls, u"Code", u"w_order");
    Put(cls, u"Stereotype", u"window");
    auto attribute = Call(cls, u"CreateObject", {kAttributeClass, u"", -1, 1}).AsObject();
    Put(attribute, u"Name", u"title");
    Put(attribute, u"DataType", u"string");
    const std::u16string source = u"forward\r\nglobal type w_order from window\r\nend type\r\n"
                                  u"end forward\r\n\r\nglobal type w_order from window\r\n"
                                  u"string title\r\nend type\r\n";
    // The expected definition uses CRLF line ends and lists the attribute as "string title".
    EXPECT_EQ(Call(cls, u"EvaluateTemplate", {u"definition", cls}).AsString(), source);

    auto model = Get(package, u"Model").AsObject();
    const std::u16string target = (dir / "sales.kft").u16string();
    Harness().ClearJournal();
    // A description that starts with a document type is refused: the call answers false and the
    // journal records that no entries were written.
    EXPECT_FALSE(Call(model, u"KestrelforgeGenerate",
                      {u"<!DOCTYPE KFTarget><KFTarget path='" + target + u"'/>"})
                     .AsBool());
    EXPECT_TRUE(Journaled("(entries written: 0; a document type is not accepted)"));
    EXPECT_TRUE(Call(model, u"KestrelforgeGenerate",
                     {u"<KFTarget path='" + target +
                      u"'><DRPackage name='Orders'><DRObject name='w_order'/></DRPackage>"
                      u"</KFTarget>"})
                    .AsBool());
    EXPECT_TRUE(Journaled("-> true (entries written: 1)"));
    std::ifstream in(dir / "orders.kfl", std::ios::binary);
    const std::string library{std::istreambuf_iterator<char>(in), {}};
    // The library file, orders.kfl, matching the package's Code, holds the entry's file name, a
    // type text starting with w, and its source with CR and LF written as escapes.
    EXPECT_NE(library.find("entry \"w_order.srw\" \"w window\" \"forward\\r\\n"), std::string::npos)
        << library;
    // The stream is closed first so that no file in the folder is still open when the folder is
    // removed.
    in.close();
    std::filesystem::remove_all(dir);
}

TEST_F(ToolDrive, TenThousandCallsDoNotGrow) {
    // The journal is turned off so that its own lines do not count as growth, and Comment is made
    // to fail so that each round also takes the exception path.
    Harness().SetFixture("journal off\nfail Class.Comment \"Locked\"\n");
    auto cls = NewClass();
    auto models = Get(app, u"Models").AsObject();
    auto round = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Put(cls, u"Name", u"some text that needs a string of its own");
            Get(cls, u"Name");
            Call(models, u"Item", {Value(0)});
            Get(app, u"ActiveModel");
            Get(cls, u"NoSuchMember");
            try {
                Get(cls, u"Comment");
            } catch (const AutomationError&) {
            }
        }
    };
    // A first round lets one-time allocations settle before the baseline is taken.
    round(1000);
    auto before = Harness().Measure();
    round(10000);
    auto after = Harness().Measure();
    // Object counts must match exactly, handles may only fall, and byte growth must stay within
    // the harness's slack, which the in-memory lane sets to 0.
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_LE(after.handles, before.handles);
    EXPECT_LE(after.bytes - before.bytes, Harness().ByteSlack());
    Harness().SetFixture("");
}

} // namespace
} // namespace kf::automation
