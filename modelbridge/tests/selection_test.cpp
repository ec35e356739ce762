// The shared selection vocabulary: the kind table and its look-ups, the defaults that link a
// model, its packages and a target, the name rule, the selection tree's check rules driven by
// the user's steps, and the selection descriptions, exact and read back with the XML parser.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "kf/model/selection/descriptions.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/selection/links.h"
#include "kf/model/selection/selectiontree.h"
#include "kf/model/toolxml.h"

namespace kf::model::selection {
namespace {

// Xerces must be initialized before ReadBack parses any description and terminated only after the
// last test, so a global environment brackets the whole run.
class XercesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// Registering through a namespace-scope initializer adds the environment before the tests run;
// gtest takes ownership of it.
const auto* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

// Only used for failure messages: every non-ASCII unit prints as '?'.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// ---- kinds ----

TEST(SelectionKinds, TableHoldsEveryColumn) {
    // One row per kind with the table's columns; order is the kind's position in tree order,
    // counted from 1.
    struct Row {
        std::u16string_view name, extension;
        char16_t letter;
        int image, order;
    };
    // Rows follow the table's own order, which differs from tree order: window is second here but
    // last (11) in the tree.
    const Row expected[] = {
        {u"application", u".sra", u'a', 2, 1}, {u"window", u".srw", u'w', 3, 11},
        {u"userObject", u".sru", u'u', 4, 10}, {u"function", u".srf", u'f', 5, 3},
        {u"structure", u".srs", u's', 6, 9},   {u"proxyObject", u".srx", u'x', 7, 7},
        {u"menu", u".srm", u'm', 8, 4},        {u"gridSheet", u".srd", u'd', 9, 2},
        {u"query", u".srq", u'y', 10, 8},      {u"pipeline", u".srp", u'p', 11, 5},
        {u"project", u".srj", u'j', 12, 6},
    };
    const auto kinds = Kinds();
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(Narrow(expected[i].name));
        EXPECT_EQ(kinds[i].name, expected[i].name);
        EXPECT_EQ(kinds[i].extension, expected[i].extension);
        EXPECT_EQ(kinds[i].letter, expected[i].letter);
        EXPECT_EQ(kinds[i].image, expected[i].image);
        EXPECT_EQ(kinds[i].treeOrder, expected[i].order);
        // Both look-ups must return the table's own element, not an equal copy, so the pointers
        // are compared.
        EXPECT_EQ(FindKind(expected[i].name), &kinds[i]);
        EXPECT_EQ(KindOfImage(expected[i].image), &kinds[i]);
    }

