// The generation run after the dialog's OK, over model files in a temporary folder: the
// in-memory tool reads the models, the in-memory IDE writes real target and library files,
// and a file-system seam of the test fails chosen operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kf/automation/names.h"
#include "kf/draftora/tool.h"
#include "kf/model/generation/generation.h"
#include "kf/model/generation/newtarget.h"
#include "kf/model/resources.h"
#include "kf/model/selection/kinds.h"
#include "kf/pluginhost/memoryhost.h"
#include "kf/support/files.h"
#include "kf/support/utf16.h"

namespace kf::model::generation {
namespace {

namespace fs = std::filesystem;
using automation::AutoObject;
using automation::Call;
using automation::Get;
using automation::InvokeKind;
using automation::InvokeResult;
using automation::ObjectRef;
using automation::Value;
using selection::GenerationChoices;
using selection::OkOutcome;
using selection::SelectionTree;

std::u16string U16(const std::string& s) {
    return support::Utf8ToUtf16(s).value();
}
std::u16string U16(const fs::path& p) {
    return p.u16string();
}
std::string Bytes(const fs::path& p) {
    return support::ReadWholeFile(p).value_or("<missing>");
}

// The tool's model with KestrelforgeGenerate answered by the test.
class Model final : public AutoObject {
public:
    explicit Model(ObjectRef inner) : inner_(std::move(inner)) {}
    std::vector<std::u16string> descriptions;
    bool answer = true;
    InvokeResult Invoke(std::u16string_view member, InvokeKind kind,
                        std::span<const Value> args) override {
        if (automation::EqualsNoCase(member, u"KestrelforgeGenerate")) {
            descriptions.push_back(args.empty() ? u"" : args[0].AsString());
            return InvokeResult::Ok(Value(answer));
        }
        return inner_->Invoke(member, kind, args);
    }
    bool HasMember(std::u16string_view member) override {
        return automation::EqualsNoCase(member, u"KestrelforgeGenerate") ||
               inner_->HasMember(member);
    }

private:
    ObjectRef inner_;
};

// The real file system, with operations that fail when the test says so: "<op>" fails the
// operation for every file, "<op>:<file name>" for that file only.
class Files final : public FileSystem {
public:
    std::set<std::u16string> failing;
    std::vector<std::u16string> calls;

    bool Exists(std::u16string_view path) override { return RealFileSystem().Exists(path); }
    std::u16string Delete(std::u16string_view path) override {
        return Fails(u"delete", path) ? Refused(path) : RealFileSystem().Delete(path);
    }
    std::u16string Move(std::u16string_view from, std::u16string_view to) override {
        return Fails(u"move", from) ? Refused(from) : RealFileSystem().Move(from, to);
    }
    std::u16string Copy(std::u16string_view from, std::u16string_view to) override {
        return Fails(u"copy", to) ? Refused(to) : RealFileSystem().Copy(from, to);
    }
    std::u16string Create(std::u16string_view path, std::string_view bytes) override {
        return Fails(u"create", path) ? Refused(path) : RealFileSystem().Create(path, bytes);
    }

private:
    bool Fails(std::u16string_view op, std::u16string_view path) {
        calls.push_back(std::u16string(op) + u" " + std::u16string(path));
        const auto name = fs::path(std::u16string(path)).filename().u16string();
        return failing.count(std::u16string(op)) || failing.count(std::u16string(op) + u":" + name);
    }
    static std::u16string Refused(std::u16string_view path) {
        return std::u16string(path) + u": refused by the test";
    }
};

// One package of a fixture model: its code, its LibraryPath (empty: derived) and classes
// as "code stereotype".
struct Package {
    std::string code;
    std::string libraryPath;
    std::vector<std::pair<std::string, std::string>> classes;
};

class Generation : public ::testing::Test {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kf_generation_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    std::string P(const std::string& name) const { return (dir / name).string(); }

