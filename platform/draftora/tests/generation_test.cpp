// The model writing the classes a selection description names into their libraries, and the
// definition each entry holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kf/automation/automation.h"
#include "kf/draftora/generation.h"
#include "kf/draftora/modelfile.h"
#include "kf/draftora/tool.h"
#include "kf/pluginhost/store.h"
#include "kf/support/utf16.h"

namespace kf::draftora {
namespace {

using kf::automation::Call;
using kf::support::Utf8ToUtf16;

// Orders keeps its library where LibraryPath says; Stock's goes beside the target.
constexpr const char* kModel = R"(draftora-model 1
model Name="Sales" Code="SALES"
  language Name="Kestrelforge"
  package id=1 Name="Orders" Code="orders"
    diagram Name="ClassDiagram_1"
      symbol ref=2
      symbol ref=3
    class id=2 Name="Sales App" Code="app" Stereotype="application" Generated=true
      ext name="definition" value="global type app from application\r\nend type\r\n"
    class id=3 Name="Order" Code="w_order" Stereotype="window" Generated=true
      attribute Name="title" DataType="string" InitialValue="\"Orders\""
      attribute Name="count"
      operation Name="refresh" ReturnType="integer"
      operation Name="reset"
    class id=4 Name="Hidden" Code="s_hidden" Stereotype="structure" Generated=false
    class id=5 Name="Control" Code="c_ctl" Stereotype="control" Generated=true
  package id=6 Name="Stock" Code="stock"
    class id=7 Name="Items" Code="d_items" Stereotype="gridSheet" Generated=true
    class id=8 Name="Service" Code="x_svc" Stereotype="proxyObject" Generated=true
    class id=9 Name="Query" Code="q_stock" Stereotype="query" Generated=true
)";

// The definition built from Order's members. A forward block declares the type, and the type body
// lists each attribute as its DataType and InitialValue; count has no DataType and comes out as
// any. A prototypes block follows, where an operation with a ReturnType is a function and one
// without is a subroutine. Every line ends in CR LF, and generation, the template and reverse
// reading are all compared against it byte for byte.
constexpr std::u16string_view kOrderSource = u"forward\r\n"
                                             u"global type w_order from window\r\n"
                                             u"end type\r\n"
                                             u"end forward\r\n"
                                             u"\r\n"
                                             u"global type w_order from window\r\n"
                                             u"string title = \"Orders\"\r\n"
                                             u"any count\r\n"
                                             u"end type\r\n"
                                             u"\r\n"
                                             u"forward prototypes\r\n"
                                             u"public function integer refresh ()\r\n"
                                             u"public subroutine reset ()\r\n"
                                             u"end prototypes\r\n";

using Names = std::vector<std::pair<std::u16string, std::u16string>>;

// Each test gets its own temporary folder named after the test, a fresh Tool, and the model read
// from kModel. Orders' LibraryPath points into dir/lib. Stock has no LibraryPath, so its library
// goes beside the target in the it's folder.
class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kf-draftora-gen-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears the folder first, so files left by an earlier run of the same test cannot decide
        // the existence checks.
        std::filesystem::remove_all(dir);
        // The target's folder has an apostrophe, which descriptions write as &apos;.
        std::filesystem::create_directories(dir / "lib");
        std::filesystem::create_directories(dir / "it's");
        model = ReadModel(tool, kModel, "sales.oom");
        // packages[0] is Orders because packages keep the order of the model text.
        model->packages[0]->SetExt(u"LibraryPath", Text(dir / "lib" / "o.kfl"));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A path that does not convert to UTF-16 becomes empty text instead of a missing value.
    static std::u16string Text(const std::filesystem::path& p) {
        return Utf8ToUtf16(p.string()).value_or(u"");
    }
    // Descriptions quote the path in single quotes, so each apostrophe becomes &apos;:
    // …/it's/sales.kft becomes …/it&apos;s/sales.kft. After a replacement the search restarts at
    // the same index, which now holds '&', so it moves on to the next apostrophe.
    std::u16string Target() {
        auto t = Text(dir / "it's" / "sales.kft");
        for (auto at = t.find(u'\''); at != std::u16string::npos; at = t.find(u'\'', at))
            t.replace(at, 1, u"&apos;");
        return t;
    }
    // An empty body gives the self-closing root form, which selects every generated class of every
    // package. A body becomes the KFTarget's children.
    bool Generate(std::u16string_view body) {
        std::u16string description =
            u"<KFTarget path='" + Target() + u"'" +
            (body.empty() ? u"/>" : u">" + std::u16string(body) + u"</KFTarget>");
        return Call(model, u"KestrelforgeGenerate", {description}).AsBool();
    }
    std::filesystem::path Orders() { return dir / "lib" / "o.kfl"; }
    std::filesystem::path Stock() { return dir / "it's" / "stock.kfl"; }
    // Each entry's name and type text, in the library's order.
    static Names EntriesOf(const std::filesystem::path& file) {
        Names out;
        const auto library = kf::pluginhost::Library::Load(file);
        for (const auto& e : library.Entries())
            out.emplace_back(e.name, e.type);
        return out;
    }
    // The tool journals each automation call with its arguments and result. Tests read the last
    // line for the outcome, the count and the refusal reason, so some call must have been made
    // first.
    const std::string& LastJournalLine() { return tool.journal().Lines().back(); }