    // Tree order follows the order column: application (1), gridSheet (2), function (3) and on to
    // window (11).
    std::vector<std::u16string_view> order;
    for (const ObjectKind* kind : KindsInTreeOrder())
        order.push_back(kind->name);
    EXPECT_EQ(order,
              (std::vector<std::u16string_view>{u"application", u"gridSheet", u"function", u"menu",
                                                u"pipeline", u"project", u"proxyObject", u"query",
                                                u"structure", u"userObject", u"window"}));
}

TEST(SelectionKinds, LookUpsAnswerOnlyForTheTable) {
    // Stereotypes compare exactly.
    EXPECT_EQ(FindKind(u"Application"), nullptr);
    // A trailing space is enough to miss, and so is the empty name.
    EXPECT_EQ(FindKind(u"window "), nullptr);
    EXPECT_EQ(FindKind(u""), nullptr);
    EXPECT_EQ(FindKind(u"control"), nullptr);

    // The four non-kind image constants, an image above the last kind image (12) and a negative
    // value all map to no kind.
    for (const int image : {kTargetImage, kLibraryImage, kModelImage, kPackageImage, 15, -1})
        EXPECT_EQ(KindOfImage(image), nullptr) << image;

    struct Case {
        std::u16string_view text;
        std::u16string_view kind; // empty: none
    };
    // A library entry's type by its first letter.
    for (const Case& c : std::initializer_list<Case>{{u"application", u"application"},
                                                     {u"d", u"gridSheet"},
                                                     {u"y-query", u"query"},
                                                     {u"xproxy", u"proxyObject"},
                                                     {u"Window", u""},
                                                     {u"binary", u""},
                                                     {u"", u""}}) {
        // Only the first character counts: 'application' and 'd' both hit by letter, 'Window'
        // misses because the letters are lower case, 'binary' starts with a letter no kind uses,
        // and empty text has no letter.
        const ObjectKind* kind = KindOfEntryType(c.text);
        EXPECT_EQ(kind ? kind->name : u"", c.kind) << Narrow(c.text);
    }
    // A synchronised object's type by its third character; proxies are not mapped.
    for (const Case& c : std::initializer_list<Case>{{u"sra", u"application"},
                                                     {u"srd", u"gridSheet"},
                                                     {u"srf", u"function"},
                                                     {u"srj", u"project"},
                                                     {u"srm", u"menu"},
                                                     {u"srp", u"pipeline"},
                                                     {u"srq", u"query"},
                                                     {u"srs", u"structure"},
                                                     {u"sru", u"userObject"},
                                                     {u"srw", u"window"},
                                                     {u"srx", u""},
                                                     {u"srW", u""},
                                                     {u"sr", u""},
                                                     {u"", u""}}) {
        // The third character picks the kind, with 'x' excluded for proxies; 'srW' misses on case,
        // and 'sr' has no third character.
        const ObjectKind* kind = KindOfSynchronisationType(c.text);
        EXPECT_EQ(kind ? kind->name : u"", c.kind) << Narrow(c.text);
    }
}

TEST(SelectionKinds, EntryNamesAndUngeneratedStereotypes) {
    // A known stereotype appends its kind's extension; an unknown or wrongly cased one leaves the
    // name as given.
    EXPECT_EQ(EntryName(u"w_order", u"window"), u"w_order.srw");
    EXPECT_EQ(EntryName(u"d_items", u"gridSheet"), u"d_items.srd");
    EXPECT_EQ(EntryName(u"c_button", u"control"), u"c_button");
    EXPECT_EQ(EntryName(u"plain", u""), u"plain");
    EXPECT_EQ(EntryName(u"w_order", u"Window"), u"w_order");

    // Exact-case check against a fixed set: 'Control' and the empty stereotype are not in it, and
    // neither is a kind such as window.
    EXPECT_TRUE(IsUngeneratedStereotype(u"control"));
    EXPECT_TRUE(IsUngeneratedStereotype(u"binary"));
    EXPECT_FALSE(IsUngeneratedStereotype(u"Control"));
    EXPECT_FALSE(IsUngeneratedStereotype(u"window"));
    EXPECT_FALSE(IsUngeneratedStereotype(u""));
}

// An entry name matches a class code through the code it stands for.
TEST(SelectionKinds, EntryNamesStandForCodes) {
    struct Case {
        std::u16string_view name;
        std::u16string_view code;
    };
    for (const Case& c :
         {Case{u"w_order.srw", u"w_order"}, Case{u"W_ORDER.SRW", u"W_ORDER"},
          Case{u"w_order", u"w_order"}, Case{u"a.b.srw", u"a.b"}, Case{u".srw", u".srw"},
          Case{u"x.kfl", u"x.kfl"}, Case{u"f_tax.SrF", u"f_tax"}}) {
        // The code drops a final kind extension in any case, so 'f_tax.SrF' gives 'f_tax' and
        // 'a.b.srw' only loses '.srw'; '.srw' alone and the non-kind '.kfl' stay whole.
        EXPECT_EQ(CodeOfEntryName(c.name), c.code) << Narrow(c.name);
        EXPECT_TRUE(EntryNameMatchesCode(c.name, c.code)) << Narrow(c.name);
    }
    // Matching ignores case, so the upper-case entry still matches the lower-case code.
    EXPECT_TRUE(EntryNameMatchesCode(u"W_ORDER.SRW", u"w_order"));
    // The code must equal the derived code: the full name and a prefix of it both fail.
    EXPECT_FALSE(EntryNameMatchesCode(u"w_order.srw", u"w_order.srw"));
    EXPECT_FALSE(EntryNameMatchesCode(u"w_order.srw", u"w_orde"));
}

// ---- links ----

TEST(SelectionLinks, DefaultsWhenEmpty) {
    struct Case {
        std::u16string_view set, from, expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {u"", u"C:\\models\\sales.oom", u"C:\\models\\sales.kft"},
             {u"", u"C:\\models\\sales.v2.oom", u"C:\\models\\sales.v2.kft"},
             {u"", u"C:\\my.models\\sales", u"C:\\my.models\\sales.kft"},
             {u"D:\\t\\app.kft", u"C:\\models\\sales.oom", u"D:\\t\\app.kft"},
             {u"D:\\t\\app.txt", u"C:\\models\\sales.oom", u"D:\\t\\app.txt"}}) {
        // A set target wins whatever its extension; otherwise the source's last extension becomes
        // .kft, and a dot in a folder name is not taken for one, so C:\my.models\sales gains .kft.
        EXPECT_EQ(TargetFileOf(c.set, c.from), c.expected) << Narrow(c.from);
    }
    for (const Case& c :
         std::initializer_list<Case>{{u"", u"C:\\t\\app.kft", u"C:\\t\\app.oom"},
                                     {u"", u"C:\\t\\app", u"C:\\t\\app.oom"},
                                     {u"E:\\m\\x.oom", u"C:\\t\\app.kft", u"E:\\m\\x.oom"}}) {
        // The same rule runs towards the model: an empty setting turns the target's name into an
        // .oom beside it.
        EXPECT_EQ(ModelFileOf(c.set, c.from), c.expected) << Narrow(c.from);
    }