    // Writes the model file, opens it in the tool and fills the tree as the dialog does:
    // everything checked.
    void OpenModel(const std::vector<Package>& packages, const std::string& targetPath = "",
                   const std::string& language = "Kestrelforge") {
        std::string text =
            "draftora-model 1\nmodel Name=\"Sales\" Code=\"SALES\"\n  language Name=\"" + language +
            "\"\n";
        if (!targetPath.empty())
            text += "  ext name=\"TargetPath\" value=\"" + targetPath + "\"\n";
        int id = 0;
        for (const auto& p : packages) {
            text += "  package id=" + std::to_string(++id) + " Name=\"" + p.code + "\" Code=\"" +
                    p.code + "\"\n";
            if (!p.libraryPath.empty())
                text += "    ext name=\"LibraryPath\" value=\"" + p.libraryPath + "\"\n";
            for (const auto& [code, stereotype] : p.classes)
                text += "    class id=" + std::to_string(++id) + " Name=\"" + code + "\" Code=\"" +
                        code + "\" Stereotype=\"" + stereotype + "\" Generated=true\n";
        }
        modelFile = dir / "sales.oom";
        if (auto open = tool.FindModel(U16(modelFile)))
            tool.CloseModel(open); // read afresh
        std::ofstream(modelFile, std::ios::binary) << text;
        model = std::make_shared<Model>(tool.OpenModel(U16(modelFile)));

        tree = SelectionTree();
        tree.AddRoot(U16(modelFile), selection::kModelImage, model);
        const ObjectRef list = Get(model, u"Packages").AsObject();
        for (std::int32_t i = 0; i < Get(list, u"Count").AsInt(); ++i) {
            const ObjectRef package = Get(list, u"Item", {i}).AsObject();
            const auto item = tree.Add(SelectionTree::kRoot, Get(package, u"Name").AsString(),
                                       selection::kPackageImage, package);
            const ObjectRef classes = Call(package, u"GetCollection", {u"Classes"}).AsObject();
            for (std::int32_t c = 0; c < Get(classes, u"Count").AsInt(); ++c) {
                const ObjectRef cls = Get(classes, u"Item", {c}).AsObject();
                const auto* kind = selection::FindKind(Get(cls, u"Stereotype").AsString());
                tree.Add(item, Get(cls, u"Code").AsString(), kind ? kind->image : 4, cls);
            }
        }
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        choices = {};
        choices.model = model;
        choices.tree = &tree;
        choices.targetPath = targetPath.empty() ? U16(dir / "sales.kft") : U16(targetPath);
        choices.mode = fs::exists(fs::path(choices.targetPath)) ? selection::kModeReplaceObjects
                                                                : selection::kModeNewTarget;
        choices.mainPackage = Get(list, u"Item", {0}).AsObject();
    }

    OkOutcome RunIt() { return RunGeneration(host, choices, files); }