    std::filesystem::path dir;
    Tool tool;
    NodeRef model;
};

TEST_F(GenerationTest, TheRootFormWritesEveryGeneratedClassIntoItsPackagesLibrary) {
    // Entries already in a library stay; one of a generated name is replaced.
    kf::pluginhost::Library old(Orders());
    // Stored under an upper-case name; generation still matches it to w_order.srw.
    old.Put({u"kept.sru", u"u userObject", u"kept"});
    old.Put({u"W_ORDER.srw", u"w window", u"stale"});
    old.Save();

    // The empty body selects everything.
    ASSERT_TRUE(Generate(u""));
    // The replaced entry keeps its place and takes the generated name.
    EXPECT_EQ(EntriesOf(Orders()), (Names{{u"kept.sru", u"u userObject"},
                                          {u"w_order.srw", u"w window"},
                                          {u"app.sra", u"a application"}}));
    // Stock has no LibraryPath, so its entries go to stock.kfl next to the target. The name suffix
    // and type letter follow the stereotype; query gets .srq and y.
    EXPECT_EQ(EntriesOf(Stock()), (Names{{u"d_items.srd", u"d gridSheet"},
                                         {u"x_svc.srx", u"x proxyObject"},
                                         {u"q_stock.srq", u"y query"}}));
    auto orders = kf::pluginhost::Library::Load(Orders());
    // A class with a definition extended attribute is written with that text unchanged.
    EXPECT_EQ(orders.Find(u"app.sra")->source, u"global type app from application\r\nend type\r\n");
    EXPECT_EQ(orders.Find(u"w_order.srw")->source, kOrderSource);
    EXPECT_EQ(orders.Find(u"kept.sru")->source, u"kept");
    EXPECT_NE(LastJournalLine().find("KestrelforgeGenerate call(\"<KFTarget path="),
              std::string::npos);
    // 5 is two Orders classes plus three Stock ones. Hidden (Generated=false) and c_ctl are not
    // written, and the kept entry is not counted.
    EXPECT_TRUE(LastJournalLine().ends_with("-> true (entries written: 5)")) << LastJournalLine();
}

TEST_F(GenerationTest, APartialPackageWritesOnlyItsListedClasses) {
    // The first symbol's code form names the class; a whole package beside it.
    ASSERT_TRUE(Generate(u"<DRPackage name='Orders'><DRObject name='w_order : 1'/></DRPackage>"
                         u"<DRPackage name='Stock'/>"));
    // Only the listed w_order is written, so app.sra is absent.
    EXPECT_EQ(EntriesOf(Orders()), (Names{{u"w_order.srw", u"w window"}}));
    EXPECT_EQ(EntriesOf(Stock()).size(), 3u);
    // One listed Orders class plus Stock's three gives 4.
    EXPECT_TRUE(LastJournalLine().ends_with("-> true (entries written: 4)")) << LastJournalLine();

    // An unselected package is left alone.
    std::filesystem::remove(Orders());
    // Orders was removed just before, so its absence afterwards shows an unlisted package is not
    // written.
    ASSERT_TRUE(Generate(u"<DRPackage name='Stock'><DRObject name='x_svc'/></DRPackage>"));
    EXPECT_FALSE(std::filesystem::exists(Orders()));
}

