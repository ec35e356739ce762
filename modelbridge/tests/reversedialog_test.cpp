// The reverse dialog's model over the recording host: the tree of the target's libraries and
// entries, the model file and its modes, "...", Help and the description OK builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fakehost.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/ui/reversedialog.h"

namespace kf::model::ui {
namespace {

using selection::SelectionTree;
using test::FakeHost;
using test::Narrow;

class ReverseDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty oompath leaves the model file to be derived from the target path, hence
        // /ws/app.oom in the first test; the third test points it at a real file.
        host.targets[u"/ws/app.kft"][u"oompath"] = u"";
        // one.kfl holds a window entry and an entry whose type letter z matches no kind; only the
        // window appears in the expected tree, so entries without a kind are left out.
        host.libraries[u"/ws/app.kft"] = {
            {u"/ws/one.kfl", {{u"w_order.srw", u"w window"}, {u"z_note.txt", u"z other"}}},
            {u"/ws/two.kfl", {{u"f_tax.srf", u"f function"}}, true}, // entries do not read
        };
    }
    // Removes the model file that one test writes; in the other tests the file is absent, and
    // remove just returns false.
    void TearDown() override { std::filesystem::remove(existing); }

    // Each item as "<depth><text>:<image>:<checked>".
    std::vector<std::string> Items(const SelectionTree& tree, SelectionTree::ItemId id = 0,
                                   int depth = 0) {
        std::vector<std::string> out;
        if (tree.Empty())
            return out;
        const auto& item = tree.At(id);
        // Partial state is not shown: a partly selected item prints ':-' like an unchecked one.
        out.push_back(std::string(static_cast<std::size_t>(depth), ' ') + Narrow(item.text) + ":" +
                      std::to_string(item.image) + (tree.IsChecked(id) ? ":x" : ":-"));
        // Depth-first pre-order, so each child follows its parent, and ids 0 to 3 here are root,
        // one.kfl, w_order.srw and two.kfl.
        for (auto child : tree.Children(id))
            for (auto& line : Items(tree, child, depth + 1))
                out.push_back(std::move(line));
        return out;
    }
    std::vector<std::int32_t> ModeNumbers(const ReverseDialog& d) {
        std::vector<std::int32_t> out;
        for (const auto& m : d.Modes())
            out.push_back(m.number);
        return out;
    }

    FakeHost host;
    std::filesystem::path existing =
        std::filesystem::temp_directory_path() / "kf_reversedialog_test.oom";
};

// Image 0 marks the target, 1 a library and 3 the window kind; because every library is wholly
// checked, OK writes each one as a bare KFLibrary without entries.
TEST_F(ReverseDialogTest, ListsLibrariesAndKnownEntriesAllChecked) {
    ReverseDialog dialog(host, u"/ws/app.kft");
    dialog.Initialize();
    EXPECT_EQ(Items(dialog.Tree()),
              (std::vector<std::string>{"/ws/app.kft:0:x", " /ws/one.kfl:1:x", "  w_order.srw:3:x",
                                        " /ws/two.kfl:1:x"}));
    EXPECT_EQ(dialog.ModelFile(), u"/ws/app.oom");
    ASSERT_EQ(dialog.Modes().size(), 1u);
    EXPECT_EQ(Narrow(dialog.Modes()[0].text), "Create a new Object Oriented Model");
    EXPECT_EQ(dialog.ModeValue(), 0);

    dialog.Ok();
    EXPECT_EQ(dialog.Description(), u"<KFTarget path='/ws/app.kft'><KFLibrary path='/ws/one.kfl'/>"
                                    u"<KFLibrary path='/ws/two.kfl'/></KFTarget>");
}

TEST_F(ReverseDialogTest, UncheckedItemsShapeTheDescription) {
    ReverseDialog dialog(host, u"/ws/app.kft");
    dialog.Initialize();
    dialog.UserSetChecked(3, false); // two.kfl: the root is unchecked with it
    dialog.Ok();
    EXPECT_EQ(dialog.Description(),
              u"<KFTarget path='/ws/app.kft'><KFLibrary path='/ws/one.kfl'/></KFTarget>");

    // Unchecking the root takes every item along, and with nothing checked OK writes an empty
    // description.
    dialog.UserSetChecked(0, false);
    dialog.Ok();
    EXPECT_EQ(dialog.Description(), u"");
    // Checking one entry alone leaves its library unchecked, so the long form names the object and
    // takes its type from the kind table.
    dialog.UserSetChecked(2, true); // one entry of one.kfl
    dialog.Ok();
    EXPECT_EQ(dialog.Description(), u"<KFTarget path='/ws/app.kft'><KFLibrary path='/ws/one.kfl'>"
                                    u"<KFObject name='w_order.srw' type='window'/></KFLibrary>"
                                    u"</KFTarget>");
}

TEST_F(ReverseDialogTest, AnExistingModelFileOffersFourModesAndAttributesChangeIt) {
    std::ofstream(existing) << "draftora-model 1\n";
    host.targets[u"/ws/app.kft"][u"oompath"] = existing.u16string();
    ReverseDialog dialog(host, u"/ws/app.kft");
    bool accept = false;
    // The callback stands in for the attribute editor: it always rewrites oompath, and its return
    // value tells Browse whether the edit was accepted.
    dialog.SetEditAttributes([&] {
        host.targets[u"/ws/app.kft"][u"oompath"] = u"/ws/other.oom";
        return accept;
    });
    dialog.Initialize();
    EXPECT_EQ(dialog.ModelFile(), existing.u16string());
    EXPECT_EQ(ModeNumbers(dialog), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(dialog.ModeValue(), 1);
    // SelectMode takes a position in Modes(), while ModeValue reports that mode's number: position
    // 3 holds number 4.
    dialog.SelectMode(3);
    EXPECT_EQ(dialog.ModeValue(), 4);

    dialog.Browse(); // cancelled: nothing read again
    EXPECT_EQ(dialog.ModelFile(), existing.u16string());
    accept = true;
    // Accepted: the dialog rereads oompath; /ws/other.oom does not exist, so only the create-new
    // mode 0 remains.
    dialog.Browse();
    EXPECT_EQ(dialog.ModelFile(), u"/ws/other.oom");
    EXPECT_EQ(ModeNumbers(dialog), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(dialog.ModeValue(), 0);

    dialog.Help();
    // FakeHost records each call as text, so the help request is matched together with its topic
    // number.
    EXPECT_TRUE(host.Called("ShowHelp 673"));
}

TEST_F(ReverseDialogTest, WithoutWorkspaceOrTargetOnlyTheRootIsListed) {
    // Both runs end with just the root: no workspace with a known target, and a workspace with a
    // target the host does not know.
    for (bool workspace : {false, true}) {
        host.workspace = workspace;
        ReverseDialog dialog(host, workspace ? u"/ws/missing.kft" : u"/ws/app.kft");
        dialog.Initialize();
        EXPECT_EQ(dialog.Tree().Size(), 1u);
        EXPECT_TRUE(dialog.Modes().empty());
        dialog.Ok();
        EXPECT_EQ(dialog.Description(), u"");
    }
}

} // namespace
} // namespace kf::model::ui