    // The messages the run showed, as "message: <text>" lines.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& line : transcript.Lines())
            if (line.rfind("message: ", 0) == 0)
                out.push_back(line);
        return out;
    }
    std::vector<std::string> HostCalls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : transcript.Lines())
            if (line.find(prefix) != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Whether the message was shown, with style 0.
    bool Showed(std::int32_t id, std::u16string_view argument = {}) const {
        std::u16string text(Text(id));
        if (auto at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, argument);
        const std::string want = "message: " + pluginhost::QuoteText(text) + " style=0 -> 1";
        for (const auto& line : transcript.Lines())
            if (line == want)
                return true;
        return false;
    }
    bool ShowedText(const std::string& part) const {
        for (const auto& line : Messages())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Runs a first generation into a new target, then starts afresh on the same model.
    void MakeExistingTarget(const std::vector<Package>& packages,
                            const std::string& targetPath = "") {
        OpenModel(packages, targetPath);
        ASSERT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
        tool.CloseModel(tool.FindModel(U16(modelFile)));
        OpenModel(packages, targetPath);
        ASSERT_EQ(choices.mode, selection::kModeReplaceObjects);
    }

    fs::path dir;
    fs::path modelFile;
    pluginhost::Transcript transcript;
    pluginhost::HostServices services{transcript};
    pluginhost::MemoryPluginHost host{services, nullptr};
    draftora::Tool tool;
    std::shared_ptr<Model> model;
    SelectionTree tree;
    GenerationChoices choices;
    Files files;
};

std::vector<Package> Sales(const std::string& folder) {
    return {{"sales", folder + "/sales.kfl", {{"sales", "application"}, {"w_main", "window"}}},
            {"orders", folder + "/orders.kfl", {{"n_order", "userObject"}}}};
}

TEST(Templates, DecodingPlaceholdersAndReferences) {
    // A leading mark is dropped, a further one ends the text.
    const std::string bytes("\xFF\xFE"
                            "a\0b\0\xFF\xFE"
                            "c\0",
                            8);
    EXPECT_EQ(DecodeTemplate(bytes), u"ab");
    EXPECT_EQ(DecodeTemplate(std::string("x\0", 2)), u"x");

    auto names = [](std::u16string_view n) {
        return n == u"A" ? std::u16string(u"[a]") : std::u16string();
    };
    EXPECT_EQ(FillPlaceholders(u"1$$A$$2$$B$$3$$A$$", names), u"1[a]23[a]");
    EXPECT_EQ(FillPlaceholders(u"x$$A", names), u"x[a]"); // unclosed: the rest is the name
    EXPECT_EQ(FillPlaceholders(u"$$$$", names), u"");
    EXPECT_EQ(DoubleBackslashes(u"lib\\a\\\\b"), u"lib\\\\a\\\\\\\\b");

    // The target's five lines, each ending in CR LF; the application source.
    const std::u16string target = TemplateText(kTargetTemplate);
    EXPECT_EQ(target, u"Save Format v3.0(19990112)\r\nappname \"$$APPNAME$$\";\r\n"
                      u"applib \"$$LIBNAME$$\";\r\nliblist \"$$LIBNAME$$\";\r\ntype \"kf\";\r\n");
    const std::u16string app = TemplateText(kApplicationTemplate);
    for (auto part :
         {u"global type $$APPNAME$$ from application", u"global transaction sqlca",
          u"global dynamicdescriptionarea sqlda", u"global dynamicstagingarea sqlsa",
          u"global error error", u"global message message", u"string appname = \"$$APPNAME$$\"",
          u"on $$APPNAME$$.create", u"on $$APPNAME$$.destroy", u"destroy(message)"})
        EXPECT_NE(app.find(part), std::u16string::npos) << support::Utf16ToUtf8(part);
    EXPECT_EQ(app.find(u'\uFEFF'), std::u16string::npos);
    EXPECT_TRUE(TemplateText(10402).empty());
}

// The new target's bytes, in the ANSI code page, with a name that is not ASCII.
TEST_F(Generation, NewTargetEqualsTheGolden) {
    const auto target = U16(dir / "caisse.kft");
    const auto library = U16(dir / "caisse.kfl");
    ASSERT_EQ(CreateTarget(host, files, target, library, u"caisse_\u00e9t\u00e9"), u"");
    EXPECT_EQ(Bytes(dir / "caisse.kft"),
              Bytes(fs::path(KF_GENERATION_TEST_DATA) / "newtarget.kft"));
    const auto lib = pluginhost::Library::Load(dir / "caisse.kfl");
    ASSERT_EQ(lib.Entries().size(), 1u);
    EXPECT_EQ(lib.Entries()[0].name, u"caisse_\u00e9t\u00e9.sra");
    EXPECT_NE(lib.Entries()[0].source.find(u"string appname = \"caisse_\u00e9t\u00e9\""),
              std::u16string::npos);
}

// Whatever step of the target or its library fails, neither file is left.
TEST_F(Generation, ANewTargetThatCannotCompleteLeavesNothing) {
    struct Case {
        std::u16string failing;
        bool targetExists, libraryExists;
    };
    for (const auto& c : std::vector<Case>{{u"create:t.kft", false, false},
                                           {u"create:t.kfl", false, false},
                                           {u"", true, false},
                                           {u"", false, true}}) {
        SCOPED_TRACE(support::Utf16ToUtf8(c.failing));
        fs::remove(dir / "t.kft");
        fs::remove(dir / "t.kfl");
        if (c.targetExists)
            std::ofstream(dir / "t.kft") << "old";
        if (c.libraryExists)
            std::ofstream(dir / "t.kfl") << "old";
        files.failing = {c.failing};
        EXPECT_NE(CreateTarget(host, files, U16(dir / "t.kft"), U16(dir / "t.kfl"), u"t"), u"");
        EXPECT_EQ(fs::exists(dir / "t.kft"), c.targetExists);
        EXPECT_EQ(fs::exists(dir / "t.kfl"), c.libraryExists);
        if (c.targetExists) {
            EXPECT_EQ(Bytes(dir / "t.kft"), "old");
        }
        if (c.libraryExists) {
            EXPECT_EQ(Bytes(dir / "t.kfl"), "old");
        }
    }
    // The host refusing the library: the target goes again.
    files.failing.clear();
    fs::remove(dir / "t.kft");
    fs::remove(dir / "t.kfl");
    fs::create_directories(dir / "t.kfl.dir");
    EXPECT_NE(CreateTarget(host, files, U16(dir / "t.kft"), U16(dir / "t.kfl.dir"), u"t"), u"");
    EXPECT_FALSE(fs::exists(dir / "t.kft"));
}

TEST_F(Generation, NewTargetIsCreatedAttachedLinkedAndGenerated) {
    OpenModel(Sales(dir.string()));
    // One class unchecked: its package is listed partially.
    tree.UserSetChecked(tree.Children(tree.Children(SelectionTree::kRoot)[0])[1], false);
    ASSERT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());

    const auto target = pluginhost::Target::Load(dir / "sales.kft");
    EXPECT_EQ(target.GetProperty(u"appname"), u"sales");
    EXPECT_EQ(target.GetProperty(u"applib"), u"sales.kfl");
    EXPECT_EQ(target.GetProperty(u"liblist"), u"sales.kfl;orders.kfl");
    EXPECT_EQ(target.GetAttribute(u"oompath"), U16(modelFile));
    EXPECT_EQ(target.LibrarySearchPath(), U16(P("sales.kfl") + ";" + P("orders.kfl")));
    EXPECT_TRUE(fs::exists(dir / "orders.kfl"));
    ASSERT_EQ(model->descriptions.size(), 1u);
    EXPECT_EQ(model->descriptions[0], u"<KFTarget path='" + U16(P("sales.kft")) +
                                          u"'><DRPackage name='sales'><DRObject name='sales'/>"
                                          u"</DRPackage><DRPackage name='orders'/></KFTarget>");
    EXPECT_EQ(HostCalls("AttachTarget").size(), 1u);
}

TEST_F(Generation, ExistingTargetInEachMode) {
    const auto packages = Sales(dir.string());
    MakeExistingTarget(packages);
    const std::string before = Bytes(dir / "sales.kft");
    std::ofstream(dir / "orders.kfl", std::ios::app) << "";

    // Mode 4: nothing deleted, the libraries stay listed once.
    const auto ordersBefore = Bytes(dir / "orders.kfl");
    EXPECT_EQ(RunIt(), OkOutcome::Ok);
    EXPECT_EQ(Bytes(dir / "orders.kfl"), ordersBefore);
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").GetProperty(u"liblist"),
              u"sales.kfl;orders.kfl");

