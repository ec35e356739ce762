// The New Model and Rename dialogs' models, driven by the user's typing over the recording
// host and a file system of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/model/resources.h"
#include "kf/model/ui/controls.h"
#include "kf/model/ui/newmodeldialog.h"
#include "kf/model/ui/renamedialog.h"

namespace kf::model::ui {
namespace {

using test::FakeHost;
using test::Narrow;

// Files in folders the test names; every operation recorded.
class Files final : public FileSystem {
public:
    // The folder CurrentDirectory reports; a dialog opened after it is set bases its default file
    // name on it.
    std::u16string current = u"C:\\work";
    // Folders Create accepts as parents; "C:" is listed so that a file at a drive's root, whose
    // text before the last backslash is "C:", can be created.
    std::set<std::u16string> folders{u"C:\\work", u"C:"};
    // Files that exist: Exists answers from this set, and Create and Delete change it.
    std::set<std::u16string> files;
    // Each Exists, Create and Delete as "Operation path", in order; the OK test compares this list
    // exactly.
    std::vector<std::string> calls;

    bool Exists(std::u16string_view path) override {
        calls.push_back("Exists " + Narrow(path));
        return files.count(std::u16string(path)) > 0;
    }
    bool IsReadOnly(std::u16string_view) override { return false; }
    std::u16string Delete(std::u16string_view path) override {
        calls.push_back("Delete " + Narrow(path));
        files.erase(std::u16string(path));
        return {};
    }
    // Move and Copy answer with a non-empty text, which under the convention Create and Delete
    // follow, empty for success, means failure.
    std::u16string Move(std::u16string_view, std::u16string_view) override { return u"no"; }
    std::u16string Copy(std::u16string_view, std::u16string_view) override { return u"no"; }
    std::u16string Create(std::u16string_view path, std::string_view) override {
        calls.push_back("Create " + Narrow(path));
        // Create fails unless the part before the last backslash is a listed folder:
        // "C:\\gone\\o.oom" fails because "C:\\gone" is not in folders.
        const std::size_t slash = path.rfind(u'\\');
        if (slash == std::u16string_view::npos ||
            !folders.count(std::u16string(path.substr(0, slash))))
            return u"cannot create";
        files.emplace(path);
        return {};
    }
    std::u16string CurrentDirectory() override { return current; }
};

// One step of the user: type into a field, leave it, or press a button.
struct Step {
    enum { Type, Leave } what;
    std::int32_t field;
    std::u16string text;
};
// A step that types text into a field; fields derived from it are filled only when a later L step
// leaves it, as the 2,000-character case shows.
Step T(std::int32_t field, std::u16string text) {
    return {Step::Type, field, std::move(text)};
}
Step L(std::int32_t field) {
    return {Step::Leave, field, {}};
}

constexpr std::int32_t kApp = kAppNameEdit;
constexpr std::int32_t kPackage = kPackageNameEdit;
constexpr std::int32_t kModel = kModelNameEdit;
constexpr std::int32_t kFile = kModelFileNameEdit;

class NewModel : public ::testing::Test {
protected:
    // Makes a fresh dialog over the fixture's host and files, so each case starts with empty
    // fields and clear flags; files.current must be set before this call.
    void Open() {
        dialog = std::make_unique<NewModelDialog>(host, files);
        dialog->Initialize();
    }
    void Play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (step.what == Step::Type)
                dialog->Type(step.field, step.text);
            else
                dialog->Leave(step.field);
        }
    }
    // The four fields and the three flags: "app | package | model | file | PMF".
    std::string State() const {
        // P, M and F mark the package, model name and file name as holding the user's own text; a
        // dash means the field still follows the application name.
        return Narrow(dialog->Field(kApp)) + " | " + Narrow(dialog->Field(kPackage)) + " | " +
               Narrow(dialog->Field(kModel)) + " | " + Narrow(dialog->Field(kFile)) + " | " +
               (dialog->PackageEdited() ? "P" : "-") + (dialog->ModelNameEdited() ? "M" : "-") +
               (dialog->FileNameEdited() ? "F" : "-");
    }

    FakeHost host;
    Files files;
    std::unique_ptr<NewModelDialog> dialog;
};

