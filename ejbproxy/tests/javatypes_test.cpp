// Descriptors and generic signatures rewritten on their own: descriptor types printed
// with dots and brackets, generics erased, and type variables resolved through their
// bounds, method scope before class scope.

#include "kf/ejb/javatypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "javapformat_support.h"

namespace kf::ejb {
namespace {

using javaptest::TestName;

// Prints a parsed type the way the classic javap text does: the element name first, then one pair
// of brackets per dimension, so "[[I" gives "int" plus "[][]", that is "int[][]".
std::string Printed(const DescribedType& t) {
    std::string out;
    AppendElementName(out, t);
    AppendBrackets(out, t.dimensions);
    return out;
}

// A descriptor as "parameters -> result" (methods) or the field's type; "none" when
// it does not parse.
std::string Rewritten(std::string_view descriptor) {
    // A leading parenthesis marks a method descriptor. Anything else, the empty string included,
    // goes to the field parser, which must refuse it so the result is "none".
    if (!descriptor.empty() && descriptor.front() == '(') {
        auto m = ParseMethodDescriptor(descriptor);
        // The parameters come back already joined with ", ", so "()Z" has an empty list and prints
        // " -> boolean" with a leading space, as the table expects.
        return m ? m->parameters + " -> " + Printed(m->result) : "none";
    }
    auto t = ParseFieldDescriptor(descriptor);
    return t ? Printed(*t) : "none";
}

// One table row: what names the generated test, descriptor is the input, and expected is the text
// Rewritten must return.
struct DescriptorCase {
    const char* what;
    const char* descriptor;
    const char* expected;
};

class Descriptors : public testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptors, RewriteToPrintedTypes) {
    EXPECT_EQ(Rewritten(GetParam().descriptor), GetParam().expected);
}

const DescriptorCase kDescriptorCases[] = {
    {"primitive field", "J", "long"},
    {"array field", "[[I", "int[][]"},
    {"nested class", "Ljava/util/Map$Entry;", "java.util.Map$Entry"},
    {"every primitive", "(BCDFIJSZ)V",
     "byte, char, double, float, int, long, short, boolean -> void"},
    {"arrays and classes", "([[ILjava/lang/String;)[Ljava/lang/Object;",
     "int[][], java.lang.String -> java.lang.Object[]"},
    {"no parameters", "()Z", " -> boolean"},
    // malformed
    {"void field", "V", "none"},
    {"array of void", "()[V", "none"},
    {"void parameter", "(V)V", "none"},
    {"unterminated class", "(Ljava/lang/String)V", "none"},
    {"empty package", "La//B;", "none"},
    {"dotted class", "La.B;", "none"},
    {"comment close in a name", "()La/*/B;", "none"},
    {"empty class", "L;", "none"},
    {"trailing text", "II", "none"},
    {"method without result", "(I)", "none"},
    {"unclosed parameters", "(I", "none"},
    {"two results", "()VV", "none"},
    {"unknown letter", "(Q)V", "none"},
    {"empty", "", "none"},
    {"brackets only", "[[", "none"},
};

// Each row runs as its own test, named by passing its what text through TestName.
INSTANTIATE_TEST_SUITE_P(Cases, Descriptors, testing::ValuesIn(kDescriptorCases),
                         [](const auto& info) { return TestName(info.param.what); });

// Each <...> group is removed with everything inside it, however deeply nested. A ".Name"
// following a group becomes "$Name", and an unmatched '<' or '>' makes the whole result nullopt.
TEST(EraseGenerics, DropsGroupsAndJoinsInnerClasses) {
    EXPECT_EQ(EraseGenerics("java.util.Map<K, java.util.List<V>>"), "java.util.Map");
    EXPECT_EQ(EraseGenerics("a.Outer<T>.Inner<K>"), "a.Outer$Inner");
    EXPECT_EQ(EraseGenerics("T"), "T");
    EXPECT_EQ(EraseGenerics("a.B<"), std::nullopt);
    EXPECT_EQ(EraseGenerics("a.B>"), std::nullopt);
}

// A separator of 0 splits at whitespace and drops the outer spaces. With ',' a blank piece is kept
// as an empty view. Separators inside <...> never split, and unbalanced brackets give nullopt.
TEST(SplitTopLevel, KeepsGroupsWhole) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(SplitTopLevel("  java.util.Map<K, V>  m ", 0), (Pieces{"java.util.Map<K, V>", "m"}));
    EXPECT_EQ(SplitTopLevel("a<b, c>, ,d", ','), (Pieces{"a<b, c>", "", "d"}));
    EXPECT_EQ(SplitTopLevel("a<b", ','), std::nullopt);
    EXPECT_EQ(SplitTopLevel("a>b", 0), std::nullopt);
}

