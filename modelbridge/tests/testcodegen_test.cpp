// Test code generation: the comparison's normal form, the sources written for a linked
// package (with codes that would leave the folder), the log's bytes, the dialog's OK rules,
// and command 30014 through the service over the recording host and the in-memory tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/draftora/tool.h"
#include "kf/model/service.h"
#include "kf/model/testcodegen/normalise.h"
#include "kf/model/testcodegen/testcodegen.h"
#include "kf/model/ui/testcodegendialog.h"
#include "kf/support/files.h"

namespace kf::model {

namespace {

namespace fs = std::filesystem;
using automation::kFail;
using automation::kOk;
using test::FakeHost;
using testcodegen::SameSource;

// --- the normal form

struct SourcePair {
    // The two texts compared and whether SameSource should call them equal.
    const char* left;
    const char* right;
    bool same;
};

TEST(TestCodeGenNormaliseTest, IgnoresLayoutAroundOperatorsAndCaseButNotAroundBraces) {
    // Together the cases pin the normal form: line breaks and leading blanks vanish, one space on
    // either side of = ( ) , is dropped, a space after { or before } goes but one before { or
    // after } stays, letter case is ignored, and tabs count as text.
    const SourcePair cases[] = {
        // line breaks, empty lines and indentation
        {"a\r\nb\r\n", "a\rb", true},
        {"\r\n\r\n  a = 1\r\n\r\n", "a=1", true},
        {"  x\n", "x", true},
        {"a\r\nb", "ab", true},
        // blanks after = ( ) , { and one before = ( ) , }
        {"f ( a , b ) = c", "f(a,b)=c", true},
        {"x =   y", "x=y", true},
        {"{   a}", "{a}", true},
        {"a }", "a}", true},
        // letter case
        {"Global Type X", "global type x", true},
        // a blank before "{" or after "}" stays
        {"a {", "a{", false},
        {"} a", "}a", false},
        // only one blank before is dropped
        {"x  =y", "x=y", false},
        // tabs are not blanks
        {"x\t=y", "x=y", false},
        {"\tx", "x", false},
        // other text still counts
        {"a b", "ab", false},
        {"", "x", false},
        {"", "\r\n \r\n", true},
    };
    // Both texts go into the failure message so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(SameSource(c.left, c.right), c.same) << c.left << " | " << c.right;
}

// --- sources, comparison and log over the in-memory tool

std::string Ascii16(std::string_view text) {
    // Builds UTF-16LE bytes for ASCII text by following each character with a zero byte: "ab"
    // gives 'a',0,'b',0; the log is expected in exactly this form, with no byte order mark.
    std::string bytes;
    for (const char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::u16string U16(const fs::path& path) {
    return path.u16string();
}

// Parent folders are created first so tests can write into folders that do not exist yet.
void Write(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    support::WriteFile(file, bytes);
}

class TestCodeGenTest : public ::testing::Test {
protected:
    // Each test gets its own folder named after it, cleared first so files from an earlier run
    // cannot make a comparison pass.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("testcodegen-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        model = dir / "work" / "sales.oom";
        Write(model, ModelText());
        // What the IDE exported from the library: the application as the model has it, laid
        // out differently; the window with a changed line; nothing for the user object.
        Write(dir / "orig" / "sales.sra", "GLOBAL TYPE sales FROM application\r\n\r\n"
                                          "  end type\r\n   f ( a , b )\r\n");
        Write(dir / "orig" / "w_order.srw", "global type w_order from window\r\nend  type\r\n");
        Write(dir / "x.srw", "same\r\n"); // where "..\x" leads from the exported folder
    }
    void TearDown() override { fs::remove_all(dir); }

    // The Orders package stores its library path in another case than LibraryPath(), so finding it
    // shows the match ignores case; the Other package's class must never appear, and each Orders
    // class covers one rule: a second " : 2" symbol, no definition, generated off, an empty
    // stereotype, a stereotype with no extension, non-ASCII text, and a code that climbs out of
    // the folder.
    std::string ModelText() const {
        return "draftora-model 1\n"
               "model Name=\"Sales\" Code=\"SALES\"\n"
               "  diagram Name=\"D\"\n"
               "  package id=1 Name=\"Other\" Code=\"other\"\n"
               "    ext name=\"LibraryPath\" value=\"c:\\\\elsewhere.kfl\"\n"
               "    diagram Name=\"D\"\n"
               "      symbol ref=9\n"
               "    class id=9 Name=\"o\" Code=\"other\" Stereotype=\"window\" Generated=true\n"
               "  package id=2 Name=\"Orders\" Code=\"orders\"\n"
               "    ext name=\"LibraryPath\" value=\"C:\\\\Work\\\\Orders.KFL\"\n"
               "    diagram Name=\"D\"\n" +
               Symbols() +
               "    class id=3 Name=\"Sales\" Code=\"sales\" Stereotype=\"application\" "
               "Generated=true\n"
               "      ext name=\"definition\" value=\"global type sales from application\\r\\n"
               "end type\\r\\nf(a,b)\"\n"
               "    class id=4 Name=\"W\" Code=\"w_order : 1\" Stereotype=\"window\" "
               "Generated=true\n"
               "      ext name=\"definition\" value=\"global type w_order from window\\r\\n"
               "end type\"\n"
               "    class id=5 Name=\"W2\" Code=\"w_order : 2\" Stereotype=\"window\" "
               "Generated=true\n"
               "    class id=6 Name=\"U\" Code=\"u_only\" Stereotype=\"userObject\" "
               "Generated=true\n"
               "      ext name=\"definition\" value=\"global type u_only from userobject\"\n"
               "    class id=7 Name=\"N\" Code=\"n_off\" Stereotype=\"window\" Generated=false\n"
               "    class id=8 Name=\"E\" Code=\"e_none\" Stereotype=\"\" Generated=true\n"
               "    class id=10 Name=\"C\" Code=\"c_ctl\" Stereotype=\"control\" Generated=true\n"
               "      ext name=\"definition\" value=\"caf\xc3\xa9\"\n"
               "    class id=11 Name=\"X\" Code=\"..\\\\x\" Stereotype=\"window\" Generated=true\n"
               "      ext name=\"definition\" value=\"same\"\n";
    }
    // Every Orders class gets a symbol in this order, which is also the order of the log lines;
    // class 9 is drawn only in the Other package's diagram.
    static std::string Symbols() {
        std::string out;
        for (int id : {3, 4, 5, 6, 7, 8, 10, 11})
            out += "      symbol ref=" + std::to_string(id) + "\n";
        return out;
    }

    std::u16string LibraryPath() const { return u"c:\\work\\orders.kfl"; }

    fs::path dir;
    fs::path model;
    // The in-memory tool that loads the model file and answers the run's object calls.
    draftora::Tool tool;
    // Records the host calls, so the test can check that the export is the run's only host call.
    FakeHost host;
};

TEST_F(TestCodeGenTest, WritesThePackagesSourcesAndLogsWhatDiffers) {
    // Exported and generated folders end in a backslash here; the next test passes them without
    // one.
    const testcodegen::Folders folders{U16(dir / "orig") + u"\\", U16(dir / "g" / "gen") + u"\\",
                                       U16(dir / "out.log")};
    ASSERT_EQ(testcodegen::RunTestCodeGeneration(host, tool.Application(), U16(model), u"t.kft",
                                                 LibraryPath(), folders),
              kOk);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"ExportLibrary \"t.kft\" \"" + test::Narrow(LibraryPath()) +
                                        "\" \"" + test::Narrow(folders.exported) + "\""}));