    // The library default goes next to the target under the given name with .kfl; a target with no
    // folder gives a bare file name.
    EXPECT_EQ(LibraryFileOf(u"", u"C:\\t\\app.kft", u"sales"), u"C:\\t\\sales.kfl");
    EXPECT_EQ(LibraryFileOf(u"", u"app.kft", u"sales"), u"sales.kfl");
    EXPECT_EQ(LibraryFileOf(u"D:\\lib\\s.kfl", u"C:\\t\\app.kft", u"sales"), u"D:\\lib\\s.kfl");

    // The folder keeps its trailing backslash, a drive root stays as it is, and a bare file name
    // has no folder.
    EXPECT_EQ(FolderOf(u"C:\\t\\app.kft"), u"C:\\t\\");
    EXPECT_EQ(FolderOf(u"C:\\"), u"C:\\");
    EXPECT_EQ(FolderOf(u"app.kft"), u"");
}

// ---- the tree's check rules ----

// One mark per item in insertion order: "x" checked, "~" partially selected, "." neither.
std::string Marks(const SelectionTree& tree) {
    std::string marks;
    // Ids are dense and in insertion order, so walking 0 to Size()-1 visits every item; a checked
    // item prints 'x' even if it is also partial.
    for (SelectionTree::ItemId id = 0; id < tree.Size(); ++id)
        marks += tree.IsChecked(id) ? 'x' : tree.IsPartiallySelected(id) ? '~' : '.';
    return marks;
}

// root, package A (a1, a2), package B (b1).
struct SmallTree {
    // Insertion gives ids root 0, A 1, a1 2, a2 3, B 4 and b1 5, the order Marks prints; the class
    // images are the window, function and menu kinds.
    SmallTree() {
        root = tree.AddRoot(u"model.oom", kModelImage, nullptr);
        a = tree.Add(root, u"A", kPackageImage, nullptr);
        a1 = tree.Add(a, u"w_a1", 3, nullptr);
        a2 = tree.Add(a, u"f_a2", 5, nullptr);
        b = tree.Add(root, u"B", kPackageImage, nullptr);
        b1 = tree.Add(b, u"m_b1", 8, nullptr);
    }
    SelectionTree tree;
    SelectionTree::ItemId root, a, a1, a2, b, b1;
};