// Resolution takes the first bound and erases it. T's bound Comparable<? super T> gives
// java.lang.Comparable, U without a bound gives java.lang.Object, and F extends E follows E to
// java.lang.Exception.
TEST(TypeVariables, ResolveToTheErasureOfTheFirstBound) {
    TypeVariables cls;
    ASSERT_TRUE(cls.Add("<T extends java.lang.Comparable<? super T>, U, "
                        "E extends java.lang.Exception & java.io.Serializable, F extends E>"));
    EXPECT_EQ(ResolveTypeVariable("T", nullptr, cls), "java.lang.Comparable");
    EXPECT_EQ(ResolveTypeVariable("U", nullptr, cls), "java.lang.Object");
    EXPECT_EQ(ResolveTypeVariable("E", nullptr, cls), "java.lang.Exception");
    EXPECT_EQ(ResolveTypeVariable("F", nullptr, cls), "java.lang.Exception");
    EXPECT_EQ(ResolveTypeVariable("a.Q", nullptr, cls), std::nullopt) << "no type variable";

    // A repeated Declare of the same name leaves the first binding in place.
    cls.Declare("R", "a.Known");
    cls.Declare("R", "a.Other");
    EXPECT_EQ(ResolveTypeVariable("R", nullptr, cls), "a.Known") << "the first declaration holds";
    cls.Clear();
    EXPECT_EQ(ResolveTypeVariable("T", nullptr, cls), std::nullopt);
}

// Variables from several Add calls on one TypeVariables are all kept. The method scope passed as
// the second argument is searched before the class scope.
TEST(TypeVariables, MethodScopeBeforeClassScope) {
    TypeVariables cls;
    ASSERT_TRUE(cls.Add("<E extends java.io.IOException, C extends M>"));
    TypeVariables method;
    ASSERT_TRUE(method.Add("<E extends java.lang.RuntimeException>"));
    ASSERT_TRUE(method.Add("<Y extends E, M extends a.Z>"));
    EXPECT_EQ(ResolveTypeVariable("E", &method, cls), "java.lang.RuntimeException");
    EXPECT_EQ(ResolveTypeVariable("E", nullptr, cls), "java.io.IOException");
    // Y's bound E is the method's own E, seen first.
    EXPECT_EQ(ResolveTypeVariable("Y", &method, cls), "java.lang.RuntimeException");
    // A class variable's bound never names a method variable.
    EXPECT_EQ(ResolveTypeVariable("C", &method, cls), "M");
}

// A and B name each other, and C reaches them through A, so none of the three resolves. The second
// round checks that the answers stay the same when asked again.
TEST(TypeVariables, LoopingBoundsStayUnresolved) {
    TypeVariables cls;
    ASSERT_TRUE(cls.Add("<A extends B, B extends A, C extends A>"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ResolveTypeVariable("A", nullptr, cls), std::nullopt);
        EXPECT_EQ(ResolveTypeVariable("B", nullptr, cls), std::nullopt);
        EXPECT_EQ(ResolveTypeVariable("C", nullptr, cls), std::nullopt);
    }
}

// Add refuses text that is not one angle-bracket group, an empty group, super bounds, a missing or
// unspaced bound, an unbalanced bound, an empty & operand, a dotted variable name and a slash-form
// bound.
TEST(TypeVariables, MalformedGroupsAreRefused) {
    for (const char* group :
         {"T", "<>", "<T super a.B>", "<T extends>", "<T extendsa.B>", "<T extends a.B<>",
          "<T extends & a.B>", "<a.T>", "<T extends a/B>"}) {
        TypeVariables vars;
        EXPECT_FALSE(vars.Add(group)) << group;
    }
}

// The flag decides whether dots are allowed: a qualified name passes only with true. Spaces,
// slashes, brackets, commas, operators, semicolons and control characters are refused either way.
TEST(Names, PlainNamesAreOneWordOfTheClassicText) {
    EXPECT_TRUE(IsPlainName("java.util.Map$Entry", true));
    EXPECT_FALSE(IsPlainName("java.util.Map", false));
    EXPECT_TRUE(IsPlainName("size", false));
    for (const char* bad : {"", "a b", "a/b", "a[]", "a<T>", "a,b", "a*b", "f()", "a;", "a\x7f"})
        EXPECT_FALSE(IsPlainName(bad, true)) << bad;
}

} // namespace
} // namespace kf::ejb
