// The reverse run after the dialog's OK over real files in a temporary folder: the in-memory
// IDE reads the target and its libraries, the in-memory tool reads and writes the model and
// reads the entries back into classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kf/draftora/tool.h"
#include "kf/model/navigation.h"
#include "kf/model/resources.h"
#include "kf/model/reverse/reverse.h"
#include "kf/pluginhost/memoryhost.h"
#include "kf/support/files.h"
#include "kf/support/utf16.h"

namespace kf::model::reverse {
namespace {

namespace fs = std::filesystem;
using automation::Call;
using automation::Get;
using automation::Value;

// Takes the converted value without checking it; every path converted here is built from the
// test's own folder.
std::u16string U16(const std::string& s) {
    return support::Utf8ToUtf16(s).value();
}
// An unreadable or absent file reads as "<missing>", which never equals the written model, so a
// kept-file check fails instead of comparing empty text.
std::string Bytes(const fs::path& p) {
    return support::ReadWholeFile(p).value_or("<missing>");
}

// Two libraries: orders (a window with members, a user object, an entry of no known kind)
// and shared (a function).
constexpr const char* kOrders =
    "kf-library 1\n"
    "entry \"w_order.srw\" \"w window\" \"forward\\r\\nglobal type w_order from window\\r\\nend "
    "type\\r\\nend forward\\r\\n\\r\\nglobal type w_order from window\\r\\nlong il_rows = "
    "0\\r\\nend type\\r\\n\\r\\nforward prototypes\\r\\npublic function integer of_load "
    "()\\r\\nend prototypes\\r\\n\"\n"
    "entry \"n_cst_orders.sru\" \"u userObject\" \"\"\n"
    "entry \"z_note.txt\" \"z other\" \"\"\n";
// The second library of the target's list holds only a function entry.
constexpr const char* kShared = "kf-library 1\nentry \"f_tax.srf\" \"f function\" \"\"\n";

class Reverse : public ::testing::Test {
public:
    // The folder name carries the process id and the test's name, so separate runs and tests do
    // not share files, and anything left over from an earlier run is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kf_reverse_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "orders.kfl", std::ios::binary) << kOrders;
        std::ofstream(dir / "shared.kfl", std::ios::binary) << kShared;
        // The target names orders.kfl as its application library and lists both libraries; the
        // model file is written only by WriteModel, so steps without it start with no model on
        // disk.
        std::ofstream(dir / "app.kft", std::ios::binary)
            << "Save Format v3.0(19990112)\r\nappname \"app\";\r\napplib \"orders.kfl\";\r\n"
               "liblist \"orders.kfl;shared.kfl\";\r\n";
        target = U16((dir / "app.kft").string());
        orders = U16((dir / "orders.kfl").string());
        modelFile = dir / "app.oom";
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives back the owner permissions that ReadOnlyModelFileChangesNothing takes away before
        // the folder is removed; the error_code overloads keep a missing file from throwing during
        // teardown.
        fs::permissions(modelFile, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    // The existing model: package orders linked to orders.kfl with w_order and w_inner linking
    // to each other, and w_keep; the view window of its diagram open.
    void WriteModel() {
        // w_inner links to w_order, which links back, and to w_missing, which the package lacks;
        // w_keep has no links, so it survives the removal of w_order.
        const std::string text =
            "draftora-model 1\nmodel Name=\"App\" Code=\"APP\"\n  language Name=\"Kestrelforge\"\n"
            "  ext name=\"TargetPath\" value=\"" +
            (dir / "app.kft").string() +
            "\"\n  diagram Name=\"ClassDiagram_1\"\n"
            "  package id=1 Name=\"orders\" Code=\"orders\"\n"
            "    ext name=\"LibraryPath\" value=\"" +
            (dir / "orders.kfl").string() +
            "\"\n    diagram Name=\"ClassDiagram_1\"\n      symbol ref=2\n"
            "    class id=2 Name=\"w_order\" Code=\"w_order\" Stereotype=\"window\" "
            "Generated=true\n      innerlink Name=\"w_inner\"\n"
            "    class id=3 Name=\"w_inner\" Code=\"w_inner\" Stereotype=\"window\" "
            "Generated=true\n      innerlink Name=\"w_order\"\n      innerlink Name=\"w_missing\"\n"
            "    class id=4 Name=\"w_keep\" Code=\"w_keep\" Stereotype=\"window\" "
            "Generated=true\n";
        std::ofstream(modelFile, std::ios::binary) << text;
        // The exact bytes written, compared after each run to tell a kept file from a rewritten
        // one.
        original = text;
        // Registers the model's open view window, described as "model::package, diagram"; only
        // ReplacePackages is expected to close it.
        services.fixture.viewWindows.push_back(
            {U16(modelFile.string()), u"App::orders, ClassDiagram_1", false});
    }

    // Fills a request from the fixture's target and the given file, or the default model file, and
    // runs the reverse against the memory host and the tool's application object.
    Status RunIt(std::int32_t mode, std::u16string description, const fs::path& file = {}) {
        ReverseRequest request;
        request.targetPath = target;
        request.modelFile = U16((file.empty() ? modelFile : file).string());
        request.description = std::move(description);
        request.mode = mode;
        return RunReverse(host, tool.Application(), request);
    }

    // A library element with nothing inside asks for the whole library; Objects instead wraps the
    // given KFObject elements in the orders library.
    std::u16string Whole(std::u16string_view library) const {
        return u"<KFTarget path='" + target + u"'><KFLibrary path='" + std::u16string(library) +
               u"'/></KFTarget>";
    }
    std::u16string Objects(std::u16string_view objects) const {
        return u"<KFTarget path='" + target + u"'><KFLibrary path='" + orders + u"'>" +
               std::u16string(objects) + u"</KFLibrary></KFTarget>";
    }

    // The open model of the file as "Name; package: class class; ...".
    std::string Summary(const fs::path& file) {
        // Looks up the model the tool holds for the path; "<not open>" covers a run that left no
        // model with that file, otherwise the model's name is followed by each package's code and
        // its classes' codes in the order held.
        const auto model = tool.FindModel(U16(file.string()));
        if (!model)
            return "<not open>";
        std::string out = support::Utf16ToUtf8(model->Field(u"Name").AsString());
        for (const auto& p : model->packages) {
            out += "; " + support::Utf16ToUtf8(p->Field(u"Code").AsString()) + ":";
            for (const auto& c : p->classes)
                out += " " + support::Utf16ToUtf8(c->Field(u"Code").AsString());
        }
        return out;
    }
    bool Showed(std::int32_t id, const std::string& argument = {}) const {
        // Looks up the message text by id and puts the argument in place of its first "%s"; a line
        // counts only if it begins with "message: " and that quoted text.
        std::u16string text(Text(id));
        if (auto at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, U16(argument));
        for (const auto& line : transcript.Lines())
            if (line.rfind("message: " + pluginhost::QuoteText(text), 0) == 0)
                return true;
        return false;
    }
    bool Recorded(const std::string& part) const {
        // Any transcript line that contains the text anywhere counts.
        for (const auto& line : transcript.Lines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    fs::path dir;
    fs::path modelFile;
    std::u16string target, orders;
    std::string original;
    draftora::Tool tool;
    // Members are built in declaration order: services takes the transcript and host takes
    // services, so reordering these lines would hand an unbuilt object to a constructor.
    pluginhost::Transcript transcript;
    pluginhost::HostServices services{transcript};
    pluginhost::MemoryPluginHost host{services, nullptr};
};

// The steps of each mode, from the model file on disk (or none) to the model the tool holds.
struct Step {
    const char* name;
    bool existing; // the model file is there before the run
    std::int32_t mode;
    const char* description; // "whole", "WHOLE" (path in another case) or KFObject elements
    bool reverseAnswers;     // the tool's KestrelforgeReverse answer
    const char* summary;     // the model afterwards
    bool fileKept;           // the model file on disk is the original afterwards
    // Whether a CloseViewWindow call shows in the transcript.
    bool windowClosed;
};

class ReverseSteps : public Reverse, public ::testing::WithParamInterface<Step> {};

TEST_P(ReverseSteps, LeaveTheModelAsTheModeSays) {
    const Step& step = GetParam();
    // Only steps with an existing model write it and open its view window; the others start with
    // no file.
    if (step.existing)
        WriteModel();
    draftora::Fixture fixture;
    // Sets whether the tool's reverse call succeeds for this step.
    fixture.reverse = step.reverseAnswers;
    tool.ApplyFixture(fixture);
    const std::string d = step.description;
    // "whole" asks for orders by its exact path, "WHOLE" for the same library with the file name
    // upper-cased, and any other text is taken as KFObject elements inside orders.
    const std::u16string description = d == "whole"   ? Whole(orders)
                                       : d == "WHOLE" ? Whole(U16((dir / "ORDERS.KFL").string()))
                                                      : Objects(U16(d));

    EXPECT_EQ(RunIt(step.mode, description), automation::kOk);

    EXPECT_EQ(Summary(modelFile), step.summary);
    // The message with id 40200 is expected when the tool refuses the reverse or the library path
    // differs in case, and in no other step.
    EXPECT_EQ(Showed(40200), !step.reverseAnswers || d == "WHOLE");
    // After every mode no set-aside copy of the replaced model remains beside it.
    EXPECT_FALSE(fs::exists(dir / "app.oom.kf-replaced"));
    if (step.fileKept)
        EXPECT_EQ(Bytes(modelFile), original);
    else
        EXPECT_NE(Bytes(modelFile), original);
    EXPECT_EQ(Recorded("CloseViewWindow"), step.windowClosed);
    // Every step ends by setting the oompath attribute, whatever the tool answered.
    EXPECT_TRUE(Recorded("SetAttribute \"oompath\""));
}

// NewModel and ReplaceModel name the model "app" after the file, while the modes that keep the
// existing model keep its name "App".
const Step kSteps[] = {
    {"NewModel", false, kModeNewModel, "whole", true, "app; orders: w_order n_cst_orders", false,
     false},
    {"Merge", true, kModeMerge, "<KFObject name='w_order.srw' type='window'/>", true,
     "App; orders: w_order w_inner w_keep", false, false},
    {"ReplaceModel", true, kModeReplaceModel, "whole", true, "app; orders: w_order n_cst_orders",
     false, false},
    // The new model is not saved, so no open model has the file; the old file is back.
    {"ReplaceModelRefused", true, kModeReplaceModel, "whole", false, "<not open>", true, false},
    {"ReplacePackagesWithWindow", true, kModeReplacePackages, "whole", true,
     "App; orders: w_order n_cst_orders", false, true},
    // w_order's inner link takes w_inner (which links back) with it.
    {"ReplaceClassesOfLibrary", true, kModeReplaceClasses, "whole", true,
     "App; orders: w_keep w_order n_cst_orders", false, false},
    {"ReplaceSomeClasses", true, kModeReplaceClasses,
     "<KFObject name='n_cst_orders.sru' type='userObject'/>", true,
     "App; orders: w_order w_inner w_keep n_cst_orders", false, false},
    // The path differs in case: no package matches it, so nothing is cleared; the tool then
    // cannot read a library of that name, and the file stays as it was.
    {"LibraryPathInAnotherCase", true, kModeReplacePackages, "WHOLE", true,
     "App; orders: w_order w_inner w_keep", true, false},
};

// Each instance is named after its step, so a failure reports the mode by name.
INSTANTIATE_TEST_SUITE_P(Modes, ReverseSteps, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reverse, LibraryEntriesInAnotherCaseRemoveTheirClasses) {
    WriteModel();
    // Rewrites orders with a single upper-case entry that has no source text.
    std::ofstream(dir / "orders.kfl", std::ios::binary)
        << "kf-library 1\nentry \"W_ORDER.SRW\" \"w window\" \"\"\n";
    EXPECT_EQ(RunIt(kModeReplaceClasses, Whole(orders)), automation::kOk);
    // w_order matches W_ORDER despite case, so it and w_inner, which it links to, are removed;
    // w_keep stays and W_ORDER is added in its own case.
    EXPECT_EQ(Summary(modelFile), "App; orders: w_keep W_ORDER");
}

TEST_F(Reverse, NewModelIsNamedAfterTheFileWhateverItsFolder) {
    const fs::path folder = dir / "my.models";
    fs::create_directories(folder);
    // The dots in the folder and inside the file name show that only the final ".oom" is dropped:
    // "app.v2.oom" names the model "app.v2".
    const fs::path file = folder / "app.v2.oom";
    EXPECT_EQ(RunIt(kModeNewModel, Whole(orders), file), automation::kOk);
    const auto model = tool.FindModel(U16(file.string()));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Field(u"Name").AsString(), u"app.v2");
    EXPECT_EQ(model->Field(u"Code").AsString(), u"app.v2");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(Reverse, ReadOnlyModelFileChangesNothing) {
    WriteModel();
    // Without the owner's write permission the run fails before anything is opened or set, and the
    // message with id 40404 carries the file's path.
    fs::permissions(modelFile, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(RunIt(kModeReplaceModel, Whole(orders)), automation::kFail);
    EXPECT_TRUE(Showed(40404, modelFile.string()));
    EXPECT_EQ(Bytes(modelFile), original);
    EXPECT_EQ(Summary(modelFile), "<not open>");
    EXPECT_FALSE(Recorded("SetAttribute"));
}

TEST_F(Reverse, ReplacedModelComesBackWhenTheNewOneDoesNotSave) {
    WriteModel();
    draftora::Fixture fixture;
    // The model's Save fails with "disk full", so the run throws after the old file was put aside;
    // the checks show it was moved back and no set-aside copy remains.
    fixture.failures.push_back({"Model", u"Save", u"disk full"});
    tool.ApplyFixture(fixture);
    EXPECT_THROW(RunIt(kModeReplaceModel, Whole(orders)), automation::AutomationError);
    EXPECT_EQ(Bytes(modelFile), original);
    EXPECT_FALSE(fs::exists(dir / "app.oom.kf-replaced"));
}

// The file system refuses to put the replaced model file aside: nothing happens to it.
class RefusingMoves final : public FileSystem {
public:
    // Every call except Move goes to a fresh RealFileSystem; Move always answers with an error
    // text naming the source.
    bool Exists(std::u16string_view path) override { return RealFileSystem().Exists(path); }
    bool IsReadOnly(std::u16string_view path) override { return RealFileSystem().IsReadOnly(path); }
    std::u16string Delete(std::u16string_view path) override {
        return RealFileSystem().Delete(path);
    }
    std::u16string Move(std::u16string_view from, std::u16string_view) override {
        return std::u16string(from) + u": refused by the test";
    }
    std::u16string Copy(std::u16string_view from, std::u16string_view to) override {
        return RealFileSystem().Copy(from, to);
    }
    std::u16string Create(std::u16string_view path, std::string_view bytes) override {
        return RealFileSystem().Create(path, bytes);
    }
};

TEST_F(Reverse, ReplacedModelThatCannotBePutAsideStays) {
    WriteModel();
    RefusingMoves files;
    // Braced in the order targetPath, modelFile, description, mode; the extra argument gives
    // RunReverse this file system instead of the one used when none is passed.
    ReverseRequest request{target, U16(modelFile.string()), Whole(orders), kModeReplaceModel};
    EXPECT_EQ(RunReverse(host, tool.Application(), request, files), automation::kFail);
    // The refusal text reaches the transcript, and since the old file could not be put aside,
    // neither the file nor the oompath attribute changes.
    EXPECT_TRUE(Recorded("refused by the test"));
    EXPECT_EQ(Bytes(modelFile), original);
    EXPECT_FALSE(Recorded("SetAttribute"));
}

TEST_F(Reverse, EmptyDescriptionDoesNothing) {
    // An empty description returns kOk with nothing in the transcript and no model file written.
    EXPECT_EQ(RunIt(kModeNewModel, u""), automation::kOk);
    EXPECT_TRUE(transcript.Lines().empty());
    EXPECT_FALSE(fs::exists(modelFile));
}

TEST_F(Reverse, InnerLinkCycleAndMissingClassEndTheRemoval) {
    WriteModel();
    const auto model = tool.OpenModel(U16(modelFile.string()));
    // The model's first package, orders.
    const ObjectRef package = Get(Get(model, u"Packages").AsObject(), u"Item", {0}).AsObject();
    // w_inner also links to a class the package lacks, which is passed over.
    EXPECT_TRUE(RemoveClass(package, u"W_INNER.srw"));
    EXPECT_EQ(Summary(modelFile), "App; orders: w_keep");
    // A name that no class in the package has gives false.
    EXPECT_FALSE(RemoveClass(package, u"w_missing"));
}

TEST_F(Reverse, DiagramDescriptionNamesModelPlaceAndDiagram) {
    WriteModel();
    const auto model = tool.OpenModel(U16(modelFile.string()));
    const ObjectRef m = model;
    const ObjectRef package = Get(Get(m, u"Packages").AsObject(), u"Item", {0}).AsObject();
    // A package diagram is described as "Model::package, diagram" and a model diagram as "Model,
    // diagram", the form WriteModel's open view window uses.
    EXPECT_EQ(model::DiagramDescription(m, Get(package, u"DefaultDiagram").AsObject()),
              u"App::orders, ClassDiagram_1");
    EXPECT_EQ(model::DiagramDescription(m, Get(m, u"DefaultDiagram").AsObject()),
              u"App, ClassDiagram_1");
}

} // namespace
} // namespace kf::model::reverse