TEST(SelectionTreeRules, UserStepsFollowTheCheckRules) {
    SmallTree t;
    EXPECT_EQ(Marks(t.tree), "......");
    EXPECT_FALSE(t.tree.AnyCheckedBelowRoot());
    // CheckWithDescendants sets a whole subtree at once without the user rules, which gives the
    // steps a fully checked start.
    t.tree.CheckWithDescendants(t.root, true);
    EXPECT_EQ(Marks(t.tree), "xxxxxx");

    struct Step {
        // A member pointer names the item in the table and is resolved against t in the loop.
        SelectionTree::ItemId SmallTree::*item;
        bool checked;
        const char* marks; // root A a1 a2 B b1
    };
    const Step steps[] = {
        {&SmallTree::a1, false, "~~.xxx"},   // unchecking a class unchecks its package and root
        {&SmallTree::a1, true, "~~xxxx"},    // checking never checks ancestors
        {&SmallTree::b, false, "~~xx.."},    // a package takes its classes along
        {&SmallTree::b1, true, "~~xx~x"},    // ... and stays unchecked when they come back
        {&SmallTree::a, false, "~...~x"},    // the root stays partial through B
        {&SmallTree::b1, false, "......"},   // nothing left below the root
        {&SmallTree::root, true, "xxxxxx"},  // the root takes everything along
        {&SmallTree::root, false, "......"}, // ... both ways
    };
    // Each step starts from the marks the previous one left, so the steps only hold in this order.
    for (const Step& step : steps) {
        t.tree.UserSetChecked(t.*step.item, step.checked);
        EXPECT_EQ(Marks(t.tree), step.marks)
            << "after item " << t.*step.item << (step.checked ? " checked" : " unchecked");
    }
}

TEST(SelectionTreeRules, ItemWithoutCheckBoxIsNeverCheckedOrPartial) {
    SmallTree t;
    // With its box gone, a2 is skipped even by CheckWithDescendants and stays '.'.
    t.tree.RemoveCheckBox(t.a2);
    t.tree.CheckWithDescendants(t.root, true);
    EXPECT_EQ(Marks(t.tree), "xxx.xx");
    EXPECT_FALSE(t.tree.IsSelected(t.a2));

    t.tree.UserSetChecked(t.a2, true); // the box is not there to click
    EXPECT_EQ(Marks(t.tree), "xxx.xx");
    // Unchecking a1 unchecks A and the root; A is left holding only the box-less a2, so it shows
    // '.' instead of '~', and the root stays partial through B.
    t.tree.UserSetChecked(t.a1, false);
    EXPECT_EQ(Marks(t.tree), "~...xx"); // A holds only a box-less class now: not partial

    // A package without a box is not partial for its checked classes.
    t.tree.RemoveCheckBox(t.b);
    EXPECT_EQ(Marks(t.tree), "~....x");
    EXPECT_FALSE(t.tree.IsPartiallySelected(t.b));
    // b1 is still checked, so something below the root counts as checked even though its package
    // shows nothing.
    EXPECT_TRUE(t.tree.AnyCheckedBelowRoot());
}

// ---- descriptions ----

// The description read back with the XML parser: one line per element, "Name attr=value ...",
// "/" closing an element with children.
std::vector<std::u16string> ReadBack(std::u16string_view text) {
    std::vector<std::u16string> lines;
    // Passing the lambda to itself lets the generic lambda recurse, since it cannot name itself.
    const auto walk = [&](const auto& self, const xercesc::DOMElement& element) -> void {
        std::u16string line(element.getTagName());
        const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
        // Attributes print in the DOM map's order as name=value, with entities already decoded.
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const xercesc::DOMNode* attribute = attributes->item(i);
            line += u' ';
            line += attribute->getNodeName();
            line += u'=';
            line += attribute->getNodeValue();
        }
        lines.push_back(line);
        for (const xercesc::DOMElement* child = element.getFirstElementChild(); child;
             child = child->getNextElementSibling())
            self(self, *child);
        // '/' is written only after an element with element children, so leaves such as an empty
        // DRPackage get no closing line.
        if (element.getFirstElementChild())
            lines.push_back(u"/");
    };
    const bool parsed =
        ParseToolXml(text, [&](const xercesc::DOMElement& root) { walk(walk, root); });
    // A failed parse is reported here; the caller then compares whatever lines were gathered.
    EXPECT_TRUE(parsed) << Narrow(text);
    return lines;
}

