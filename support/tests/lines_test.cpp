/*
 * Checks SplitLines on empty text, a missing or final LF, CRLF, empty lines, and a CR not followed
 * by an LF, which stays in the line.
 */
#include "kf/support/lines.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string_view>;

TEST(Lines, SplitAtLfWithoutTheCr) {
    struct Case {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kf::support::SplitLines(c.text), c.lines) << c.text;
}

} // namespace