TEST_F(GenerationTest, RefusedDescriptionsWriteNothing) {
    struct Case {
        std::u16string description;
        // why is both the reason expected in the journal line and the message shown when a check
        // fails.
        std::string why;
    } cases[] = {
        {u"<KFTarget path='" + Target() + u"'>", "not well-formed XML"},
        {u"<!DOCTYPE KFTarget [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><KFTarget path='&e;'/>",
         "a document type is not accepted"},
        {u"<!DOCTYPE KFTarget><KFTarget path='" + Target() + u"'/>",
         "a document type is not accepted"},
        {u"<KFLibrary path='" + Target() + u"'/>", "the root element is not KFTarget"},
        {u"<KFTarget/>", "KFTarget has no path"},
        {u"<KFTarget path='" + Target() + u"'>x</KFTarget>", "KFTarget holds text"},
        {u"<KFTarget path='" + Target() + u"'><DRObject name='app'/></KFTarget>",
         "KFTarget holds other than DRPackage"},
        {u"<KFTarget path='" + Target() +
             u"'><DRPackage name='Orders'><DRObject/></DRPackage>"
             u"</KFTarget>",
         "DRPackage holds other than empty DRObject"},
        // A selection naming what the model lacks writes none of the rest either.
        {u"<KFTarget path='" + Target() +
             u"'><DRPackage name='Stock'/>"
             u"<DRPackage name='orders'/></KFTarget>",
         "no package orders"},
        {u"<KFTarget path='" + Target() +
             u"'><DRPackage name='Stock'/><DRPackage name='Orders'>"
             u"<DRObject name='w_order : 2'/></DRPackage></KFTarget>",
         "no class w_order : 2 in package Orders"},
        {u"<KFTarget path='" + Target() +
             u"'><DRPackage name='Orders'><DRObject name='c_ctl'/>"
             u"</DRPackage></KFTarget>",
         "class c_ctl is of no script kind"},
        {u"<KFTarget path=''><DRPackage name='Stock'/></KFTarget>",
         "package Stock has no library path and the target none"},
    };
    // The cases share one folder, so checking after each case that neither library exists also
    // catches a write left behind by an earlier case. The 'orders' case shows package names are
    // matched with their case. 'w_order : 2' names no symbol code in Orders.
    for (const auto& c : cases) {
        EXPECT_FALSE(Call(model, u"KestrelforgeGenerate", {c.description}).AsBool()) << c.why;
        EXPECT_NE(LastJournalLine().find("-> false (entries written: 0; " + c.why),
                  std::string::npos)
            << LastJournalLine();
        EXPECT_FALSE(std::filesystem::exists(Orders())) << c.why;
        EXPECT_FALSE(std::filesystem::exists(Stock())) << c.why;
    }
}