TEST_F(NewModel, FieldsFollowTheApplicationNameUntilTheUserTypesHisOwn) {
    struct Case {
        const char* name;
        std::u16string directory;
        std::vector<Step> steps;
        std::string state;
    };
    // Forty-one characters, one more than a field keeps; the cut case expects 40 in each field.
    const std::u16string k41(41, u'a');
    // The default file name is the current folder, a backslash unless the folder already ends in
    // one, the trimmed model name and ".oom": "C:\\work" and "sales" give "C:\\work\\sales.oom",
    // and "C:\\" gives "C:\\sales.oom".
    const Case cases[] = {
        {"application name fills the rest",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp)},
         "sales | sales | sales | C:\\work\\sales.oom | ---"},
        {"at a drive's root",
         u"C:\\",
         {T(kApp, u"sales"), L(kApp)},
         "sales | sales | sales | C:\\sales.oom | ---"},
        {"blanks around the name are not taken",
         u"C:\\work",
         {T(kApp, u"  sales "), L(kApp)},
         "  sales  | sales | sales | C:\\work\\sales.oom | ---"},
        {"an empty application name fills nothing",
         u"C:\\work",
         {T(kApp, u"  "), L(kApp)},
         "   |  |  |  | ---"},
        {"own package name survives",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kPackage, u"orders"), L(kPackage), T(kApp, u"stock"),
          L(kApp)},
         "stock | orders | stock | C:\\work\\stock.oom | P--"},
        {"package typed back to the application name follows again",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kPackage, u"orders"), L(kPackage), T(kPackage, u"sales"),
          L(kPackage), T(kApp, u"stock"), L(kApp)},
         "stock | stock | stock | C:\\work\\stock.oom | ---"},
        {"own model name names the file",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kModel, u"Sales Model"), L(kModel), T(kApp, u"stock"),
          L(kApp)},
         "stock | stock | Sales Model | C:\\work\\Sales Model.oom | -M-"},
        {"cleared model name refilled",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kModel, u""), L(kModel)},
         "sales | sales | sales | C:\\work\\sales.oom | ---"},
        {"cleared package name refilled",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kPackage, u" "), L(kPackage)},
         "sales | sales | sales | C:\\work\\sales.oom | ---"},
        {"file name in another case is the default",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kFile, u"c:\\WORK\\Sales.OOM"), L(kFile), T(kApp, u"stock"),
          L(kApp)},
         "stock | stock | stock | C:\\work\\stock.oom | ---"},
        {"own file name survives",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kFile, u"D:\\m\\s.oom"), L(kFile), T(kApp, u"stock"),
          L(kApp), T(kModel, u"other"), L(kModel)},
         "stock | stock | other | D:\\m\\s.oom | -MF"},
        {"cleared file name refilled",
         u"C:\\work",
         {T(kApp, u"sales"), L(kApp), T(kFile, u""), L(kFile)},
         "sales | sales | sales | C:\\work\\sales.oom | ---"},
        {"the 41st character is cut",
         u"C:\\work",
         {T(kApp, k41), L(kApp)},
         std::string(40, 'a') + " | " + std::string(40, 'a') + " | " + std::string(40, 'a') +
             " | C:\\work\\" + std::string(40, 'a') + ".oom | ---"},
        {"a pasted name of 2,000 characters is cut",
         u"C:\\work",
         {T(kApp, std::u16string(2000, u'b'))},
         std::string(40, 'b') + " |  |  |  | ---"},
    };
    // Each case reuses the fixture's host and files but sets the folder and reopens the dialog, so
    // nothing typed in one case carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.current = c.directory;
        Open();
        Play(c.steps);
        EXPECT_EQ(State(), c.state);
    }
}

