// The layout adapter's menu and toolbar description, built in and from the fixture's file.
#include <gtest/gtest.h>

#include <string>

#include "kf/draftora/layout.h"

namespace kf::draftora {
namespace {

// The Caption attribute is matched after its entities are decoded, so &amp;File matches "&File".
// The match is the element's source text kept as written, including its quote style and comments,
// and it sits inside a Menus or ToolBars wrapper. The nested &Repository pop-up inside File is not
// a top-level match. A name with no match gives an empty wrapper.
TEST(Layout, ANameGivesItsTopLevelElementAndNoNameGivesAll) {
    const std::string_view doc = "<?xml version=\"1.0\"?>\n<!-- tool menus -->\n<Root>\n"
                                 "  <Popup Caption=\"&amp;File\"><Command StaticID=\"1:a\"/>"
                                 "<Popup Caption=\"&amp;Repository\"/></Popup>\n"
                                 "  <ToolBar Caption='View'><Separator/></ToolBar>\n"
                                 "  <Popup Caption=\"&amp;Repository\"><!-- none --></Popup>\n"
                                 "</Root>\n";
    struct Case {
        LayoutPart part;
        std::u16string_view name;
        std::u16string_view want;
    } cases[] = {
        {LayoutPart::Menus, u"&File",
         u"<Menus><Popup Caption=\"&amp;File\"><Command StaticID=\"1:a\"/>"
         u"<Popup Caption=\"&amp;Repository\"/></Popup></Menus>"},
        // Only the top-level pop-up of that name.
        {LayoutPart::Menus, u"&Repository",
         u"<Menus><Popup Caption=\"&amp;Repository\"><!-- none --></Popup></Menus>"},
        {LayoutPart::Menus, u"",
         u"<Menus><Popup Caption=\"&amp;File\"><Command StaticID=\"1:a\"/>"
         u"<Popup Caption=\"&amp;Repository\"/></Popup>"
         u"<Popup Caption=\"&amp;Repository\"><!-- none --></Popup></Menus>"},
        {LayoutPart::ToolBars, u"View",
         u"<ToolBars><ToolBar Caption='View'><Separator/></ToolBar></ToolBars>"},
        {LayoutPart::ToolBars, u"&File", u"<ToolBars></ToolBars>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutDescription(doc, c.part, c.name), c.want) << int(c.part);
}

// Each text here is rejected as a whole: a document type, a Command left unclosed, text beside
// elements, a truncated document, or empty input. The answer widens each byte to one UTF-16 unit.
TEST(Layout, TextOfAnotherShapeIsHandedOutWhole) {
    for (std::string_view text : {
             std::string_view("<!DOCTYPE x [<!ENTITY e \"boom\">]><Root>&e;</Root>"),
             std::string_view("<Root><Popup Caption=\"a\"><Command></Popup></Root>"),
             std::string_view("<Root>text<Popup Caption=\"a\"/></Root>"),
             std::string_view("<Root><Popup Caption=\"a\">"),
             std::string_view(""),
         })
        EXPECT_EQ(LayoutDescription(text, LayoutPart::Menus, u"a"),
                  std::u16string(text.begin(), text.end()))
            << text;
    // Elements nested past any menu's depth are another shape too, however deep they go.
    std::string deep = "<Root><Popup Caption=\"a\">";
    // 200,000 open pop-ups would exhaust a reader that goes one call deeper per level, so this
    // checks that depth is bounded.
    for (int i = 0; i < 200'000; ++i)
        deep += "<Popup>";
    EXPECT_EQ(LayoutDescription(deep, LayoutPart::Menus, u"a"),
              std::u16string(deep.begin(), deep.end()));
    // Bytes that are no UTF-8 come through one for one.
    EXPECT_EQ(LayoutDescription("\xff\x01<", LayoutPart::ToolBars, u""), u"\u00ff\u0001<");
}

TEST(Layout, TheBuiltInDescriptionHasTheToolsMenusAndViewToolbar) {
    // No name selects every menu; toolbars are asked for by the View caption.
    auto menus = LayoutDescription(kDefaultLayout, LayoutPart::Menus, u"");
    auto toolbars = LayoutDescription(kDefaultLayout, LayoutPart::ToolBars, u"View");
    for (std::u16string_view part :
         {u"<Popup Caption=\"&amp;File\">", u"<Popup Caption=\"&amp;Repository\">",
          u"StaticID=\"2601\"", u"StaticID=\"30000:KFOpenModel\"", u"Enabled=\"0\""})
        EXPECT_NE(menus.find(part), std::u16string::npos) << std::string(part.begin(), part.end());
    // The menus answer holds no toolbar element.
    EXPECT_EQ(menus.find(u"ToolBar"), std::u16string::npos);
    // rfind from 0 is a prefix check: the answer starts with the View toolbar in its wrapper.
    EXPECT_EQ(toolbars.rfind(u"<ToolBars><ToolBar Caption=\"View\">", 0), 0u);
    EXPECT_NE(toolbars.find(u"Checked=\"1\""), std::u16string::npos);
}

} // namespace
} // namespace kf::draftora
