/*
 * Tests for the text model file that ReadModel parses and WriteModel emits. Each test reads text
 * into objects owned by a Tool, then inspects them only through the automation layer's Get and
 * Call, by member names such as Packages, Classes, Symbols and Item. The tests check four things:
 * values and object links, a write-read-write round trip, symbols that carry their own Code and
 * Name, and diagram class kinds. Malformed input must throw FileError with a message that starts
 * with the file name and line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kf/draftora/modelfile.h"
#include "kf/draftora/tool.h"

namespace kf::draftora {
namespace {

using kf::automation::Call;
using kf::automation::Get;

// KF_DRAFTORA_TEST_DATA is the test data folder given at build time.
std::string Sample() {
    return ReadTextFile(std::filesystem::path(KF_DRAFTORA_TEST_DATA) / "models/sales.oom");
}

TEST(ModelFile, ReadsTheObjectsAndTheirValues) {
    Tool tool;
    auto model = ReadModel(tool, Sample(), "sales.oom");
    EXPECT_EQ(Get(model, u"Name").AsString(), u"Sales");
    EXPECT_EQ(Get(Get(model, u"ObjectLanguage").AsObject(), u"Name").AsString(), u"Kestrelforge");
    EXPECT_EQ(Call(model, u"GetExtendedAttribute", {u"TargetPath"}).AsString(),
              u"C:\\work\\sales.kft");
    auto package = Call(Get(model, u"Packages").AsObject(), u"Item", {0}).AsObject();
    auto classes = Get(package, u"Classes").AsObject();
    ASSERT_EQ(Get(classes, u"Count").AsInt(), 2);
    auto app = Call(classes, u"Item", {0}).AsObject();
    // A class has no InitialValue and gives the Empty kind, while its attribute's InitialValue is
    // text that keeps its quotes.
    EXPECT_EQ(Get(app, u"InitialValue").kind(), Value::Kind::Empty);
    auto attr = Call(Get(app, u"Attributes").AsObject(), u"Item", {0}).AsObject();
    EXPECT_EQ(Get(attr, u"InitialValue").AsString(), u"\"sales\"");
    EXPECT_EQ(Call(app, u"EvaluateTemplate", {u"definition", app}).AsString(),
              u"global type sales from application\r\nend type");
    auto window = Call(classes, u"Item", {1}).AsObject();
    EXPECT_EQ(Get(window, u"Generated"), Value(false));
    EXPECT_EQ(Get(window, u"Count"), Value()); // not a member of classes: kept, not served
    auto symbols = Get(Get(package, u"DefaultDiagram").AsObject(), u"Symbols").AsObject();
    ASSERT_EQ(Get(symbols, u"Count").AsInt(), 2);
    auto symbol = Call(symbols, u"Item", {1}).AsObject();
    // The symbol gives back the same object reference as the class it shows.
    EXPECT_EQ(Get(symbol, u"Object").AsObject(), window);
    EXPECT_EQ(Get(symbol, u"ObjectLocation").AsString(), u"<Model>::Orders");
    // GetPackage resolves to the package that holds the symbol, here the one with code orders.
    EXPECT_EQ(Get(Call(symbol, u"GetPackage").AsObject(), u"Code").AsString(), u"orders");
}

TEST(ModelFile, SaveThenOpenGivesTheSameModel) {
    Tool tool;
    auto model = ReadModel(tool, Sample(), "sales.oom");
    // The first write is compared with a second write after reading it back, not with Sample's
    // text, so only WriteModel's own formatting must be stable.
    std::string once = WriteModel(*model);
    Tool other;
    auto again = ReadModel(other, once, "saved.oom");
    EXPECT_EQ(WriteModel(*again), once);
    // Every value kind survives, including the ones no member serves.
    for (auto key : {"Count=3", "Flags=4294967295u", "Delta=-12", "Generated=false",
                     "InitialValue=\"\\\"sales\\\"\"",
                     "value=\"global type sales from "
                     "application\\r\\nend type\""})
        EXPECT_NE(once.find(key), std::string::npos) << key;
}

TEST(ModelFile, ASymbolMayShowItsClassUnderItsOwnCodeAndName) {
    const std::string text = "draftora-model 1\nmodel\n  package id=1 Name=\"P\"\n"
                             "    diagram\n"
                             "      symbol ref=2 Code=\"w_order : 2\" Name=\"Order 2\"\n"
                             "      symbol ref=2\n"
                             "    class id=2 Name=\"Order\" Code=\"w_order\"\n";
    Tool tool;
    auto model = ReadModel(tool, text, "m.oom");
    auto package = Call(Get(model, u"Packages").AsObject(), u"Item", {0}).AsObject();
    auto symbols = Get(Get(package, u"DefaultDiagram").AsObject(), u"Symbols").AsObject();
    auto own = Call(symbols, u"Item", {0}).AsObject();
    auto plain = Call(symbols, u"Item", {1}).AsObject();
    EXPECT_EQ(Get(own, u"Code").AsString(), u"w_order : 2");
    EXPECT_EQ(Get(own, u"Name").AsString(), u"Order 2");
    EXPECT_EQ(Get(Get(own, u"Object").AsObject(), u"Code").AsString(), u"w_order");
    // A symbol without its own Code and Name shows those of its class.
    EXPECT_EQ(Get(plain, u"Code").AsString(), u"w_order");
    EXPECT_EQ(Get(plain, u"Name").AsString(), u"Order");
    // Written back, only the first symbol keeps its Code and Name, so the class's values are not
    // copied into the second one.
    EXPECT_EQ(WriteModel(*model), "draftora-model 1\nmodel\n  package id=1 Name=\"P\"\n"
                                  "    diagram\n"
                                  "      symbol ref=2 Code=\"w_order : 2\" Name=\"Order 2\"\n"
                                  "      symbol ref=2\n"
                                  "    class id=2 Name=\"Order\" Code=\"w_order\"\n");
}

TEST(ModelFile, APhysicalModelsDiagramsNameTheirClass) {
    Tool tool;
    // 0xCDE44E20, the physical diagram class, and a diagram of the model's own class.
    auto model = ReadModel(tool,
                           "draftora-model 1\nmodel Name=\"Stock\" Code=\"STOCK\"\n"
                           "  diagram Name=\"Physical_1\" Class=3454291488u\n"
                           "  package Name=\"Other\" Code=\"other\" id=1\n"
                           "    diagram Name=\"Plain\"\n",
                           "stock.pdm");
    const kf::automation::ObjectRef physical = Get(model, u"DefaultDiagram").AsObject();
    // 3454291488u in the model text is the same bits as 0xCDE44E20. Cast to int32 it is negative,
    // which is how ClassKind reports it.
    const std::int32_t physicalClass = static_cast<std::int32_t>(0xCDE44E20u);
    EXPECT_EQ(Get(physical, u"ClassKind").AsInt(), physicalClass);
    EXPECT_TRUE(Call(physical, u"IsKindOf", {physicalClass}).AsBool());
    // The physical class kind also counts as the general diagram class.
    EXPECT_TRUE(Call(physical, u"IsKindOf", {kf::automation::kDiagramClass}).AsBool());
    const auto packages = Get(model, u"Packages").AsObject();
    const auto plain = Get(Get(packages, u"Item", {0}).AsObject(), u"DefaultDiagram").AsObject();
    EXPECT_FALSE(Call(plain, u"IsKindOf", {physicalClass}).AsBool());
    // A diagram without a Class key takes the plain diagram class.
    EXPECT_EQ(Get(plain, u"ClassKind").AsInt(), kf::automation::kDiagramClass);
}

TEST(ModelFile, MalformedFilesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "m.oom:0: empty model file"},
        {"model Name=\"x\"\n", "m.oom:1: not a model file"},
        {"draftora-model 2\n", "m.oom:1: unsupported model file version 2"},
        {"draftora-model 1\npackage id=1\n", "m.oom:2: expected 'model' at the top level"},
        {"draftora-model 1\nmodel\n  class id=1\n", "m.oom:3: 'class' cannot appear in 'model'"},
        {"draftora-model 1\nmodel\n   package\n", "m.oom:3: indentation must be"},
        {"draftora-model 1\nmodel\n\tpackage\n", "m.oom:3: tabs are not allowed"},
        {"draftora-model 1\nmodel\n    package\n", "m.oom:3: indented too deep"},
        {"draftora-model 1\nmodel Name=\"open\n", "m.oom:2: unterminated quoted text"},
        {"draftora-model 1\nmodel Name=\"a\\qb\"\n", "m.oom:2: unknown escape"},
        {"draftora-model 1\nmodel Name=maybe\n", "m.oom:2: bad value 'maybe'"},
        {"draftora-model 1\nmodel N=9999999999\n", "m.oom:2: number out of range"},
        {"draftora-model 1\nmodel Name\n", "m.oom:2: expected key=value"},
        {"draftora-model 1\nmodel\n  package id=1\n  package id=1\n", "m.oom:4: id 1 is used"},
        {"draftora-model 1\nmodel\n  diagram\n    symbol ref=7\n", "m.oom:4: ref 7 names no"},
        {"draftora-model 1\nmodel\n  diagram\n    symbol ref=1 Stereotype=\"x\"\n",
         "m.oom:4: a symbol takes only ref=, Code= and Name="},
        {"draftora-model 1\nmodel\n  diagram\n    symbol ref=1 Code=3\n",
         "m.oom:4: a symbol's Code is a text"},
        {"draftora-model 1\nmodel\n  diagram\n  diagram\n", "m.oom:4: a second diagram"},
        {"draftora-model 1\nmodel\nmodel\n", "m.oom:3: a second model"},
        {"draftora-model 1\nmodel\n  ext value=\"v\"\n", "m.oom:3: ext without a name"},
        {"draftora-model 1\nmodel\n  ext name=\"a\"\n    ext name=\"b\"\n",
         "m.oom:4: 'ext' cannot appear in 'ext'"},
        {"draftora-model 1\n# only a comment\n", "m.oom:2: no model in the file"},
    };
    for (const auto& c : cases) {
        Tool tool;
        try {
            ReadModel(tool, c.text, "m.oom");
            // Reaching this line means no FileError was thrown.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u)
                << "got: " << e.what() << "\nwanted: " << c.error;
        }
    }
}

} // namespace
} // namespace kf::draftora