    // Mode 3: the selected libraries are made anew (the application library from the
    // template again).
    choices.mode = selection::kModeReplaceLibraries;
    pluginhost::Library extra(dir / "orders.kfl");
    extra.Put({u"stale.sru", u"u", u"x"});
    extra.Save();
    EXPECT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_FALSE(pluginhost::Library::Load(dir / "orders.kfl").Find(u"stale.sru"));
    EXPECT_TRUE(pluginhost::Library::Load(dir / "sales.kfl").Find(u"sales.sra"));
    EXPECT_FALSE(fs::exists(P("orders.kfl.kf-replaced")));

    // Mode 2 with the derived target path: the target itself is made anew.
    pluginhost::Target old = pluginhost::Target::Load(dir / "sales.kft");
    old.SetProperty(u"appname", u"stale");
    old.Save();
    choices.mode = selection::kModeReplaceTarget;
    EXPECT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").GetProperty(u"appname"), u"sales");
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find("replaced"), std::string::npos) << entry.path();
    (void)before;
}

TEST_F(Generation, RefusalsChangeNoFile) {
    struct Case {
        const char* name;
        std::int32_t message;
        std::string argument;
        std::function<void(Generation&)> setup;
    };
    const std::vector<Case> cases = {
        {"checked in", 40106, "",
         [](Generation& g) {
             g.services.fixture
                 .sourceControl[automation::FoldCase(U16(g.P("orders.kfl")) + u"|n_order.sru")] = 1;
         }},
        {"target path", 40107, "sales.pdm",
         [](Generation& g) { g.OpenModel(Sales(g.dir.string()), g.P("sales.pdm")); }},
        {"library path", 40108, "orders.lib",
         [](Generation& g) {
             auto packages = Sales(g.dir.string());
             packages[1].libraryPath = g.P("orders.lib");
             g.OpenModel(packages);
         }},
        {"application class", 40104, "",
         [](Generation& g) {
             auto packages = Sales(g.dir.string());
             packages[0].classes.erase(packages[0].classes.begin());
             g.OpenModel(packages);
             g.choices.backup = true;
         }},
        {"without backup", 40109, "",
         [](Generation& g) {
             auto packages = Sales(g.dir.string());
             packages[0].classes.erase(packages[0].classes.begin());
             g.OpenModel(packages);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcript = {};
        services.fixture = {};
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (tool.FindModel(U16(dir / "sales.oom")))
            tool.CloseModel(tool.FindModel(U16(dir / "sales.oom")));
        OpenModel(Sales(dir.string()));
        c.setup(*this);
        std::ofstream(dir / "orders.kfl") << "keep";
        std::ofstream(dir / "orders.kf_") << "old backup";
        choices.backup = c.message != 40109;
        EXPECT_EQ(RunIt(), OkOutcome::StayOpen);
        EXPECT_TRUE(Showed(c.message, c.argument.empty() ? u"" : U16(P(c.argument))))
            << ::testing::PrintToString(Messages());
        EXPECT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());
        EXPECT_FALSE(fs::exists(dir / "sales.kft"));
        EXPECT_FALSE(fs::exists(dir / "sales.kfl"));
        EXPECT_EQ(Bytes(dir / "orders.kfl"), "keep");
        EXPECT_EQ(Bytes(dir / "orders.kf_"), "old backup");
        EXPECT_TRUE(model->descriptions.empty());
    }
}

} // namespace
} // namespace kf::model::generation