TEST_F(GenerationTest, WritesThatFailAnswerFalse) {
    // The fixture's switch: nothing is written.
    Fixture off;
    off.generate = false;
    // The fixture turns generation off for every call until it is replaced.
    tool.ApplyFixture(off);
    EXPECT_FALSE(Generate(u""));
    EXPECT_TRUE(LastJournalLine().ends_with(
        "-> false (entries written: 0; the fixture says generate false)"))
        << LastJournalLine();
    EXPECT_FALSE(std::filesystem::exists(Orders()));
    // Restores the default fixture so the next calls write again.
    tool.ApplyFixture(Fixture{});

    // A library that does not read is kept as it is; the other library is still written.
    const std::string broken = "not a library\r\n";
    // A file that is not a library sits where Orders' library goes.
    std::ofstream(Orders(), std::ios::binary) << broken;
    EXPECT_FALSE(Generate(u""));
    EXPECT_EQ(ReadTextFile(Orders()), broken);
    EXPECT_EQ(EntriesOf(Stock()).size(), 3u);
    // Stock's 3 entries count even though the call as a whole answers false.
    EXPECT_NE(LastJournalLine().find("-> false (entries written: 3; "), std::string::npos)
        << LastJournalLine();

    // A library in a folder that does not exist.
    model->packages[0]->SetExt(u"LibraryPath", Text(dir / "none" / "o.kfl"));
    EXPECT_FALSE(Generate(u"<DRPackage name='Orders'/>"));
    // The generator does not create missing folders.
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

TEST_F(GenerationTest, DefinitionIsTheOverrideOrBuiltFromTheClass) {
    // Wraps a class as an object value, indexed by package and then by the class's position in
    // kModel.
    auto cls = [&](std::size_t package, std::size_t i) {
        return Value(ObjectRef(model->packages[package]->classes[i]));
    };
    // The object is passed both as the callee and as the template's argument.
    auto evaluate = [&](std::u16string_view name, const Value& object) {
        return Call(object.AsObject(), u"EvaluateTemplate", {std::u16string(name), object})
            .AsString();
    };
    EXPECT_EQ(evaluate(u"definition", cls(0, 0)),
              u"global type app from application\r\nend type\r\n");
    EXPECT_EQ(evaluate(u"definition", cls(0, 1)), kOrderSource);
    // Without attributes and operations; a class without stereotype.
    EXPECT_EQ(evaluate(u"Definition", cls(1, 0)),
              u"forward\r\nglobal type d_items from gridSheet\r\nend type\r\nend forward\r\n\r\n"
              u"global type d_items from gridSheet\r\nend type\r\n");
    model->packages[1]->classes[0]->SetField(u"Stereotype", Value(u""));
    // With an empty stereotype the type derives from nonvisualobject.
    EXPECT_NE(evaluate(u"definition", cls(1, 0)).find(u"from nonvisualobject\r\n"),
              std::u16string::npos);
    // Other templates stay the class's extended attributes.
    EXPECT_EQ(evaluate(u"header", cls(0, 1)), u"");
    // An extended attribute of the template's name is what the template returns.
    model->packages[0]->classes[1]->SetExt(u"header", u"$KFExportHeader$");
    EXPECT_EQ(evaluate(u"header", cls(0, 1)), u"$KFExportHeader$");
}

} // namespace
} // namespace kf::draftora

