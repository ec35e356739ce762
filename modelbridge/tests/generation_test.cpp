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

#include <unistd.h>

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

// Only valid UTF-8 is passed here; value() is taken without a check.
std::u16string U16(const std::string& s) {
    return support::Utf8ToUtf16(s).value();
}
std::u16string U16(const fs::path& p) {
    return p.u16string();
}
// A file that cannot be read gives "<missing>", so comparing it with expected bytes fails visibly
// instead of matching an empty file.
std::string Bytes(const fs::path& p) {
    return support::ReadWholeFile(p).value_or("<missing>");
}

// The tool's model, with the descriptions handed to KestrelforgeGenerate kept; the tool
// writes the classes unless the test answers false in its place.
class Model final : public AutoObject {
public:
    explicit Model(ObjectRef inner) : inner_(std::move(inner)) {}
    std::vector<std::u16string> descriptions;
    bool answer = true;
    // Every KestrelforgeGenerate call records its first argument (an empty text when there is
    // none). With answer false it returns false without reaching the tool, so no class is written.
    // All other members pass straight to the tool's object.
    InvokeResult Invoke(std::u16string_view member, InvokeKind kind,
                        std::span<const Value> args) override {
        // Member names are matched without regard to case.
        if (automation::EqualsNoCase(member, u"KestrelforgeGenerate")) {
            descriptions.push_back(args.empty() ? u"" : args[0].AsString());
            if (!answer)
                return InvokeResult::Ok(Value(false));
        }
        return inner_->Invoke(member, kind, args);
    }
    // Reports the recorded member even when the inner object lacks it, so a caller that checks
    // before calling still reaches Invoke.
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
    // Entries take the form "copy" for every file, or "copy:orders.kfl" for that file name only.
    std::set<std::u16string> failing;
    // Each write operation that was checked, as "op path", in call order.
    std::vector<std::u16string> calls;

    // Queries are never failed; only the four writing operations go through Fails.
    bool Exists(std::u16string_view path) override { return RealFileSystem().Exists(path); }
    bool IsReadOnly(std::u16string_view path) override { return RealFileSystem().IsReadOnly(path); }
    std::u16string Delete(std::u16string_view path) override {
        return Fails(u"delete", path) ? Refused(path) : RealFileSystem().Delete(path);
    }
    std::u16string Move(std::u16string_view from, std::u16string_view to) override {
        // Move is matched on its source file name, while Copy is matched on its destination, so
        // "copy:<name>" names the file being written.
        return Fails(u"move", from) ? Refused(from) : RealFileSystem().Move(from, to);
    }
    std::u16string Copy(std::u16string_view from, std::u16string_view to) override {
        return Fails(u"copy", to) ? Refused(to) : RealFileSystem().Copy(from, to);
    }
    std::u16string Create(std::u16string_view path, std::string_view bytes) override {
        return Fails(u"create", path) ? Refused(path) : RealFileSystem().Create(path, bytes);
    }

private:
    // Logs the call before deciding. Only the file name is compared: for op "create" and path
    // "/tmp/x/t.kft", both "create" and "create:t.kft" fail it, whatever the folder.
    bool Fails(std::u16string_view op, std::u16string_view path) {
        calls.push_back(std::u16string(op) + u" " + std::u16string(path));
        const auto name = fs::path(std::u16string(path)).filename().u16string();
        return failing.count(std::u16string(op)) || failing.count(std::u16string(op) + u":" + name);
    }
    // The refusal is a non-empty text, as a failing real operation returns; ShowedText later looks
    // for its suffix among the shown messages.
    static std::u16string Refused(std::u16string_view path) {
        return std::u16string(path) + u": refused by the test";
    }
};

// One package of a fixture model: its code, its LibraryPath (empty: derived) and classes
// as "code stereotype".
struct Package {
    // Used as both Name and Code of the package.
    std::string code;
    // When empty, no LibraryPath extended attribute is written, and the library path is left to be
    // derived.
    std::string libraryPath;
    std::vector<std::pair<std::string, std::string>> classes;
};

