// The conversion of whole javap texts, class by class: several classes and line ends,
// recognising the newer format, pass-through of what is not understood, truncated and
// hostile input, and golden files captured from JDK 17.

#include "kf/ejb/javapformat.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "javapformat_support.h"
#include "kf/ejb/classparser.h"
#include "kf/ejb/classreader.h"
#include "kf/ejb/javaclassproxy.h"

namespace kf::ejb {
namespace {

using javaptest::AcceptingResolver;
using javaptest::ClassicGrammarProblems;
using javaptest::kClassicMember;
using javaptest::kMember;
using javaptest::ReadFileBytes;
using javaptest::TestName;
using javaptest::TextCase;

// Each case converts a whole javap text and compares the result with the expected text, byte for
// byte.
class TextConversion : public testing::TestWithParam<TextCase> {};

TEST_P(TextConversion, GivesExpectedText) {
    EXPECT_EQ(ConvertModernJavapFormat(GetParam().input), GetParam().expected);
}

const std::string kClassicText =
    "Compiled from Account.java\n"
    "public interface com.acme.Account extends javax.ejb.EJBObject{\n"
    "    public abstract double getBalance() throws java.rmi.RemoteException;\n"
    "\t/*   ()D   */\n"
    "    public abstract com.acme.Entry history()[] throws java.rmi.RemoteException;\n"
    "\t/*   ()[Lcom/acme/Entry;   */\n"
    "    public static final int limits[];\n"
    "\t/*   [I   */\n"
    "    public java.util.Vector(int, int);\n"
    "\t/*   (II)V   */\n"
    "}\n";

// In the first case each class's type variables stay with that class. A's E becomes
// java.io.IOException, and B's E becomes java.sql.SQLException. C declares no E, so E is left as
// written. Each head loses its "<...>" and " {" becomes "{".
const TextCase kTextCases[] = {
    {"several classes, type variables per class",
     "public class a.A<E extends java.io.IOException> {\n"
     "  public void f() throws E;\n    descriptor: ()V\n}\n"
     "public class a.B<E extends java.sql.SQLException> {\n"
     "  public void f() throws E;\n    descriptor: ()V\n}\n"
     "public class a.C {\n  public void f() throws E;\n    descriptor: ()V\n}\n",
     "public class a.A{\n    public void f() throws java.io.IOException;\n\t/*   ()V   */\n}\n"
     "public class a.B{\n    public void f() throws java.sql.SQLException;\n\t/*   ()V   */\n}\n"
     "public class a.C{\n    public void f() throws E;\n\t/*   ()V   */\n}\n"},
    {"CR LF line ends kept",
     "Compiled from \"A.java\"\r\npublic class a.A<T> {\r\n  public T get();\r\n"
     "    descriptor: ()Ljava/lang/Object;\r\n\r\n}\r\n",
     "Compiled from \"A.java\"\r\npublic class a.A{\r\n    public java.lang.Object get();\r\n"
     "\t/*   ()Ljava/lang/Object;   */\r\n}\r\n"},
    {"older javap with Signature lines",
     "public class java.util.Vector extends java.util.AbstractList{\n"
     "public synchronized java.lang.Object[] toArray();\n  Signature: ()[Ljava/lang/Object;\n\n"
     "}\n",
     "public class java.util.Vector extends java.util.AbstractList{\n"
     "    public synchronized java.lang.Object toArray()[];\n"
     "\t/*   ()[Ljava/lang/Object;   */\n}\n"},
    // text that is not in the newer format is returned as it is
    {"classic text", kClassicText, kClassicText},
    {"plain empty interface",
     "Compiled from \"Serializable.java\"\npublic interface java.io.Serializable {\n}\n",
     "Compiled from \"Serializable.java\"\npublic interface java.io.Serializable {\n}\n"},
    {"no source", "No sourcepublic class a.B extends java.lang.Object\n{\n}\n",
     "No sourcepublic class a.B extends java.lang.Object\n{\n}\n"},
    {"error text", "Error: class not found: a.Missing\n", "Error: class not found: a.Missing\n"},
    {"empty", "", ""},
    {"binary", std::string("\0<\xff\n{\x80>;\n", 9), std::string("\0<\xff\n{\x80>;\n", 9)},
    // what the converter does not understand passes through unchanged
    {"unbalanced generics",
     "public class a.A {\n" + kMember +
         "  public java.util.List<T foo();\n    descriptor: ()I\n}\n",
     "public class a.A{\n" + kClassicMember +
         "  public java.util.List<T foo();\n    descriptor: ()I\n}\n"},
    {"malformed descriptor",
     "public class a.A {\n" + kMember +
         "  public void f(java.lang.String);\n"
         "    descriptor: (Ljava/lang/String)V\n}\n",
     "public class a.A{\n" + kClassicMember +
         "  public void f(java.lang.String);\n"
         "    descriptor: (Ljava/lang/String)V\n}\n"},
    {"field with a method descriptor",
     "public class a.A {\n" + kMember + "  public int x;\n    descriptor: ()I\n}\n",
     "public class a.A{\n" + kClassicMember + "  public int x;\n    descriptor: ()I\n}\n"},
    {"constructor with a result",
     "public class a.A {\n" + kMember + "  public a.A();\n    descriptor: ()I\n}\n",
     "public class a.A{\n" + kClassicMember + "  public a.A();\n    descriptor: ()I\n}\n"},
    {"descriptor that would close the comment",
     "public class a.A {\n" + kMember + "  public a.B f();\n    descriptor: ()La/*/B;\n}\n",
     "public class a.A{\n" + kClassicMember + "  public a.B f();\n    descriptor: ()La/*/B;\n}\n"},
    {"member without descriptor and lone descriptor",
     "public class a.A {\n  public int f();\n" + kMember + "    descriptor: ()V\n}\n",
     "public class a.A{\n  public int f();\n" + kClassicMember + "    descriptor: ()V\n}\n"},
    // truncated output
    {"truncated in a descriptor",
     "public class a.A<T> {\n" + kMember + "  public int g();\n    descriptor: (",
     "public class a.A{\n" + kClassicMember + "  public int g();\n    descriptor: ("},
    {"truncated after a declaration", "public class a.A<T> {\n" + kMember + "  public T g();",
     "public class a.A{\n" + kClassicMember + "  public T g();"},
    {"truncated in type parameters",
     "public class a.A<T> {\n" + kMember + "  public <T extends java.lang.Comparable<? su",
     "public class a.A{\n" + kClassicMember + "  public <T extends java.lang.Comparable<? su"},
    {"truncated in the head", "public class a.A<T> extends a.B<",
     "public class a.A<T> extends a.B<"},
    {"member line ends the text",
     "public class a.A<T> {\n  public int size();\n    descriptor: ()I",
     "public class a.A{\n    public int size();\n\t/*   ()I   */"},
};

// Names each instance after its description, with characters other than letters and digits turned
// into '_'.
INSTANTIATE_TEST_SUITE_P(Texts, TextConversion, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return TestName(info.param.what); });

// A nested class's javap text does not declare the type variables of its enclosing
// classes, yet its methods may throw them.
struct EnclosingCase {
    const char* what;
    const char* head;       // of the nested class, as javap prints it
    const char* thrown;     // the throws list as printed
    const char* expected;   // as converted
    bool enclosingReadable; // whether the enclosing classes can be described
};

class EnclosingVariables : public testing::TestWithParam<EnclosingCase> {};

// The javap map gives a.Outer two variables: E, bounded by a.Oops, and F, which has no bound.
// a.Outer$Mid declares G extends E, so G resolves only through a.Outer.
TEST_P(EnclosingVariables, ThrownVariableErasedToTheBoundAnEnclosingClassDeclares) {
    const EnclosingCase& c = GetParam();
    const std::map<std::string, std::string> javap = {
        {"a.Outer", "Compiled from \"Outer.java\"\n"
                    "public class a.Outer<E extends a.Oops, F> {\n" +
                        kMember + "}\n"},
        {"a.Outer$Mid", "public class a.Outer$Mid<G extends E> {\n}\n"},
    };
    std::vector<std::string> asked;
    EnclosingVariableBound enclosing;
    // When enclosingReadable is false, the callback stays empty, so the converter has no way to
    // look up enclosing classes.
    if (c.enclosingReadable) {
        enclosing = [&](const std::string& outer, const std::string& variable) {
            asked.push_back(outer + " " + variable);
            auto it = javap.find(outer);
            // An enclosing class missing from the map yields nullopt, just as a class javap cannot
            // describe would.
            return it == javap.end() ? std::nullopt : DeclaredVariableBound(it->second, variable);
        };
    }
    const std::string method =
        std::string("  public void f() throws ") + c.thrown + ";\n    descriptor: ()V\n";
    // The method appears twice, so a second lookup of the same variable would show up in asked.
    const std::string text = std::string(c.head) + " {\n" + method + method + "}\n";
    const std::string converted = ConvertModernJavapFormat(text, enclosing);
    const std::string member =
        std::string("    public void f() throws ") + c.expected + ";\n\t/*   ()V   */\n";
    // Only the text after the head line is compared; the head's conversion is covered by the other
    // tests.
    EXPECT_EQ(converted.substr(converted.find('\n') + 1), member + member + "}\n");
    // Each enclosing class is asked once for each variable, however often it is thrown.
    std::set<std::string> unique(asked.begin(), asked.end());
    EXPECT_EQ(unique.size(), asked.size());
}

// G resolves to E in a.Outer$Mid, and E resolves to a.Oops in a.Outer. The nested class's own
// variables hide enclosing ones of the same name. An unbounded variable gives java.lang.Object. A
// variable that cannot be resolved, for example one from a method enclosing a local class, gives
// java.lang.Throwable.
const EnclosingCase kEnclosingCases[] = {
    {"enclosing class variable", "public class a.Outer$Inner", "E", "a.Oops", true},
    {"unbounded enclosing variable", "public class a.Outer$Inner", "F", "java.lang.Object", true},
    {"bounded by a variable further out", "public class a.Outer$Mid$Inner", "G, E",
     "a.Oops, a.Oops", true},
    {"own variable bounded by an enclosing one", "public class a.Outer$Inner<X extends E>", "X",
     "a.Oops", true},
    {"own variables first", "public class a.Outer$Inner<E extends a.Other>", "E", "a.Other", true},
    {"enclosing class not readable", "public class a.Gone$Inner", "E", "java.lang.Throwable", true},
    {"variable of an enclosing method", "public class a.Outer$1Local", "T", "java.lang.Throwable",
     true},
    {"no way to ask", "public class a.Outer$Inner", "E", "java.lang.Throwable", false},
    {"qualified names kept", "public class a.Outer$Inner", "a.Oops, java/io/IOException",
     "a.Oops, java.io.IOException", true},
    // in the unnamed package a bare name may be a class
    {"unnamed package", "public class Outer$Inner<T>", "E", "E", true},
};

INSTANTIATE_TEST_SUITE_P(Enclosing, EnclosingVariables, testing::ValuesIn(kEnclosingCases),
                         [](const auto& info) { return TestName(info.param.what); });

// Descriptor lines, type parameters on the class head, or a sealed head with permits mark the
// newer format.
TEST(ModernFormatDetection, NeedsDescriptorsOrNewerHeads) {
    EXPECT_TRUE(IsModernJavapFormat("public class a.A {\n" + kMember + "}\n"));
    EXPECT_TRUE(IsModernJavapFormat("public class a.Box<T> {\n}\n"));
    EXPECT_TRUE(IsModernJavapFormat("public sealed interface a.S permits a.T {\n}\n"));
    EXPECT_FALSE(IsModernJavapFormat(kClassicText));
    EXPECT_FALSE(IsModernJavapFormat("public interface java.io.Serializable {\n}\n"));
    // '<' outside a class head is no mark of the newer format
    EXPECT_FALSE(IsModernJavapFormat("Compiled from \"<generated>\"\npublic class a.B {\n}\n"));
}

// The grammar check the integration test relies on finds the usual misplacements.
TEST(ClassicGrammarCheck, FindsMisplacedBracketsAndMissingComments) {
    // Wraps one member in a class head and counts the problems found.
    auto problems = [](const std::string& member) {
        return ClassicGrammarProblems("public class a.A{\n" + member + "}\n").size();
    };
    // Field brackets after the name, two of them, match the two in "[[I", so no problem is found.
    EXPECT_EQ(problems("    public int x[][];\n\t/*   [[I   */\n"), 0u);
    // The next cases fail in order: brackets after the type, an array result before the name, a
    // named parameter, one bracket against two in the descriptor, a missing comment, and "...".
    EXPECT_NE(problems("    public int[] x;\n\t/*   [I   */\n"), 0u);
    EXPECT_NE(problems("    public int[] f();\n\t/*   ()[I   */\n"), 0u);
    EXPECT_NE(problems("    public void f(int x[]);\n\t/*   ([I)V   */\n"), 0u);
    EXPECT_NE(problems("    public int f()[];\n\t/*   ()[[I   */\n"), 0u);
    EXPECT_NE(problems("    public int f();\n"), 0u);
    EXPECT_NE(problems("    public int f(T...);\n\t/*   ()I   */\n"), 0u);
}

// Every prefix of real output converts without fault, and whatever it turns into
// a classic member is complete: signature comment, brackets, no generics.
TEST(TruncatedOutput, EveryPrefixGivesOnlyCompleteMembers) {
    // Only "contains" problems are allowed, because they come from raw lines passed through
    // unchanged. Any problem in a member the converter wrote fails the test at that prefix length.
    std::string text = ReadFileBytes(std::string(KF_JAVAP17_DATA_DIR) + "/sample.Shapes.javap");
    ASSERT_FALSE(text.empty());
    for (std::size_t n = 0; n <= text.size(); ++n) {
        std::string converted = ConvertModernJavapFormat(std::string_view(text).substr(0, n));
        for (const std::string& p : ClassicGrammarProblems(converted)) {
            ASSERT_EQ(p.rfind("contains ", 0), 0u) << "prefix " << n << ": " << p;
        }
    }
}

// Inputs built to make a careless converter recurse deeply, loop or go quadratic.
TEST(HostileInput, DeepNestingLongChainsAndManyMembers) {
    // A run of 1 MiB of '<' must neither crash the converter nor be dropped: the member passes
    // through unchanged.
    std::string deep = "public class a.A<T> {\n  public " + std::string(1 << 20, '<') + " x;\n" +
                       "    descriptor: I\n}\n";
    std::string converted = ConvertModernJavapFormat(deep);
    EXPECT_NE(converted.find(std::string(1 << 20, '<')), std::string::npos);

    // A0 extends A1, and so on up to A49999, which extends java.io.IOException. Each entry in the
    // throws list must erase through the whole chain to IOException.
    const int chain = 50000;
    std::string params, throwsList, expected;
    for (int i = 0; i < chain; ++i) {
        params +=
            (i ? ", A" : "<A") + std::to_string(i) + " extends " +
            (i + 1 < chain ? "A" + std::to_string(i + 1) : std::string("java.io.IOException"));
        throwsList += (i ? ", A" : "A") + std::to_string(i);
        expected += i ? ", java.io.IOException" : "java.io.IOException";
    }
    std::string chained = "public class a.A {\n  public " + params + "> void f() throws " +
                          throwsList + ";\n    descriptor: ()V\n}\n";
    EXPECT_NE(ConvertModernJavapFormat(chained).find("throws " + expected + ";\n"),
              std::string::npos);

    // There are 200000 varargs members, and each becomes f(java.lang.Object[]) with "[]" after the
    // parameter list. The blank line after each one is dropped, so the size adds up exactly.
    std::string many = "public class a.A<T> {\n";
    for (int i = 0; i < 200000; ++i)
        many +=
            "  public T[] f(T...);\n    descriptor: ([Ljava/lang/Object;)[Ljava/lang/Object;\n\n";
    many += "}\n";
    converted = ConvertModernJavapFormat(many);
    EXPECT_EQ(ClassicGrammarProblems(converted), std::vector<std::string>{});
    EXPECT_EQ(converted.size(),
              std::string("public class a.A{\n}\n").size() +
                  200000 * std::string("    public java.lang.Object f(java.lang.Object[])[];\n"
                                       "\t/*   ([Ljava/lang/Object;)[Ljava/lang/Object;   */\n")
                               .size());
}

// A short throws entry may stand for a long bound; repeated, that would multiply the
// text. Such input is no javap output and is handed back as it came.
TEST(HostileInput, BoundsRepeatedInThrowsDoNotMultiplyTheText) {
    // A 1 MiB bound repeated for about 100001 throws entries would come to roughly 100 GB. The
    // text must come back unchanged instead.
    std::string text = "public class a.A {\n  public <X extends a." + std::string(1 << 20, 'N') +
                       "> void f() throws X";
    for (int i = 0; i < 100000; ++i)
        text += ", X";
    text += ";\n    descriptor: ()V\n}\n";
    EXPECT_EQ(ConvertModernJavapFormat(text), text);
}

class Javap17Golden : public testing::TestWithParam<const char*> {};

std::vector<std::string> DescriptorsOf(const std::string& javapText) {
    std::vector<std::string> descriptors;
    // Collects the text after "descriptor: " (12 characters) from each line, in file order.
    for (std::string_view line : javaptest::SplitLines(javapText)) {
        std::size_t at = line.find("descriptor: ");
        if (at != std::string_view::npos)
            descriptors.emplace_back(line.substr(at + 12));
    }
    return descriptors;
}

// Enclosing classes are described from the fixtures, as javap would describe them.
std::optional<std::string> FixtureVariableBound(const std::string& outer,
                                                const std::string& variable) {
    std::string text = ReadFileBytes(std::string(KF_JAVAP17_DATA_DIR) + "/" + outer + ".javap");
    // A fixture file that is missing reads as empty, which gives nullopt, as for a class javap
    // cannot describe.
    return text.empty() ? std::nullopt : DeclaredVariableBound(text, variable);
}

TEST_P(Javap17Golden, ConvertsToCheckedInClassicText) {
    const std::string dir = KF_JAVAP17_DATA_DIR;
    std::string modern = ReadFileBytes(dir + "/" + GetParam() + ".javap");
    std::string expected = ReadFileBytes(dir + "/" + GetParam() + ".classic");
    ASSERT_FALSE(modern.empty());
    ASSERT_FALSE(expected.empty());
    // Enclosing classes' variables are looked up in the fixtures through FixtureVariableBound.
    std::string converted = ConvertModernJavapFormat(modern, FixtureVariableBound);
    EXPECT_EQ(converted, expected);
    // Converting the expected text again must change nothing, so the conversion cannot apply
    // twice.
    EXPECT_EQ(ConvertModernJavapFormat(expected), expected) << "classic text must stay as it is";
    EXPECT_EQ(ClassicGrammarProblems(converted), std::vector<std::string>{});
}

TEST_P(Javap17Golden, ParsesWithEverySignature) {
    const std::string dir = KF_JAVAP17_DATA_DIR;
    std::string modern = ReadFileBytes(dir + "/" + GetParam() + ".javap");
    JavaClassProxy cls;
    cls.javaName = GetParam();
    AcceptingResolver resolver;
    std::vector<ProxyMember> members;
    // Parsing goes through PrepareDescription and then ReadClassDescription, with a resolver that
    // accepts every class.
    bool ok = ReadClassDescription(cls, PrepareDescription(modern, FixtureVariableBound), resolver,
                                   members);
    ASSERT_TRUE(ok) << (resolver.errors.empty() ? "" : resolver.errors.front());
    std::vector<std::string> signatures;
    for (const ProxyMember& m : members)
        signatures.push_back(m.signature);
    // The members' signatures must equal the file's descriptors in order, so no member is lost,
    // added or reordered.
    EXPECT_EQ(signatures, DescriptorsOf(modern));
    for (const std::string& name : resolver.requested) {
        // Every class the parser asks for must be a dotted binary name, with no generics or
        // slashes left over.
        EXPECT_TRUE(javaptest::IsBinaryClassName(name)) << name;
    }
}

const char* const kFixtures[] = {
    "java.util.Optional",      "java.util.Map$Entry",  "java.util.concurrent.TimeUnit",
    "java.util.stream.Stream", "java.io.Serializable", "sample.Shapes",
    "sample.Shapes$Inner",     "sample.Shapes$Dflt",   "sample.Shapes$Point",
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Javap17Golden, testing::ValuesIn(kFixtures),
                         [](const auto& info) { return TestName(info.param); });

// The converted fixtures' typed members, as the parser records them.
TEST(Javap17Parsed, TypeVariableThrowsAndArrayShapes) {
    const std::string dir = KF_JAVAP17_DATA_DIR;
    JavaClassProxy cls;
    cls.javaName = "sample.Shapes";
    AcceptingResolver resolver;
    std::vector<ProxyMember> members;
    // No enclosing-variable callback is passed to PrepareDescription here.
    ASSERT_TRUE(ReadClassDescription(
        cls, PrepareDescription(ReadFileBytes(dir + "/sample.Shapes.javap")), resolver, members));
    auto find = [&](const std::string& sig) -> const ProxyMember& {
        for (const ProxyMember& m : members) {
            if (m.signature == sig)
                return m;
        }
        // On a miss, a static empty member is returned after ADD_FAILURE, so the EXPECTs that
        // follow still read a valid object.
        static const ProxyMember none;
        ADD_FAILURE() << "no member with " << sig;
        return none;
    };
    EXPECT_EQ(find("[[I").kind, ProxyMember::Kind::ArrayField);
    const ProxyMember& ctor = find("(ILjava/lang/Throwable;)V");
    EXPECT_EQ(ctor.kind, ProxyMember::Kind::Constructor);
    // Exceptions are recorded under the proxy names AcceptingResolver gives: the part after the
    // last dot.
    EXPECT_EQ(ctor.exceptions, std::vector<std::string>{"Throwable"});
    const ProxyMember& sortAll = find("([Ljava/lang/Object;[Ljava/util/List;)[Ljava/lang/Object;");
    EXPECT_TRUE(sortAll.arrayResult);
    ASSERT_EQ(sortAll.parameters.size(), 2u);
    // Object[] is recorded as one dimension; List[] keeps "List" as its type, with the dimension
    // counted separately.
    EXPECT_EQ(sortAll.parameters[0].dimensions, 1);
    EXPECT_EQ(sortAll.parameters[1].type, "List");
    EXPECT_EQ(find("()[[I").arrayResult, true);
    EXPECT_EQ(find("(Ljava/lang/Exception;)V").exceptions,
              (std::vector<std::string>{"exception", "IOException"}));
}

} // namespace
} // namespace kf::ejb