    // The first " : 1" symbol gives the window; " : 2", not generated and without stereotype
    // give nothing; another stereotype gives no extension; sources end in CR LF CR LF, ANSI.
    EXPECT_EQ(support::ReadFile(dir / "g" / "gen" / "sales.sra"),
              "global type sales from application\r\nend type\r\nf(a,b)\r\n\r\n");
    EXPECT_EQ(support::ReadFile(dir / "g" / "gen" / "c_ctl"), "caf\xe9\r\n\r\n");
    // The code "..\x" leads out of the folder: nothing is written, and it is different even
    // though the file it names beside the exported folder would compare equal.
    EXPECT_FALSE(fs::exists(dir / "g" / "x.srw"));
    EXPECT_EQ(support::ReadFile(dir / "x.srw"), "same\r\n");

    // The equal application file is listed bare; the window differs by the double blank in "end
    // type", the user object has no exported file, and the two stray codes differ too.
    EXPECT_EQ(support::ReadFile(dir / "out.log"), Ascii16("sales.sra\r\n"
                                                          "w_order.srw - Different\r\n"
                                                          "u_only.sru - Different\r\n"
                                                          "c_ctl - Different\r\n"
                                                          "..\\x.srw - Different\r\n"));
}

TEST_F(TestCodeGenTest, FoldersWithoutTrailingSeparatorWorkTheSame) {
    const testcodegen::Folders folders{U16(dir / "orig"), U16(dir / "g" / "gen"),
                                       U16(dir / "out.log")};
    ASSERT_EQ(testcodegen::RunTestCodeGeneration(host, tool.Application(), U16(model), u"t.kft",
                                                 LibraryPath(), folders),
              kOk);
    EXPECT_TRUE(fs::exists(dir / "g" / "gen" / "sales.sra"));
    // "sales.sra\r\n" is 11 characters, which come to 22 bytes in the two-byte log.
    EXPECT_EQ(support::ReadFile(dir / "out.log").substr(0, 22), Ascii16("sales.sra\r\n"));
}

