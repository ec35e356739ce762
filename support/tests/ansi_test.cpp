#include "kf/support/ansi.h"

#include <gtest/gtest.h>

namespace {

// On Windows the test runs with the ANSI code page 1252 (Wine's for an English locale), so
// the same bytes are expected in both lanes.
TEST(Ansi, WritesWindows1252AndQuestionMarksForTheRest) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"plain ASCII\r\n", "plain ASCII\r\n"},
        {u"M\u00fcller \u00e9t\u00e9", "M\xfc"
                                       "ller \xe9t\xe9"},
        {u"\u20ac \u2026 \u0178", "\x80 \x85 \x9f"},
        {u"\u0100 \u4e2d", "? ?"},
        {u"a\U0001F600b", "a?b"},
        {u"\u0081\u009d", "\x81\x9d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kf::support::ToAnsi(c.text), c.bytes);
}

TEST(Ansi, ReadsBackWhatItWrote) {
    const std::u16string text = u"caisse_\u00e9t\u00e9 \u20ac\u2122 \u0178\r\n";
    EXPECT_EQ(kf::support::FromAnsi(kf::support::ToAnsi(text)), text);
    EXPECT_EQ(kf::support::FromAnsi(""), u"");
}

} // namespace