TEST(SelectionDescriptions, GenerationFromTheTree) {
    SmallTree t;
    t.tree.CheckWithDescendants(t.root, true);
    // Everything checked collapses to the self-closing target element.
    EXPECT_EQ(GenerationDescription(t.tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'/>");

    t.tree.UserSetChecked(t.a1, false);
    // Unchecking a1 makes A partial, so A lists its remaining checked class; B is still whole and
    // appears as an empty package.
    EXPECT_EQ(GenerationDescription(t.tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'><DRPackage name='A'><DRObject name='f_a2'/>"
              u"</DRPackage><DRPackage name='B'/></KFTarget>");

    t.tree.UserSetChecked(t.b, false);
    // Once B is unchecked, it is left out altogether rather than written as empty.
    EXPECT_EQ(GenerationDescription(t.tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'><DRPackage name='A'><DRObject name='f_a2'/>"
              u"</DRPackage></KFTarget>");

    t.tree.UserSetChecked(t.a2, false);
    // With nothing checked below the target, the generation form keeps an open and close pair,
    // unlike the reverse form, which gives an empty string.
    EXPECT_EQ(GenerationDescription(t.tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'></KFTarget>");
}

TEST(SelectionDescriptions, ReverseFromTheTree) {
    SelectionTree tree;
    const auto root = tree.AddRoot(u"C:\\t\\app.kft", kTargetImage, nullptr);
    const auto first = tree.Add(root, u"C:\\t\\a.kfl", kLibraryImage, nullptr);
    const auto window = tree.Add(first, u"w_a.srw", 3, nullptr);
    const auto function = tree.Add(first, u"f_b.srf", 5, nullptr);
    const auto query = tree.Add(first, u"q_c.srq", 10, nullptr);
    const auto second = tree.Add(root, u"C:\\t\\b.kfl", kLibraryImage, nullptr);
    tree.Add(second, u"m_c.srm", 8, nullptr);
    tree.Add(root, u"C:\\t\\c.kfl", kLibraryImage, nullptr);

    // Nothing checked gives an empty description, and so does a checked root with no libraries
    // under it.
    EXPECT_EQ(ReverseDescription(tree, u"C:\\t\\app.kft"), u"");
    SelectionTree lone;
    lone.AddRoot(u"C:\\t\\app.kft", kTargetImage, nullptr);
    lone.UserSetChecked(SelectionTree::kRoot, true);
    EXPECT_EQ(ReverseDescription(lone, u"C:\\t\\app.kft"), u"");

    tree.UserSetChecked(function, true);
    tree.UserSetChecked(query, true);
    // Two checked entries of a.kfl give the long form, with each object typed from its image: 5 is
    // function and 10 is query.
    EXPECT_EQ(ReverseDescription(tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'><KFLibrary path='C:\\t\\a.kfl'>"
              u"<KFObject name='f_b.srf' type='function'/><KFObject name='q_c.srq' type='query'/>"
              u"</KFLibrary></KFTarget>");

    // Every entry of a library checked one by one leaves the library itself unchecked.
    tree.UserSetChecked(window, true);
    tree.UserSetChecked(second, true);
    // a.kfl keeps the long form listing all three objects, while b.kfl, checked as a whole, is
    // written bare.
    EXPECT_EQ(ReverseDescription(tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'><KFLibrary path='C:\\t\\a.kfl'>"
              u"<KFObject name='w_a.srw' type='window'/><KFObject name='f_b.srf' type='function'/>"
              u"<KFObject name='q_c.srq' type='query'/></KFLibrary>"
              u"<KFLibrary path='C:\\t\\b.kfl'/></KFTarget>");

    // Even the root checked keeps the long form.
    tree.UserSetChecked(root, true);
    // Checking the root checks every library, so each is written bare, the empty c.kfl included.
    EXPECT_EQ(ReverseDescription(tree, u"C:\\t\\app.kft"),
              u"<KFTarget path='C:\\t\\app.kft'><KFLibrary path='C:\\t\\a.kfl'/>"
              u"<KFLibrary path='C:\\t\\b.kfl'/><KFLibrary path='C:\\t\\c.kfl'/></KFTarget>");
}

TEST(SelectionDescriptions, SingleObject) {
    // Builds the same three-level nesting directly from its four values, with no tree.
    EXPECT_EQ(SingleObjectDescription(u"C:\\t\\app.kft", u"C:\\t\\a.kfl", u"w_a.srw", u"window"),
              u"<KFTarget path='C:\\t\\app.kft'><KFLibrary path='C:\\t\\a.kfl'>"
              u"<KFObject name='w_a.srw' type='window'/></KFLibrary></KFTarget>");
}

// Every value with "&", "<" and apostrophes is written escaped and read back unchanged.
TEST(SelectionDescriptions, SpecialCharactersReadBackUnchanged) {
    const std::u16string target = u"C:\\R&D's <new>\\app's.kft";
    const std::u16string library = u"C:\\it's & <that>\\lib.kfl";
    // Each value mixes apostrophes, '&', '<' and '>', and the class name also ends in a double
    // quote.
    const std::u16string name = u"o'neil&<co>\"";

    // Only apostrophe, ampersand and less-than are escaped; '>' and '"' pass through, which
    // single-quoted attributes allow.
    EXPECT_EQ(EscapeAttribute(u"a'b&c<d>e\"f"), u"a&apos;b&amp;c&lt;d>e\"f");
    // An existing entity is not recognised: its '&' is escaped again.
    EXPECT_EQ(EscapeAttribute(u"&amp;"), u"&amp;amp;");

    SelectionTree generation;
    const auto model = generation.AddRoot(u"model.oom", kModelImage, nullptr);
    const auto whole = generation.Add(model, name, kPackageImage, nullptr);
    generation.Add(whole, u"w_x", 3, nullptr);
    const auto partial = generation.Add(model, u"R&D's", kPackageImage, nullptr);
    const auto cls = generation.Add(partial, name, 5, nullptr);
    generation.Add(partial, u"f_other", 5, nullptr);
    // whole is checked as a package and cls as the only checked class of its package, so one
    // package is written empty and the other partial.
    generation.UserSetChecked(whole, true);
    generation.UserSetChecked(cls, true);
    const std::u16string generated = GenerationDescription(generation, target);
    EXPECT_EQ(generated.find(u"'R&D"), std::u16string::npos) << Narrow(generated);
    // In the expected read-back, the whole package has no closing line, the partial one closes
    // after its object, and the last '/' closes the target.
    EXPECT_EQ(ReadBack(generated),
              (std::vector<std::u16string>{u"KFTarget path=" + target, u"DRPackage name=" + name,
                                           u"DRPackage name=R&D's", u"DRObject name=" + name, u"/",
                                           u"/"}));

    SelectionTree reverse;
    const auto root = reverse.AddRoot(target, kTargetImage, nullptr);
    const auto lib = reverse.Add(root, library, kLibraryImage, nullptr);
    // Image 9 is the gridSheet kind, which supplies the object's type.
    const auto entry = reverse.Add(lib, name, 9, nullptr);
    reverse.Add(lib, u"w_other.srw", 3, nullptr);
    // A library with no entries, checked by itself, appears bare in the read-back.
    const auto full = reverse.Add(root, library + u"2", kLibraryImage, nullptr);
    reverse.UserSetChecked(entry, true);
    reverse.UserSetChecked(full, true);
    EXPECT_EQ(ReadBack(ReverseDescription(reverse, target)),
              (std::vector<std::u16string>{u"KFTarget path=" + target, u"KFLibrary path=" + library,
                                           u"KFObject name=" + name + u" type=gridSheet", u"/",
                                           u"KFLibrary path=" + library + u"2", u"/"}));

    // The type is written as given, escaped, even when it names no kind.
    EXPECT_EQ(ReadBack(SingleObjectDescription(target, library, name, u"a'&<b")),
              (std::vector<std::u16string>{u"KFTarget path=" + target, u"KFLibrary path=" + library,
                                           u"KFObject name=" + name + u" type=a'&<b", u"/", u"/"}));
}

} // namespace
} // namespace kf::model::selection
