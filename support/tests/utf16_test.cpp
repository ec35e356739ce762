/*
 * Checks UTF-8 and UTF-16 conversion both ways over one- to four-byte encodings, that a lone
 * surrogate round-trips through its three-byte form, and that malformed UTF-8 converts to nothing.
 */
#include "kf/support/utf16.h"

#include <gtest/gtest.h>

namespace {

using kf::support::Utf16ToUtf8;
using kf::support::Utf8ToUtf16;

TEST(Utf16, ConvertsBothWaysOverEveryEncodedLength) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    } cases[] = {
        {u"", ""},
        {u"A", "A"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"}, // a lone surrogate is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.narrow);
        EXPECT_EQ(Utf8ToUtf16(c.narrow), c.wide) << c.narrow;
    }
}

TEST(Utf16, MalformedUtf8GivesNothing) {
    // The inputs include a stray continuation byte, truncated and overlong sequences, a value past
    // U+10FFFF, a five-byte form and a byte that UTF-8 never uses.
    for (std::string_view bad : {"\x80", "\xC3", "\xC3\x41", "\xC0\xAF", "\xE0\x80\xAF",
                                 "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "a\xFF"})
        EXPECT_EQ(Utf8ToUtf16(bad), std::nullopt) << bad;
}

} // namespace