TEST_F(TestCodeGenTest, NoPackageGivesAnEmptyLogAndAFailedExportStopsTheRun) {
    const testcodegen::Folders folders{U16(dir / "orig"), U16(dir / "g" / "gen"),
                                       U16(dir / "out.log")};
    // No package links none.kfl, so the run still succeeds but logs nothing.
    ASSERT_EQ(testcodegen::RunTestCodeGeneration(host, tool.Application(), U16(model), u"t.kft",
                                                 u"c:\\work\\none.kfl", folders),
              kOk);
    EXPECT_EQ(support::ReadFile(dir / "out.log"), "");

    // The log is removed so the next run shows whether it writes one again.
    fs::remove(dir / "out.log");
    // With host lookups failing, the run returns kFail before writing the log or making the
    // generated folder.
    host.failService = kFail;
    EXPECT_EQ(testcodegen::RunTestCodeGeneration(host, tool.Application(), U16(model), u"t.kft",
                                                 LibraryPath(), folders),
              kFail);
    EXPECT_FALSE(fs::exists(dir / "out.log"));
    EXPECT_FALSE(fs::exists(dir / "g"));
}

TEST(TestCodeGenFileNameTest, RefusesNamesThatLeaveTheFolder) {
    // Rejected: empty names, separators, drive prefixes, wildcard and pipe characters, tabs, and
    // device names in any case, with or without an extension.
    for (const std::u16string_view name :
         {u"", u"..\\x.srw", u"a/b.srw", u"..", u"c:x.srw", u"a\\b", u"a?.srw", u"a|b", u"a\"b",
          u"a*b", u"a<b", u"a>b", u"a\tb", u"CON", u"nul.srw", u"Com1.sra", u"lpt9"})
        EXPECT_FALSE(testcodegen::IsPlainFileName(name)) << test::Narrow(name);
    // Names that only start like a device name, such as con_app or com10, are accepted.
    for (const std::u16string_view name :
         {u"w_main.srw", u"a.b.c", u"con_app.sra", u"com10.srw", u"x$#%-_"})
        EXPECT_TRUE(testcodegen::IsPlainFileName(name)) << test::Narrow(name);
}

// --- the dialog

TEST(TestCodeGenDialogTest, OkTrimsRequiresTheFieldsInOrderAndEndsFoldersInBackslash) {
    FakeHost host;
    // Saved settings prefill the fields; the log path keeps its blanks until Ok trims it.
    host.strings = {{u"OrigSrcFolder", u"C:\\orig"}, {u"LogPath", u"  c:\\t.log "}};
    std::unique_ptr<automation::HostSettingsKey> key;
    ASSERT_EQ(host.OpenSettingsKey(kSettingsKeyPath, key), kOk);
    ui::TestCodeGenDialog dialog(key.get());
    EXPECT_EQ(dialog.Field(ui::kOrigSrcFolderEdit), u"C:\\orig");
    EXPECT_EQ(dialog.Field(ui::kGenSrcFolderEdit), u"");

    // The generated folder is empty (blanks only): it gets the focus, the dialog stays.
    dialog.Type(ui::kGenSrcFolderEdit, u"  \t ");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.TakeRequests().focus, ui::kGenSrcFolderEdit);
    // All three empty: the first one has the focus.
    dialog.Type(ui::kOrigSrcFolderEdit, u"");
    dialog.Type(ui::kLogPathEdit, u"");
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(dialog.TakeRequests().focus, ui::kOrigSrcFolderEdit);

    // Ok trims each field and adds a backslash to folders lacking one, but never to the log path.
    dialog.Type(ui::kOrigSrcFolderEdit, u" C:\\orig ");
    dialog.Type(ui::kGenSrcFolderEdit, u"C:\\gen\\");
    dialog.Type(ui::kLogPathEdit, u" c:\\t.log");
    EXPECT_TRUE(dialog.Ok());
    EXPECT_EQ(dialog.ExportedFolder(), u"C:\\orig\\");
    EXPECT_EQ(dialog.GeneratedFolder(), u"C:\\gen\\");
    EXPECT_EQ(dialog.LogFile(), u"c:\\t.log");
    // Nothing goes back to the settings.
    for (const auto& call : host.calls)
        EXPECT_EQ(call.rfind("Write", 0), std::string::npos) << call;
}

