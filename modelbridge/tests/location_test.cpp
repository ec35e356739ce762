#include "kf/model/location.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kf/support/utf16.h"

namespace kf::model {
namespace {

struct ParseCase {
    const char* what;
    std::u16string location;
    LocationMap expected;
};

class ParseLocationTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLocationTest, GivesTheParts) {
    EXPECT_EQ(ParseLocation(GetParam().location), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseLocationTest,
    ::testing::Values(
        ParseCase{
            "a repeated key keeps its last value",
            u"kfp://?action=plugin&cmdid=30004&action=open",
            {{u"service", u"kfp"}, {u"host", u""}, {u"action", u"open"}, {u"cmdid", u"30004"}}},
        ParseCase{"an empty value before the next key",
                  u"kfp://?action=plugin&package=&symbol=X",
                  {{u"service", u"kfp"},
                   {u"host", u""},
                   {u"action", u"plugin"},
                   {u"package", u""},
                   {u"symbol", u"X"}}},
        ParseCase{"user, password, host, port, path and query",
                  u"ftp://ann:s%3Acret@files.example:2121/C|/lib/a%20b.kfl?mode=r",
                  {{u"service", u"ftp"},
                   {u"user", u"ann"},
                   {u"password", u"s:cret"},
                   {u"host", u"files.example"},
                   {u"port", u"2121"},
                   {u"path", u"C:\\lib\\a b.kfl"},
                   {u"mode", u"r"}}},
        ParseCase{"a user without password; empty port and password are not stored",
                  u"s://bob@h:?x=1",
                  {{u"service", u"s"}, {u"user", u"bob"}, {u"host", u"h"}, {u"x", u"1"}}},
        ParseCase{"an empty password is not stored",
                  u"s://bob:@h?x",
                  {{u"service", u"s"}, {u"user", u"bob"}, {u"host", u"h"}, {u"x", u""}}},
        ParseCase{
            "\"+\" is a blank in keys and values, \"|\" and \"/\" stay there; the path maps them",
            u"kfp://h/C|/my+lib/x.kfl?entry=C|/my+lib&a+b=1",
            {{u"service", u"kfp"},
             {u"host", u"h"},
             {u"path", u"C:\\my+lib\\x.kfl"},
             {u"entry", u"C|/my lib"},
             {u"a b", u"1"}}},
        ParseCase{
            "a decoded character is not read again",
            u"s://h/%7C%2F?v=%2B%2b&k%3D=%26",
            {{u"service", u"s"}, {u"host", u"h"}, {u"path", u"|/"}, {u"v", u"++"}, {u"k=", u"&"}}},
        ParseCase{"\"%\" without two hexadecimal digits stays",
                  u"s%41://?a=%zz%4g&b=%%41&c=50%&d=1%4",
                  {{u"service", u"sA"},
                   {u"host", u""},
                   {u"a", u"%zz%4g"},
                   {u"b", u"%A"},
                   {u"c", u"50%"},
                   {u"d", u"1%4"}}},
        ParseCase{"a value ending in \"%\"",
                  u"kfp://?symbol=100%",
                  {{u"service", u"kfp"}, {u"host", u""}, {u"symbol", u"100%"}}},
        ParseCase{
            "a key without \"=\" is stored empty; empty keys are skipped",
            u"kfp://??&flag&&a=1&last",
            {{u"service", u"kfp"}, {u"host", u""}, {u"flag", u""}, {u"a", u"1"}, {u"last", u""}}},
        ParseCase{"an unencoded \"=\" in a value ends the query",
                  u"kfp://?a=b=c&d=e",
                  {{u"service", u"kfp"}, {u"host", u""}, {u"a", u"b"}}},
        ParseCase{"without \"//\"",
                  u"mailto:ann@example?subject=hi",
                  {{u"service", u"mailto"},
                   {u"user", u"ann"},
                   {u"host", u"example"},
                   {u"subject", u"hi"}}},
        ParseCase{"a host with nothing after it is not stored",
                  u"http://example.com",
                  {{u"service", u"http"}}},
        ParseCase{"a port and a path may run to the end",
                  u"s://h:80/a/b",
                  {{u"service", u"s"}, {u"host", u"h"}, {u"port", u"80"}, {u"path", u"a\\b"}}},
        ParseCase{"no scheme", u"//?action=plugin&path=x", {}},
        ParseCase{"a query before any colon", u"kfp?a=b:c", {}},
        ParseCase{"a colon first", u":x?a=1", {}}, ParseCase{"empty", u"", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(ParseLocation, TakesLargeLocationsInOnePass) {
    const std::u16string big(100 * 1024, u'x');
    auto parsed = ParseLocation(u"kfp://?action=plugin&symbol=" + big + u"&package=P");
    EXPECT_EQ(parsed[u"symbol"], big);
    EXPECT_EQ(parsed[u"package"], u"P");

    // Nothing but delimiters and broken escapes.
    std::u16string noise = u"kfp://?";
    for (int i = 0; i < 25 * 1024; ++i)
        noise += u"&%=?";
    parsed = ParseLocation(noise + u"%");
    EXPECT_EQ(parsed, (LocationMap{{u"service", u"kfp"}, {u"host", u""}, {u"%", u""}}));
}

TEST(LocationValue, IsEmptyForAnAbsentKey) {
    const LocationMap map = ParseLocation(u"kfp://?action=plugin");
    EXPECT_EQ(LocationValue(map, u"action"), u"plugin");
    EXPECT_EQ(LocationValue(map, u"oompath"), u"");
    EXPECT_EQ(LocationValue(ParseLocation(u"no scheme"), u"path"), u"");
}

// Values that would end a field, turn into another character or be read as an escape when
// inserted as they are.
const std::vector<std::u16string> kAwkward = {
    u"R&D",
    u"a+b",
    u"100%",
    u"%41",
    u"x=y?z&w",
    u"?",
    u"",
    u"C:\\Models\\a b.oom",
    u"C|/lib/a+b.kfl",
    u"@:/#;",
    u"G\u00fcnther \u65e5\u672c \U0001F600",
};

TEST(BuildLocation, WritesTheFormats) {
    EXPECT_EQ(PluginLinkLocation(30006, u"C:\\m.oom", u"Pkg", u"Sym"),
              u"kfp://?action=plugin&srvcid={45ACFB1E-174F-4FB7-8BF4-C585BEBA5B33}&cmdid=30006"
              u"&oompath=C:\\m.oom&package=Pkg&symbol=Sym");
    EXPECT_EQ(OpenViewLocation(u"C:\\m.oom", u"e", 18446744073709551615u),
              u"kfp://?action=open&path=C:\\m.oom&entry=e&dispatch=18446744073709551615");
    EXPECT_EQ(OpenPainterLocation(u"KFWindow", u"C:\\a.kfl", u"C:\\t.kft", u"w_main"),
              u"KFWindow://?action=open&path=C:\\a.kfl&target=C:\\t.kft&entry=w_main");
    EXPECT_EQ(FindInWorkspaceLocation(u"w", u"C:\\a.kfl", u"C:\\t.kft", u"w_main"),
              u"kfl://?type=w&path=C:\\a.kfl&target=C:\\t.kft&object=w_main");
    EXPECT_EQ(FindInWorkspaceLocation(u"R&D", u"a+b", u"x=%?", u"ok"),
              u"kfl://?type=R%26D&path=a%2Bb&target=x%3D%25%3F&object=ok");
}

TEST(BuildLocation, ValuesComeBackUnchanged) {
    for (const std::u16string& value : kAwkward) {
        SCOPED_TRACE(support::Utf16ToUtf8(value));
        const std::u16string other = u"o" + value;

        auto parsed = ParseLocation(PluginLinkLocation(30007, value, other, value));
        EXPECT_EQ(parsed[u"action"], u"plugin");
        EXPECT_EQ(parsed[u"cmdid"], u"30007");
        EXPECT_EQ(parsed[u"oompath"], value);
        EXPECT_EQ(parsed[u"package"], other);
        EXPECT_EQ(parsed[u"symbol"], value);

        parsed = ParseLocation(OpenViewLocation(value, other, 1234));
        EXPECT_EQ(parsed[u"action"], u"open");
        EXPECT_EQ(parsed[u"path"], value);
        EXPECT_EQ(parsed[u"entry"], other);
        EXPECT_EQ(parsed[u"dispatch"], u"1234");

        parsed = ParseLocation(OpenPainterLocation(u"KFWindow", value, other, value));
        EXPECT_EQ(parsed.size(), 6u);
        EXPECT_EQ(parsed[u"action"], u"open");
        EXPECT_EQ(parsed[u"path"], value);
        EXPECT_EQ(parsed[u"target"], other);
        EXPECT_EQ(parsed[u"entry"], value);

        parsed = ParseLocation(FindInWorkspaceLocation(other, value, other, value));
        EXPECT_EQ(parsed.size(), 6u);
        EXPECT_EQ(parsed[u"type"], other);
        EXPECT_EQ(parsed[u"path"], value);
        EXPECT_EQ(parsed[u"target"], other);
        EXPECT_EQ(parsed[u"object"], value);
    }
}

// A scheme holding ":", "/" or "@" cannot be read back; stereotypes hold none of them.
TEST(BuildLocation, SchemeComesBackUnchanged) {
    for (const std::u16string scheme : {u"KFWindow", u"R&D", u"a+b", u"100%", u"x=y?z"})
        EXPECT_EQ(ParseLocation(OpenPainterLocation(scheme, u"l", u"t", u"e"))[u"service"], scheme);
}

} // namespace
} // namespace kf::model
