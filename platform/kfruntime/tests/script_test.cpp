// kfrun scripts run in-process: output, errors with file and line, uncaught exceptions.
#include <gtest/gtest.h>

#include "kf/kfruntime/errors.h"
#include "kf/kfruntime/module.h"
#include "kf/kfruntime/text.h"
#include "support.h"

namespace kf::rt {
namespace {

// One run of a script: its expected output, and a text the reported error must begin with; name
// also names the test case.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* output;
    const char* error; // "" when the script must run to its end
};

class Scripts : public testing::TestWithParam<ScriptCase> {
protected:
    // The extension is loaded before the export sources, and its library is kept so the test can
    // look up a symbol in it.
    void SetUp() override {
        library = &LoadExtension(rt, test::ExtensionPath());
        LoadExportSources(rt, {test::DataPath("n_echoproxy.srx"), test::DataPath("s_point.srs")});
    }
    Runtime rt;
    ExtensionLibrary* library = nullptr;
};

TEST_P(Scripts, Run) {
    const ScriptCase& c = GetParam();
    // Looks up a function the extension exports and calls it for its count of live objects, taken
    // before and compared after each run.
    auto live = reinterpret_cast<int (*)()>(ModuleSymbol(library->module(), "KFXTest_LiveObjects"));
    const int before = live();
    const std::size_t handles = rt.LiveHandleCount();
    test::ScriptResult r = test::RunScript(rt, c.script);
    EXPECT_EQ(r.output, c.output);
    // An empty expected error means the script must finish cleanly; otherwise rfind at position 0
    // is a prefix test, so the message may go on past the expected part.
    if (*c.error == 0) {
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
    // Whatever the script did, its objects and temporaries are gone afterwards.
    EXPECT_EQ(live(), before);
    // Temporaries made by the script are released even when it stops on an error or an uncaught
    // exception.
    EXPECT_EQ(rt.LiveHandleCount(), handles);

    // Run statement by statement as it is read, the script does exactly the same.
    test::ScriptResult streamed = test::RunScript(rt, c.script, "test.kfs", true);
    EXPECT_EQ(streamed.output, r.output);
    EXPECT_EQ(streamed.error, r.error);
    EXPECT_EQ(live(), before);
    EXPECT_EQ(rt.LiveHandleCount(), handles);
}

// A line is one statement; one with more tokens than any script needs is refused before
// its tokens can take the memory of a whole script.
TEST(ScriptLines, TokensPerLineAreBounded) {
    // A fresh runtime with nothing loaded, since the script only prints.
    Runtime rt;
    std::string items;
    // Builds kMaxTokensPerLine / 2 ones joined by commas: with the limit of 100000 named below,
    // 50000 ones and 49999 commas.
    for (std::size_t i = 0; i < kMaxTokensPerLine / 2; ++i)
        items += i == 0 ? "1" : ",1";
    test::ScriptResult fits = test::RunScript(rt, "print " + items + "\n");
    EXPECT_EQ(fits.error, "");
    // Each of the 50000 ones prints followed by a space or the final newline, so 2 × 50000 =
    // 100000 characters.
    EXPECT_EQ(fits.output.size(), kMaxTokensPerLine); // "1 1 ... 1\n"
    // Adding ",1" gives the second line two more tokens, and it is refused.
    test::ScriptResult tooMany = test::RunScript(rt, "print 1\nprint " + items + ",1\n");
    // Nothing prints, not even the valid first line: the line is refused while the script is read,
    // before any statement runs.
    EXPECT_EQ(tooMany.output, "");
    EXPECT_EQ(tooMany.error, "test.kfs:2: more than 100000 tokens on one line");
}

// Each case runs twice, read whole and streamed. Fixed here: an uninitialised long prints 0 and an
// any prints null; ~' escapes a quote; 0x alone is an empty blob; 0.0025 prints for 2.5e-3; gaps
// in a grown array hold initial values; a two-dimension array lists its last index fastest, so
// m[2, 1] is the third of four items; and c = b copies, leaving b unchanged by c[1] = 1.
INSTANTIATE_TEST_SUITE_P(
    Language, Scripts,
    testing::Values(
        ScriptCase{
            "Declarations",
            "integer i = -5\nunsignedinteger u = 65535\nlong l\nlonglong big = "
            "9223372036854775807\n"
            "real r = 0.1\ndouble d = 2.5e-3\ndecimal m = 1234567890123456789012345678.5\n"
            "string s = 'it~'s'\nboolean b = true\ndate dt = 2024-02-29\ntime t = 23:59:59.5\n"
            "datetime when = 1999-12-31 00:00:00\nany a\n"
            "print i, u, l, big, r, d, m, s, b, dt, t, when, a\n",
            "-5 65535 0 9223372036854775807 0.1 0.0025 1234567890123456789012345678.5 it's "
            "true 2024-02-29 23:59:59.5 1999-12-31 00:00:00 null\n",
            ""},
        ScriptCase{"BlobLiterals",
                   "blob b = 0x00fF41\nblob e = 0x\nblob a[]\na[2] = 0X7f\nprint b, e, a\n",
                   "blob{00ff41} blob{} {blob{}, blob{7f}}\n", ""},
        ScriptCase{
            "ArraysBoundedAndGrowing",
            "long b[3]\nb[3] = 30\nlong m[2, 2]\nm[2, 1] = 21\nstring g[]\ng[3] = \"c\"\n"
            "long w[-1 to 1]\nw[-1] = 7\nprint b, m, g, w\nlong c[]\nc = b\nc[1] = 1\nprint b, c\n",
            "{0, 0, 30} {0, 0, 21, 0} {\"\", \"\", \"c\"} {7, 0, 0}\n{0, 0, 30} {1, 0, 30}\n", ""},
        ScriptCase{
            "NativeCallsWithRefArguments",
            "testcounter c\nc = create testcounter\nlong x = 1, y = 2\nprint c.add(5), c.add(x)\n"
            "print c.swap(x, y), x, y\nstring items[]\nc.fill(items, 3)\nprint items\n"
            "any squares\nsquares = c.makearray(4)\nprint squares\nprint c.echo(\"same\")\n"
            "print c.copydec(0.10), c.nextday(2024-02-28), c.makeblob(\"AB\")\n"
            "destroy c\nprint c\n",
            "5 6\n3 2 1\n{\"item1\", \"item2\", \"item3\"}\n{1, 4, 9, 16}\nsame\n"
            "0.10 2024-02-29 blob{4142}\nnull\n",
            ""},
        ScriptCase{"ReturnLeftAsPrepared",
                   "testcounter c\nc = create testcounter\nprint c.touch(\"x\")\n", "0\n", ""},
        ScriptCase{
            "TryCatchByAncestor",
            "testcounter c\nc = create testcounter\ntry\n  c.fail(\"first\")\n  print \"not "
            "here\"\n"
            "catch (testerror e)\n  print \"caught\", e.text, e.detail()\nend try\n"
            "n_echoproxy p\np = create n_echoproxy\n"
            "try\n  p.plain()\ncatch (testerror t)\n  print \"wrong\"\ncatch (runtimeerror r)\n  "
            "print r.text\nend try\n",
            "caught first detail of the failure\n"
            "function plain of n_echoproxy is not bound: the proxy object has no call handler\n",
            ""},
        ScriptCase{
            "NestedTryPassesOnWhatItDoesNotCatch",
            "testcounter c\nc = create testcounter\nn_echoproxy p\np = create n_echoproxy\n"
            "try\n  try\n    p.plain()\n  catch (testerror e)\n    print \"inner\"\n  end try\n"
            "catch (exception x)\n  print \"outer\"\n  try\n    c.fail(\"from catch\")\n"
            "  catch (testerror y)\n    print y.text\n  end try\nend try\n",
            "outer\nfrom catch\n", ""},
        ScriptCase{"ProxyBoundThroughRef",
                   "testcounter c\nc = create testcounter\nn_echoproxy p\nprint p, c.bind(p, "
                   "\"n_echoproxy\")\n"
                   "print p.plain(), p.calls, p.endpoint\n",
                   "null 0\nplain()@urn:echo 1 http://localhost:8080/echo\n", ""},
        ScriptCase{"StructuresAndFields",
                   "s_point p\np = create s_point\np.y = 4\nprint p.x, p.y, p.label, p.weight\n",
                   "3 4 origin \"0\" 1.50\n", ""},
        ScriptCase{"UncaughtPrintsClassAndText",
                   "testcounter c\nc = create testcounter\nprint \"before\"\nc.fail(\"it "
                   "broke\")\nprint \"after\"\n",
                   "before\n", "test.kfs:4: uncaught exception testerror: it broke"},
        ScriptCase{
            "UnboundProxyIsCatchable",
            "n_echoproxy p\np = create n_echoproxy\ntry\np.greet(\"x\")\ncatch (runtimeerror "
            "e)\nprint e.text\nend try\n",
            "function greet of n_echoproxy is not bound: the proxy object has no call handler\n",
            ""}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Errors, Scripts,
    testing::Values(
        ScriptCase{"UnknownFunction", "testcounter c\nc = create testcounter\n\nc.launch()\n", "",
                   "test.kfs:4: unknown function launch of class testcounter"},
        ScriptCase{"WrongArgumentCount", "testcounter c\nc = create testcounter\nc.add(1, 2)\n", "",
                   "test.kfs:3: function add of class testcounter takes 1 argument(s), not 2"},
        ScriptCase{"UndeclaredVariable", "long a\na = 1\nprint a, b\n", "",
                   "test.kfs:3: undeclared variable b"},
        ScriptCase{"IndexOutOfBounds", "long a[3]\na[4] = 1\n", "",
                   "test.kfs:2: index out of bounds: a[4] (bounds 1 to 3)"},
        ScriptCase{"ReadBeyondUnbounded", "long a[]\na[2] = 1\nprint a[3]\n", "",
                   "test.kfs:3: index out of bounds: a[3] (bounds 1 to 2)"},
        ScriptCase{"WrongIndexCount", "long a[2, 2]\nprint a[1]\n", "",
                   "test.kfs:2: a has 2 dimension(s), not 1 index(es)"},
        ScriptCase{"NullObject", "testcounter c\nprint \"x\"\nc.total()\n", "x\n",
                   "test.kfs:3: null object reference: c"},
        ScriptCase{"RefNeedsVariable", "testcounter c\nc = create testcounter\nc.swap(1, 2)\n", "",
                   "test.kfs:3: argument 1 of swap is passed by reference"},
        ScriptCase{"RefTypeMustMatch",
                   "testcounter c\nc = create testcounter\nstring s\nlong l\nc.swap(s, l)\n", "",
                   "test.kfs:5: argument 1 of swap must be a long variable, not string s"},
        ScriptCase{"ValueDoesNotFit", "integer i\ni = 70000\n", "",
                   "test.kfs:2: cannot assign a long value to i"},
        ScriptCase{"UnknownType", "n_nosuch x\n", "", "test.kfs:1: unknown type n_nosuch"},
        ScriptCase{"UnknownClass", "testcounter c\nc = create nosuch\n", "",
                   "test.kfs:2: unknown class nosuch"},
        ScriptCase{"Redeclared", "long a\nstring a\n", "", "test.kfs:2: a is already declared"},
        ScriptCase{"SubroutineHasNoValue",
                   "testcounter c\nc = create testcounter\nstring s[]\nprint c.fill(s, 1)\n", "",
                   "test.kfs:4: c.fill() returns no value"},
        ScriptCase{"CatchNeedsExceptionClass",
                   "testcounter c\nc = create testcounter\ntry\nc.fail(\"x\")\ncatch (s_point "
                   "p)\nend try\n",
                   "", "test.kfs:5: s_point is not an exception class"},
        ScriptCase{"TryWithoutEnd", "try\nprint 1\n", "", "test.kfs:1: 'try' without 'end try'"},
        ScriptCase{"CatchWithoutTry", "print 1\ncatch (runtimeerror e)\n", "",
                   "test.kfs:2: 'catch' without 'try'"},
        ScriptCase{"BadDate", "date d = 2023-02-29\n", "", "test.kfs:1: invalid value 2023-02-29"},
        ScriptCase{"BadBlobOddDigits", "blob b = 0xabc\n", "", "test.kfs:1: invalid value 0xabc"},
        ScriptCase{"BadBlobNotHex", "blob b = 0x0g\n", "", "test.kfs:1: invalid value 0x0g"},
        ScriptCase{"NoEffect", "long a\na\n", "", "test.kfs:2: expected '=' or a function call"},
        ScriptCase{"UnknownField", "s_point p\np = create s_point\nprint p.z\n", "",
                   "test.kfs:3: class s_point has no variable z"}),
    [](const auto& info) { return info.param.name; });

// Where a script stops being text, counted as an editor counts: lines from 1, columns in
// characters from 1.
TEST(ScriptText, FirstByteThatIsNoText) {
    // Columns count characters, so in the second case the bad byte after b and one two-byte
    // character is column 3; a NUL counts as a bad byte too.
    const struct {
        std::string bytes;
        std::optional<BadByte> bad;
    } cases[] = {
        {"print \"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\"\n", std::nullopt},
        {"a\nb\xc3\xa9\xff", BadByte{2, 3, 0xFF}},
        {"\xc3\xa9\xc3", BadByte{1, 2, 0xC3}},           // cut short at the end
        {"x\xc3(", BadByte{1, 2, 0xC3}},                 // no continuation byte
        {"\x80", BadByte{1, 1, 0x80}},                   // continuation without a lead
        {"\xc0\xaf", BadByte{1, 1, 0xC0}},               // overlong
        {"\xf4\x90\x80\x80", BadByte{1, 1, 0xF4}},       // above U+10FFFF
        {std::string("ab\ncd\0e", 7), BadByte{2, 3, 0}}, // NUL
    };
    for (const auto& c : cases) {
        // Prints the failing case's bytes with any failure below.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const auto bad = FindBadByte(c.bytes);
        // An empty result means every byte is text; the ASSERT ends the case when only one side
        // found a bad byte, before either is dereferenced.
        ASSERT_EQ(bad.has_value(), c.bad.has_value());
        if (!bad)
            continue;
        EXPECT_EQ(bad->line, c.bad->line);
        EXPECT_EQ(bad->column, c.bad->column);
        EXPECT_EQ(bad->byte, c.bad->byte);
    }
    // Bytes show as 0x and two upper-case hex digits, except NUL, which shows as a backslash and
    // 0.
    EXPECT_EQ(ShowByte(0xFF), "0xFF");
    EXPECT_EQ(ShowByte(0x0A), "0x0A");
    EXPECT_EQ(ShowByte(0), "\\0");
    // A NUL in a message (a token of an export source) no longer ends it.
    EXPECT_STREQ(Error("a.srx", 3, std::string("found '\0' here", 14)).what(),
                 "a.srx:3: found '\\0' here");
}

} // namespace
} // namespace kf::rt