// --- command 30014 through the service

class Callbacks final : public CallbackFactory {
public:
    // Hands back no object and reports success, which is all the service needs to start.
    Status Create(Callback, ObjectRef& object) override {
        object = nullptr;
        return kOk;
    }
};

// Answers the dialog with the test's folders.
class TypingDialogs final : public ui::DialogRunner {
public:
    // Typed into the dialog's fields in kFields order; fewer entries leave the rest as loaded.
    std::vector<std::u16string> fields;
    int shown = 0;
    // Any property dialog is cancelled.
    ui::DialogEnd RunPropertyDialog(ui::PropertyDialog& dialog, std::uint64_t) override {
        dialog.Cancel();
        return ui::DialogEnd::Cancel;
    }
    // Counts each showing so tests can tell whether the command reached the dialog.
    ui::DialogEnd RunTestCodeGenDialog(ui::TestCodeGenDialog& dialog, std::uint64_t) override {
        ++shown;
        for (std::size_t i = 0; i < fields.size(); ++i)
            dialog.Type(ui::TestCodeGenDialog::kFields[i], fields[i]);
        // The dialog's own Ok rules decide the outcome, so empty fields end as Cancel.
        return dialog.Ok() ? ui::DialogEnd::Ok : ui::DialogEnd::Cancel;
    }
};

TEST_F(TestCodeGenTest, CommandRunsTheDialogAndTheComparisonForTheLinkedModel) {
    Callbacks callbacks;
    Service service(host, callbacks);
    // The service reaches the in-memory tool through the plugout the host creates.
    host.plugout = tool.Plugout();
    ASSERT_EQ(service.Initialize(), kOk);
    TypingDialogs dialogs;
    service.SetDialogRunner(dialogs);
    const std::u16string location = u"kfl://?path=c:\\work\\orders.kfl&target=c:\\work\\s.kft";

    // Without a linked model nothing happens.
    host.targets[u"c:\\work\\s.kft"] = {};
    // The target opens but has no oompath attribute, so the command returns kOk without a dialog
    // or message.
    EXPECT_EQ(service.InvokeCommand(30014, location), kOk);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_TRUE(host.messages.empty());

    host.targets[u"c:\\work\\s.kft"][u"oompath"] = U16(model);
    dialogs.fields = {U16(dir / "orig"), U16(dir / "g" / "gen"), U16(dir / "out.log")};
    host.calls.clear();
    EXPECT_EQ(service.InvokeCommand(30014, location), kOk);
    EXPECT_EQ(dialogs.shown, 1);
    // The exported folder was typed without a backslash, yet the export receives it with one
    // added.
    EXPECT_TRUE(host.Called("ExportLibrary \"c:\\work\\s.kft\" \"c:\\work\\orders.kfl\" \"" +
                            test::Narrow(dialogs.fields[0]) + "\\\""));
    EXPECT_EQ(support::ReadFile(dir / "out.log").substr(0, 22), Ascii16("sales.sra\r\n"));
    EXPECT_TRUE(host.messages.empty());

    // A log that cannot be written: 40602.
    dialogs.fields[2] = U16(dir / "orig");
    // The log path now names a folder, so writing the log fails and the user sees the general
    // error.
    EXPECT_EQ(service.InvokeCommand(30014, location), kFail);
    EXPECT_EQ(host.messages, (std::vector<std::u16string>{u"Unexpected Error"}));

    // A failing host service ends the command silently; Cancel does nothing.
    host.messages.clear();
    // The host's failure code comes back as the command result and no message is shown.
    host.failService = automation::kNotImpl;
    EXPECT_EQ(service.InvokeCommand(30014, location), automation::kNotImpl);
    EXPECT_TRUE(host.messages.empty());
    host.failService = kOk;
    // Empty fields make Ok fail, so the dialog ends as Cancel and nothing is written.
    dialogs.fields = {u"", u"", u""};
    fs::remove(dir / "out.log");
    EXPECT_EQ(service.InvokeCommand(30014, location), kOk);
    EXPECT_FALSE(fs::exists(dir / "out.log"));
}

} // namespace

} // namespace kf::model
