// The name rule of script objects and the letter and digit tables behind it.
#include "kf/support/namerule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kf::support {
namespace {

// ASCII as itself, anything else as "?", for failure messages.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

TEST(NameRule, NameRule) {
    struct Case {
        std::u16string name;
        bool legal;
    };
    const Case cases[] = {
        {std::u16string(40, u'a'), true},
        {std::u16string(41, u'a'), false},
        {u"", false},
        {u"w_order", true},
        {u"a#b", true},
        {u"a$%-_9", true},
        {u"1abc", false},
        {u"_abc", false},
        {u"#abc", false},
        {u"a@b", false},
        {u"a b", false},
        {u"a.b", false},
        {u"a&b", false},
        {u"\u00e9clair", true}, // accented first letter
        {u"\u00c5ngstr\u00f6m", true},
        {u"\u03a9mega", true},   // Greek
        {u"\u540d\u524d", true}, // ideographs (Lo)
        {u"\u02b0a", true},      // modifier letter (Lm)
        {u"\u01c5a", true},      // title case (Lt)
        {u"a\u0663", true},      // an Arabic-Indic digit after a letter
        {u"\u0663a", false},     // ... but not first
        {u"\u20aca", false},     // currency sign
        {u"a\u00d7b", false},    // multiplication sign between Latin-1 letters
        {u"\u00aba", false},     // guillemet
        {u"a\u0301", false},     // combining mark (Mn) is no letter
        {std::u16string{u'a', char16_t(0xD800)}, false}, // lone surrogate
        {u"\U0001D400", false}, // a supplementary letter arrives as two surrogates
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLegalName(c.name), c.legal) << Narrow(c.name) << " (" << c.name.size() << ")";
}

TEST(NameRule, LetterAndDigitTablesAtTheirEdges) {
    for (const char16_t c : {u'A', u'Z', u'a', u'z', u'\u00aa', u'\u00c0', u'\u00ff', u'\uffdc'})
        EXPECT_TRUE(IsLetter(c)) << int(c);
    for (const char16_t c : {u'@', u'[', u'`', u'{', u'0', u'_', u'\u00d7', u'\u00f7', u'\u3000',
                             u'\ue000', u'\uffff'})
        EXPECT_FALSE(IsLetter(c)) << int(c);
    for (const char16_t c : {u'0', u'9', u'\u0660', u'\uff19'})
        EXPECT_TRUE(IsDigit(c)) << int(c);
    for (const char16_t c : {u'/', u':', u'a', u'\u00b2', u'\u2160'})
        EXPECT_FALSE(IsDigit(c)) << int(c);
}

TEST(NameRule, DerivedCode) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Order Entry", u"Order_Entry"},
        {u"a-b", u"a_b"}, // legal in a name, still no code character
        {u"#$%&,:;?[\\]^{}@", u"#$%&,:;?[\\]^{}@"},
        {u"a.b!c'd\"e(f)g*h+i/j<k=l>m|n~o`p_", u"a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_"},
        {u"\u00e9t\u00e9 9", u"\u00e9t\u00e9_9"},
        {u"x\u00d7\u20ac\u0301y", u"x___y"}, // signs and a combining mark are no letters
        {u"\u0663\u540d", u"\u0663\u540d"},
        {u"", u""},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(DeriveCode(name), code) << Narrow(name);
}

} // namespace
} // namespace kf::support