namespace kf::draftora {
namespace {

// Reading entries back: what generation wrote reverses into the same classes.
class ReverseTest : public GenerationTest {
protected:
    // Escapes apostrophes the same way Target does, for any path.
    std::u16string Escaped(const std::filesystem::path& p) {
        auto t = Text(p);
        for (auto at = t.find(u'\''); at != std::u16string::npos; at = t.find(u'\'', at))
            t.replace(at, 1, u"&apos;");
        return t;
    }
    bool Reverse(const NodeRef& into, std::u16string_view libraries) {
        return Call(into, u"KestrelforgeReverse",
                    {u"<KFTarget path='" + Target() + u"'>" + std::u16string(libraries) +
                     u"</KFTarget>"})
            .AsBool();
    }
    // A KFLibrary with no KFObject children selects every entry of that library.
    std::u16string Whole(const std::filesystem::path& library) {
        return u"<KFLibrary path='" + Escaped(library) + u"'/>";
    }
    // Each class as "code stereotype" in package order.
    static std::vector<std::u16string> Classes(const NodeRef& m) {
        std::vector<std::u16string> out;
        for (const auto& p : m->packages)
            for (const auto& c : p->classes)
                out.push_back(c->Field(u"Code").AsString() + u" " +
                              c->Field(u"Stereotype").AsString());
        return out;
    }
};

TEST_F(ReverseTest, AGeneratedTargetReadsBackIntoTheSameClassesAndMembers) {
    ASSERT_TRUE(Generate(u""));
    // A fresh model with the language set and no packages yet.
    NodeRef back = tool.CreateModel(u"|Language=Kestrelforge");
    ASSERT_TRUE(Reverse(back, Whole(Orders()) + Whole(Stock())));
    // The five generated entries read back as five classes.
    EXPECT_TRUE(LastJournalLine().ends_with("-> true (classes read: 5)")) << LastJournalLine();

    EXPECT_EQ(Classes(back), (std::vector<std::u16string>{u"app application", u"w_order window",
                                                          u"d_items gridSheet",
                                                          u"x_svc proxyObject", u"q_stock query"}));
    // The packages take their libraries; each class shows on its package's diagram.
    ASSERT_EQ(back->packages.size(), 2u);
    // Each new package is linked to the library it came from.
    EXPECT_EQ(back->packages[0]->Ext(u"LibraryPath"), Text(Orders()));
    EXPECT_EQ(back->packages[1]->diagram->symbols.size(), 3u);
    // Members come back: each class's source is the one it was generated from.
    const NodeRef order = back->packages[0]->classes[1];
    // The definition rebuilt from the reversed members equals the generated source, so attributes
    // and operations came back whole.
    EXPECT_EQ(DefaultDefinition(*order), kOrderSource);
    EXPECT_EQ(order->attributes.size(), 2u);
    EXPECT_EQ(order->operations.size(), 2u);
}

TEST_F(ReverseTest, AnEntryReplacesItsClassInPlaceAndPicksItsStereotype) {
    ASSERT_TRUE(Generate(u""));
    // The model's own Orders package is linked to o.kfl (in another case here).
    model->packages[0]->SetExt(u"LibraryPath", Text(dir / "lib" / "O.KFL"));
    ASSERT_TRUE(Reverse(model, u"<KFLibrary path='" + Text(dir / "lib" / "o.kfl") +
                                   u"'><KFObject name='W_ORDER.SRW' type='userObject'/>"
                                   u"</KFLibrary>"));
    const auto& classes = model->packages[0]->classes;
    // Still four classes, so the entry replaced w_order where it stood and was not appended. Still
    // two packages, so the library was matched to Orders despite the case difference.
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(classes[1]->Field(u"Code").AsString(), u"w_order"); // the library's name
    // The stereotype is taken from the KFObject's type attribute.
    EXPECT_EQ(classes[1]->Field(u"Stereotype").AsString(), u"userObject");
    EXPECT_EQ(model->packages.size(), 2u);
}

TEST_F(ReverseTest, RefusedDescriptionsChangeNothing) {
    ASSERT_TRUE(Generate(u""));
    const std::u16string orders = Text(Orders());
    // Refused bodies, in order: an entry the library lacks, a library that does not exist, a
    // library without a path, a DRPackage beside the library, and a library holding text.
    for (const std::u16string& body :
         {u"<KFLibrary path='" + orders + u"'><KFObject name='missing.srw'/></KFLibrary>",
          u"<KFLibrary path='" + Text(dir / "none.kfl") + u"'/>",
          std::u16string(u"<KFLibrary><KFObject name='w_order.srw'/></KFLibrary>"),
          u"<KFLibrary path='" + orders + u"'/><DRPackage name='Orders'/>",
          u"<KFLibrary path='" + orders + u"'>text</KFLibrary>"}) {
        NodeRef into = tool.CreateModel(u"");
        EXPECT_FALSE(Reverse(into, body)) << kf::support::Utf16ToUtf8(body);
        // A refused description adds no package to the model it was given.
        EXPECT_TRUE(into->packages.empty());
    }
    // The fixture's switch refuses every description.
    Fixture fixture;
    fixture.reverse = false;
    tool.ApplyFixture(fixture);
    NodeRef into = tool.CreateModel(u"");
    EXPECT_FALSE(Reverse(into, Whole(Orders())));
    // Even a whole, readable library is refused while reverse is off.
    EXPECT_TRUE(LastJournalLine().ends_with("(classes read: 0; the fixture says reverse false)"));
}

} // namespace
} // namespace kf::draftora