class Generation : public ::testing::Test {
public:
    void SetUp() override {
        // The pid and the test name keep concurrent runs and separate tests from sharing a folder.
        dir = fs::temp_directory_path() /
              ("kf_generation_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run that stopped before its teardown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner permissions are added back before the removal, and errors are ignored, so teardown
        // cannot fail a test.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    std::string P(const std::string& name) const { return (dir / name).string(); }

    // Writes the model file, opens it in the tool and fills the tree as the dialog does:
    // everything checked.
    void OpenModel(const std::vector<Package>& packages, const std::string& targetPath = "",
                   const std::string& language = "Kestrelforge") {
        // Builds the tool's text model format. Ids run across packages and classes: Sales gives
        // package sales id 1, its classes ids 2 and 3, package orders id 4 and n_order id 5.
        std::string text =
            "draftora-model 1\nmodel Name=\"Sales\" Code=\"SALES\"\n  language Name=\"" + language +
            "\"\n";
        // TargetPath is written only when given; otherwise the target is derived as sales.kft in
        // the test folder.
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
        // An already open model is closed, so the tool reads the file written next and not the
        // contents it read before.
        if (auto open = tool.FindModel(U16(modelFile)))
            tool.CloseModel(open); // read afresh
        std::ofstream(modelFile, std::ios::binary) << text;
        // The tool's model is wrapped so that generate calls are recorded or refused.
        model = std::make_shared<Model>(tool.OpenModel(U16(modelFile)));

        // The tree mirrors the dialog: the model file as root, one node per package, and each
        // class under its package, with the image of its stereotype's kind or 4 when the
        // stereotype is unknown.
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
        // Everything is checked, as the dialog starts; tests uncheck nodes afterwards.
        tree.CheckWithDescendants(SelectionTree::kRoot, true);
        // Choices are reset, so settings such as backup from an earlier OpenModel do not carry
        // over.
        choices = {};
        choices.model = model;
        choices.tree = &tree;
        choices.targetPath = targetPath.empty() ? U16(dir / "sales.kft") : U16(targetPath);
        // An existing target file chooses replacing objects, otherwise a new target is made.
        choices.mode = support::IsExistingFile(choices.targetPath) ? selection::kModeReplaceObjects
                                                                   : selection::kModeNewTarget;
        // The first package is the main one; in Sales it holds the application class "sales".
        choices.mainPackage = Get(list, u"Item", {0}).AsObject();
    }

    OkOutcome RunIt() { return RunGeneration(host, choices, files); }

    // The messages the run showed, as "message: <text>" lines.
    std::vector<std::string> Messages() const {
        // rfind at position 0 is a prefix test, so only lines that start with "message: " count.
        std::vector<std::string> out;
        for (const auto& line : transcript.Lines())
            if (line.rfind("message: ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Matches the prefix anywhere in a line, not only at its start.
    std::vector<std::string> HostCalls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : transcript.Lines())
            if (line.find(prefix) != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Whether the message was shown, with style 0.
    bool Showed(std::int32_t id, std::u16string_view argument = {}) const {
        // Only the first "%s" of the message text is replaced. The line must match exactly, so the
        // same text with another style or argument does not count.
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
        // Closing the model makes the second OpenModel read the file afresh, and the target
        // written by the first run now exists, so the mode becomes replace objects.
        tool.CloseModel(tool.FindModel(U16(modelFile)));
        OpenModel(packages, targetPath);
        ASSERT_EQ(choices.mode, selection::kModeReplaceObjects);
    }

    fs::path dir;
    fs::path modelFile;
    // Declaration order matters: members are built in this order, and services takes transcript,
    // then host takes services, by reference.
    pluginhost::Transcript transcript;
    pluginhost::HostServices services{transcript};
    pluginhost::MemoryPluginHost host{services, nullptr};
    draftora::Tool tool;
    std::shared_ptr<Model> model;
    SelectionTree tree;
    GenerationChoices choices;
    // Every run goes through this seam, so a test fails operations only by filling failing.
    Files files;
};

// Two packages with libraries in the given folder: sales with the application class and a window,
// and orders with one user object.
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
    // Without a leading mark the bytes are still read as UTF-16LE: "x\0" is the single unit "x".
    EXPECT_EQ(DecodeTemplate(std::string("x\0", 2)), u"x");

    // Only "A" has a value; any other name fills in empty.
    auto names = [](std::u16string_view n) {
        return n == u"A" ? std::u16string(u"[a]") : std::u16string();
    };
    // Trace: "1", then A gives "[a]", "2", then B gives nothing, "3", then A gives "[a]", so the
    // result is "1[a]23[a]".
    EXPECT_EQ(FillPlaceholders(u"1$$A$$2$$B$$3$$A$$", names), u"1[a]23[a]");
    EXPECT_EQ(FillPlaceholders(u"x$$A", names), u"x[a]"); // unclosed: the rest is the name
    // An empty name between two markers resolves to empty as well.
    EXPECT_EQ(FillPlaceholders(u"$$$$", names), u"");
    // Each backslash is doubled: one backslash becomes two, and a pair becomes four.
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
    // The application text carries no byte-order mark.
    EXPECT_EQ(app.find(u'\uFEFF'), std::u16string::npos);
    // This id yields an empty text rather than a failure.
    EXPECT_TRUE(TemplateText(10402).empty());
}

// The new target's bytes, in the ANSI code page, with a name that is not ASCII.
TEST_F(Generation, NewTargetEqualsTheGolden) {
    const auto target = U16(dir / "caisse.kft");
    const auto library = U16(dir / "caisse.kfl");
    // An empty result means success; the application name holds letters outside ASCII.
    ASSERT_EQ(CreateTarget(host, files, target, library, u"caisse_\u00e9t\u00e9"), u"");
    // Compared byte for byte with the stored golden target.
    EXPECT_EQ(Bytes(dir / "caisse.kft"),
              Bytes(fs::path(KF_GENERATION_TEST_DATA) / "newtarget.kft"));
    // The new library holds exactly one entry, named after the application with ".sra", whose
    // source sets appname.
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
    // The first two cases fail the creation of one file. The last two fail nothing (no operation
    // is named ""), but an existing file stops creation and must keep its "old" content.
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
    // A folder in the library's place makes the library fail after the target is written, and the
    // target must then be removed.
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
    // The library list holds file names only, while the search path holds full paths.
    EXPECT_EQ(target.GetProperty(u"liblist"), u"sales.kfl;orders.kfl");
    EXPECT_EQ(target.GetAttribute(u"oompath"), U16(modelFile));
    EXPECT_EQ(target.LibrarySearchPath(), U16(P("sales.kfl") + ";" + P("orders.kfl")));
    // The application object from the template, the classes from the tool.
    EXPECT_TRUE(pluginhost::Library::Load(dir / "sales.kfl").Find(u"sales.sra"));
    EXPECT_FALSE(pluginhost::Library::Load(dir / "sales.kfl").Find(u"w_main.srw"));
    EXPECT_TRUE(pluginhost::Library::Load(dir / "orders.kfl").Find(u"n_order.sru"));
    ASSERT_EQ(model->descriptions.size(), 1u);
    // A partially checked package lists its checked objects, while a fully checked one is listed
    // with no children.
    EXPECT_EQ(model->descriptions[0], u"<KFTarget path='" + U16(P("sales.kft")) +
                                          u"'><DRPackage name='sales'><DRObject name='sales'/>"
                                          u"</DRPackage><DRPackage name='orders'/></KFTarget>");
    EXPECT_EQ(HostCalls("AttachTarget").size(), 1u);
}

TEST_F(Generation, ExistingTargetInEachMode) {
    const auto packages = Sales(dir.string());
    MakeExistingTarget(packages);
    const std::string before = Bytes(dir / "sales.kft");
    // Appending nothing opens and closes orders.kfl without changing its bytes.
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
    // A stray entry put into the library must be gone once the library is made anew.
    pluginhost::Library extra(dir / "orders.kfl");
    extra.Put({u"stale.sru", u"u", u"x"});
    extra.Save();
    EXPECT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_FALSE(pluginhost::Library::Load(dir / "orders.kfl").Find(u"stale.sru"));
    EXPECT_TRUE(pluginhost::Library::Load(dir / "sales.kfl").Find(u"sales.sra"));
    // No temporary file of the replacement is left behind.
    EXPECT_FALSE(fs::exists(P("orders.kfl.kf-replaced")));

    // Mode 2 with the derived target path: the target itself is made anew.
    pluginhost::Target old = pluginhost::Target::Load(dir / "sales.kft");
    old.SetProperty(u"appname", u"stale");
    old.Save();
    choices.mode = selection::kModeReplaceTarget;
    EXPECT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").GetProperty(u"appname"), u"sales");
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    // No file name containing "replaced" remains in the folder after a replace.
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
    // Each case sets up one refusal, with the message it must show and the file name of its %s
    // argument, if any.
    const std::vector<Case> cases = {
        {"checked in", 40106, "",
         [](Generation& g) {
             // Marks n_order.sru in orders.kfl as held by source control; the key is folded to one
             // case.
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
        // Every case starts from an empty transcript, fixture and folder and a freshly read model.
        transcript = {};
        services.fixture = {};
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (tool.FindModel(U16(dir / "sales.oom")))
            tool.CloseModel(tool.FindModel(U16(dir / "sales.oom")));
        OpenModel(Sales(dir.string()));
        c.setup(*this);
        // The existing library and backup are written after setup, so a refusal must leave both
        // untouched.
        std::ofstream(dir / "orders.kfl") << "keep";
        std::ofstream(dir / "orders.kf_") << "old backup";
        // Backup is on for every case but the last, overriding what a setup set.
        choices.backup = c.message != 40109;
        // A refusal keeps the dialog open, shows exactly one message, creates no target or
        // application library and never asks the tool to generate.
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

namespace kf::model::generation {
namespace {

// Writes a library holding one entry under the given name.
void SaveLibrary(const fs::path& file, std::u16string entry) {
    pluginhost::Library library(file);
    library.Put({std::move(entry), u"u", u"source"});
    library.Save();
}

TEST_F(Generation, BackupsCopyTheLibrariesOrPutThemBack) {
    auto packages = Sales(dir.string());
    // A third package whose library file does not exist.
    packages.push_back({"missing", P("missing.kfl"), {{"n_gone", "userObject"}}});
    OpenModel(packages);
    choices.backup = true;
    SaveLibrary(dir / "orders.kfl", u"n_kept.sru");
    const std::string orders = Bytes(dir / "orders.kfl");
    std::ofstream(dir / "orders.kf_") << "older backup";

    ASSERT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    // The stale backup is replaced by a copy of the library as it was before the run.
    EXPECT_EQ(Bytes(dir / "orders.kf_"), orders);
    EXPECT_TRUE(pluginhost::Library::Load(dir / "orders.kfl").Find(u"n_kept.sru"));
    // A library without a file gets no backup.
    EXPECT_FALSE(fs::exists(dir / "missing.kf_")); // no library file, no backup

    // A backup that cannot complete gives the library back under its own name and ends the
    // run with the error before anything is deleted or generated.
    for (auto failing : {u"copy:orders.kfl", u"move:orders.kfl", u"delete:orders.kf_"}) {
        SCOPED_TRACE(support::Utf16ToUtf8(failing));
        transcript = {};
        model->descriptions.clear();
        SaveLibrary(dir / "orders.kfl", u"n_kept.sru");
        std::ofstream(dir / "orders.kf_") << "older backup";
        const std::string library = Bytes(dir / "orders.kfl");
        const std::string target = Bytes(dir / "sales.kft");
        files.failing = {failing};
        // After the first run the target exists, so each failing run replaces it.
        choices.mode = selection::kModeReplaceTarget;
        EXPECT_EQ(RunIt(), OkOutcome::StayOpen);
        EXPECT_TRUE(ShowedText("refused by the test")) << ::testing::PrintToString(Messages());
        // The library keeps its bytes, the target is untouched and generation never began.
        EXPECT_EQ(Bytes(dir / "orders.kfl"), library);
        EXPECT_EQ(Bytes(dir / "sales.kft"), target);
        EXPECT_TRUE(model->descriptions.empty());
    }
}

TEST_F(Generation, LibrariesAreListedByFileName) {
    auto packages = Sales(dir.string());
    packages.push_back({"a", P("a.kfl"), {{"n_a", "userObject"}}});
    MakeExistingTarget(packages);
    // The list names orders.kfl in another folder and data.kfl, but not a.kfl.
    auto target = pluginhost::Target::Load(dir / "sales.kft");
    // ORDERS.kfl in another folder still counts as orders.kfl, and data.kfl names no package of
    // the model.
    target.SetProperty(u"liblist", u"sales.kfl;/elsewhere/ORDERS.kfl;data.kfl");
    target.Save();
    transcript = {};

    ASSERT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    // Libraries are matched by file name without regard to case, so only a.kfl is appended and the
    // host adds one library.
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").GetProperty(u"liblist"),
              u"sales.kfl;/elsewhere/ORDERS.kfl;data.kfl;a.kfl");
    const auto added = HostCalls("AddLibrary");
    ASSERT_EQ(added.size(), 1u) << ::testing::PrintToString(added);
    EXPECT_NE(added[0].find("a.kfl"), std::string::npos);
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").LibrarySearchPath(),
              U16(P("sales.kfl") + ";" + P("orders.kfl") + ";" + P("a.kfl")));
}

// A replace that cannot make the new target gives back the old one and its libraries.
TEST_F(Generation, AFailedReplaceLosesNothing) {
    const auto packages = Sales(dir.string());
    MakeExistingTarget(packages);
    auto withoutApplication = packages;
    withoutApplication[0].classes.erase(withoutApplication[0].classes.begin());
    // The bytes of the first run's files, which each failing replace must leave unchanged.
    std::map<std::string, std::string> before;
    for (auto name : {"sales.kft", "sales.kfl", "orders.kfl"})
        before[name] = Bytes(dir / name);

    // The same refusal with backup on and off shows a different message each time.
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "backup: 40104" : "40109");
        transcript = {};
        OpenModel(withoutApplication);
        choices.mode = selection::kModeReplaceTarget;
        choices.backup = backup;
        EXPECT_EQ(RunIt(), OkOutcome::StayOpen);
        EXPECT_TRUE(Showed(backup ? 40104 : 40109)) << ::testing::PrintToString(Messages());
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(Bytes(dir / name), bytes) << name;
        // No temporary file of the replacement remains afterwards.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find("replaced"), std::string::npos) << entry.path();
        EXPECT_TRUE(model->descriptions.empty());
    }
}

// Mode 2 replaces the target the dialog shows, also one named by TargetPath in another
// folder.
TEST_F(Generation, ReplaceTargetReplacesTheNamedTarget) {
    fs::create_directories(dir / "out");
    const auto packages = Sales(dir.string());
    // The target is named by TargetPath in a subfolder instead of the derived path.
    MakeExistingTarget(packages, P("out/named.kft"));
    auto old = pluginhost::Target::Load(dir / "out/named.kft");
    old.SetProperty(u"appname", u"stale");
    old.Save();
    choices.mode = selection::kModeReplaceTarget;
    EXPECT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    EXPECT_EQ(pluginhost::Target::Load(dir / "out/named.kft").GetProperty(u"appname"), u"sales");
    // No target is created at the derived path.
    EXPECT_FALSE(fs::exists(dir / "sales.kft"));
}

TEST_F(Generation, ToolRefusalAndBadInput) {
    // The tool refuses: 40101, the target stays linked and listed.
    OpenModel(Sales(dir.string()));
    model->answer = false;
    // The tool answering false still ends the run with Ok after showing the message.
    EXPECT_EQ(RunIt(), OkOutcome::Ok);
    EXPECT_TRUE(Showed(40101));
    EXPECT_EQ(pluginhost::Target::Load(dir / "sales.kft").GetProperty(u"liblist"),
              u"sales.kfl;orders.kfl");

    // A target that cannot be written where it goes: 40109 and no file.
    const std::string longName(300, 'x');
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The root user can write into a read-only folder, so the locked case runs only when the
    // permission is enforced.
    const bool enforced = ::access((dir / "locked").c_str(), W_OK) != 0; // not as root
    for (const std::string& target :
         {P("absent/sales.kft"), P(longName + ".kft"), P("locked/sales.kft")}) {
        if (target.find("locked") != std::string::npos && !enforced)
            continue;
        SCOPED_TRACE(target.substr(dir.string().size()));
        transcript = {};
        auto packages = Sales(dir.string());
        // The application library goes beside each target, so it must not be created either.
        packages[0].libraryPath = fs::path(target).replace_extension(".kfl").string();
        OpenModel(packages, target);
        EXPECT_EQ(RunIt(), OkOutcome::StayOpen);
        EXPECT_TRUE(Showed(40109)) << ::testing::PrintToString(Messages());
        EXPECT_FALSE(support::IsExistingFile(U16(target)));
        EXPECT_FALSE(support::IsExistingFile(U16(fs::path(target).replace_extension(".kfl"))));
    }
    // Writing is allowed again, so the later steps and teardown can work in the folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);

    // Names with "&" and apostrophes reach the tool escaped and the files as they are.
    fs::create_directories(dir / "o'brien & co");
    transcript = {};
    std::vector<Package> odd = {
        {"sales", P("o'brien & co/sales.kfl"), {{"sales", "application"}}},
        {"it's & more", P("o'brien & co/it's & more.kfl"), {{"n_it's", "userObject"}}}};
    OpenModel(odd, P("o'brien & co/sales.kft"));
    // The first package is unchecked, so only the second is described.
    tree.UserSetChecked(tree.Children(SelectionTree::kRoot)[0], false);
    ASSERT_EQ(RunIt(), OkOutcome::Ok) << ::testing::PrintToString(transcript.Lines());
    // In the description, apostrophes become &apos; and "&" becomes &amp;.
    EXPECT_EQ(model->descriptions.back(),
              u"<KFTarget path='" + U16(dir.string()) +
                  u"/o&apos;brien &amp; co/sales.kft'><DRPackage name='it&apos;s &amp; more'/>"
                  u"</KFTarget>");
    // The library file keeps the package's raw name.
    EXPECT_TRUE(fs::exists(dir / "o'brien & co" / "it's & more.kfl"));
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

// A failing call of the tool ends the run with its own text.
TEST_F(Generation, AFailingToolCallEndsTheRunWithItsText) {
    OpenModel(Sales(dir.string()));
    // The tool fixture makes reading a class stereotype fail with the given text.
    std::ofstream(dir / "tool.fixture") << "fail Class.Stereotype \"the class is locked\"\n";
    tool.LoadFixture(dir / "tool.fixture");
    // A failing tool call cancels the run, shows the call's text and creates no target.
    EXPECT_EQ(RunIt(), OkOutcome::Cancel);
    EXPECT_TRUE(ShowedText("the class is locked")) << ::testing::PrintToString(Messages());
    EXPECT_FALSE(fs::exists(dir / "sales.kft"));
}

} // namespace
} // namespace kf::model::generation