// The checks run in order and the first one that fails sets the message line and the focus; a
// passing OK probes the file by creating and deleting it.
TEST_F(NewModel, OkChecksInOrderIntoTheMessageLine) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string message; // empty: OK passes
        std::int32_t focus;
        std::vector<std::string> fileCalls;
    };
    // The model-name case passes because only the application name must be a valid name; OK then
    // checks, creates and deletes the file, the three recorded calls.
    const Case cases[] = {
        {"no application name", {T(kModel, u"m")}, "Object Name must be entered.", kApp, {}},
        {"only blanks", {T(kApp, u"   ")}, "Object Name must be entered.", kApp, {}},
        {"leading digit", {T(kApp, u"1sales"), L(kApp)}, "'1sales' is an invalid name.", kApp, {}},
        {"two words as application name",
         {T(kApp, u" Order Entry "), L(kApp)},
         "'Order Entry' is an invalid name.",
         kApp,
         {}},
        {"every kept character",
         {T(kApp, u"a#$%&,:;?[\\]^{}@"), L(kApp)},
         "'a#$%&,:;?[\\]^{}@' is an invalid name.",
         kApp,
         {}},
        {"two words as model name",
         {T(kApp, u"orders"), L(kApp), T(kModel, u"Order Entry"), L(kModel)},
         "",
         0,
         {"Exists C:\\work\\Order Entry.oom", "Create C:\\work\\Order Entry.oom",
          "Delete C:\\work\\Order Entry.oom"}},
        {"existing file",
         {T(kApp, u"old"), L(kApp)},
         "Object Oriented Model exists! Please specify a new Object Oriented Model.",
         kFile,
         {"Exists C:\\work\\old.oom"}},
        {"missing folder",
         {T(kApp, u"orders"), L(kApp), T(kFile, u"C:\\gone\\o.oom"), L(kFile)},
         "Invalid directory or file specification. Either name is invalid, drive unavailable or "
         "permissions are denied.",
         kFile,
         {"Exists C:\\gone\\o.oom", "Create C:\\gone\\o.oom"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets recorded calls and files, then adds the one existing model file that the
        // "existing file" case runs into.
        files = Files();
        files.files.insert(u"C:\\work\\old.oom");
        Open();
        Play(c.steps);
        EXPECT_EQ(dialog->Ok(), c.message.empty());
        EXPECT_EQ(Narrow(dialog->Message()), c.message);
        // Focus is compared only when OK refuses.
        if (!c.message.empty()) {
            EXPECT_EQ(dialog->Focus(), c.focus);
        }
        EXPECT_EQ(files.calls, c.fileCalls);
        EXPECT_EQ(files.files.size(), 1u); // the test file is gone again
    }
    // A second OK after a refusal starts with a clear message line.
    dialog->Type(kFile, u"C:\\work\\fine.oom");
    // The dialog from the last case still holds "orders" and the missing-folder file; the newly
    // typed name counts without leaving the field, and its probe in C:\\work succeeds.
    EXPECT_TRUE(dialog->Ok());
    EXPECT_EQ(dialog->Message(), u"");
    EXPECT_EQ(Narrow(dialog->ApplicationName()) + "|" + Narrow(dialog->PackageName()) + "|" +
                  Narrow(dialog->ModelName()) + "|" + Narrow(dialog->FileName()),
              "orders|orders|orders|C:\\work\\fine.oom");
}

TEST_F(NewModel, OpeningBrowsingAndHelp) {
    class Chooser final : public SaveFileChooser {
    public:
        SaveFileRequest seen;
        bool choose = true;
        bool Choose(const SaveFileRequest& request, std::u16string& chosen) override {
            seen = request;
            if (choose)
                chosen = u"D:\\models\\picked.oom";
            return choose;
        }
    } chooser;
    // A folder of 257 characters makes the default file name longer than the 256 characters the
    // chooser receives: 3 for "C:\\", 257, 1 backslash and 9 for "sales.oom", 270 in all.
    files.current = std::u16string(u"C:\\") + std::u16string(257, u'd');
    Open();
    EXPECT_EQ(dialog->Focus(), kApp);
    EXPECT_EQ(dialog->Message(), u"");
    dialog->Type(kApp, u"sales");
    dialog->Leave(kApp);
    EXPECT_EQ(dialog->Field(kFile).size(), 3u + 257u + 1u + 9u);

    chooser.choose = false;
    // With choose false the chooser cancels; 0x77 is passed through unchanged as the request's
    // owner.
    dialog->Browse(chooser, 0x77);
    EXPECT_EQ(chooser.seen.owner, 0x77u);
    EXPECT_EQ(chooser.seen.filter, u"OOM Files (*.oom)|*.oom||");
    EXPECT_EQ(chooser.seen.defaultExtension, u".oom");
    // The chooser's initial name is the field's first 256 characters.
    EXPECT_EQ(chooser.seen.initialName, dialog->Field(kFile).substr(0, 256));
    EXPECT_EQ(dialog->Field(kFile).size(), 270u); // cancelled: unchanged
    chooser.choose = true;
    dialog->Browse(chooser, 0);
    EXPECT_EQ(dialog->Field(kFile), u"D:\\models\\picked.oom");

    // Help goes to the host, whose last recorded call names the dialog's help topic.
    dialog->Help();
    EXPECT_EQ(host.calls.back(), "ShowHelp 675");
}

// Typing cuts the text to 40 characters, blanks included; trimming happens only when OK takes it
// as the result.
TEST(Rename, TypedNameTrimmedAndHelp) {
    FakeHost host;
    RenameDialog dialog(host, u"old name");
    EXPECT_EQ(dialog.Name(), u"old name");
    // Two blanks, "Order App", two blanks and 2,000 x's: only the first 40 characters are kept.
    dialog.Type(u"  Order App  " + std::u16string(2000, u'x'));
    EXPECT_EQ(dialog.Name().size(), 40u);
    dialog.Type(u"  Order App  ");
    dialog.Ok();
    EXPECT_EQ(dialog.Result(), u"Order App");
    dialog.Help();
    EXPECT_EQ(host.calls.back(), "ShowHelp 676");
}

} // namespace
} // namespace kf::model::ui
