/*
 * Checks that Quote escapes only backslash, quote, CR, LF and tab, that Unquote reads its output
 * back and moves its position past the closing quote, and the message for each malformed input.
 */
#include "kf/support/quoting.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kf::support::Quote;
using kf::support::Unquote;

TEST(Quoting, QuoteEscapesTheFiveSpecialBytesOnly) {
    EXPECT_EQ(Quote(std::string_view("")), "\"\"");
    // Bytes above 0x7F pass through unescaped.
    EXPECT_EQ(Quote(std::string_view("a \"b\"\\c\r\n\t\xC3\xA9")),
              "\"a \\\"b\\\"\\\\c\\r\\n\\t\xC3\xA9\"");
    EXPECT_EQ(Quote(std::u16string_view(u"\u00E9\n")), "\"\xC3\xA9\\n\"");
}

TEST(Quoting, UnquoteReadsBackWhatQuoteWrites) {
    const std::string text = "x\"y\\z\r\n\t \xE2\x82\xAC";
    const std::string line = "key " + Quote(text) + ";";
    // 4 is where the opening quote stands, just after "key ".
    std::size_t at = 4;
    EXPECT_EQ(Unquote(line, at), text);
    // Only the semicolon after the closing quote remains.
    EXPECT_EQ(line.substr(at), ";");
}

TEST(Quoting, UnquoteNamesWhatIsWrong) {
    struct Case {
        std::string_view text;
        std::size_t at;
        const char* error;
    } cases[] = {
        {"abc", 0, "expected a quoted text"},       {"\"abc\"", 5, "expected a quoted text"},
        {"\"abc", 0, "unterminated quoted text"},   {"\"abc\\", 0, "unterminated quoted text"},
        {"\"a\\\"", 0, "unterminated quoted text"}, {"\"a\\x\"", 0, "unknown escape \\x"},
    };
    // The cases: no opening quote, a position past the end, no closing quote, a backslash at the
    // end, an escaped quote that leaves the text open, and an unknown escape.
    for (const auto& c : cases) {
        std::size_t at = c.at;
        try {
            Unquote(c.text, at);
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error) << c.text;
        }
    }
}

} // namespace
