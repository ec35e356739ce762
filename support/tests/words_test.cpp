/*
 * Checks SplitWords on blanks, tabs and quoted words, the errors for malformed quoted words, and
 * that SplitWordsUtf16 rejects a word that is not UTF-8.
 */
#include "kf/support/words.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kf::support::SplitWords;
using kf::support::SplitWordsUtf16;
using Words = std::vector<std::string>;

TEST(Words, SplitAtBlanksAndTabsWithQuotedWordsWhole) {
    struct Case {
        std::string_view line;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"one", {"one"}},
        {"  fail\tTool.Open  \"no such file\" ", {"fail", "Tool.Open", "no such file"}},
        {"\"\"", {""}},
        {"\"a\\tb\\n\\\"c\\\\\"", {"a\tb\n\"c\\"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"ab\"cd", {"ab\"cd"}},
        {"# comment", {"#", "comment"}},
    };
    // A quote inside an unquoted word is kept; a quoted word ends at its closing quote even with
    // no blank after it; '#' has no special meaning.
    for (const auto& c : cases)
        EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

TEST(Words, MalformedQuotedWordsThrow) {
    struct Case {
        std::string_view line;
        const char* error;
    } cases[] = {
        {"a \"b", "unterminated quoted text"},
        {"a \"b\\", "unterminated quoted text"},
        {"a \"b\\q\"", "unknown escape \\q"},
    };
    // The message is Unquote's, passed through unchanged.
    for (const auto& c : cases) {
        try {
            SplitWords(c.line);
            ADD_FAILURE() << c.line;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error) << c.line;
        }
    }
}

TEST(Words, Utf16WordsAreCheckedUtf8) {
    EXPECT_EQ(SplitWordsUtf16("open \"\xC3\xA9t\xC3\xA9.mdl\""),
              (std::vector<std::u16string>{u"open", u"\u00E9t\u00E9.mdl"}));
    // A lone lead byte at the end of a word fails the UTF-8 check.
    EXPECT_THROW(SplitWordsUtf16("open \xC3"), std::invalid_argument);
}

} // namespace
