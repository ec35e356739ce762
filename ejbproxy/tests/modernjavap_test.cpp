// Reading newer javap output: member declarations and class heads as JDK 17 prints
// them, each becoming its classic form; type variables in throws lists erased to their
// bounds.

#include <gtest/gtest.h>

#include <string>

#include "javapformat_support.h"
#include "kf/ejb/javapformat.h"

namespace kf::ejb {
namespace {

using javaptest::kClassicMember;
using javaptest::kMember;
using javaptest::TestName;
using javaptest::TextCase;

// A generic class head in the newer style. T, E and F are the class variables that the member
// cases' fields and throws lists refer to, bounded by Comparable, by IOException and by nothing.
const std::string kModernHead =
    "public class a.X<T extends java.lang.Comparable<? super T>, E extends java.io.IOException, "
    "F> {\n";
// The classic head keeps the modifiers and the name, but drops the type parameters and the space
// before the brace.
const std::string kClassicHead = "public class a.X{\n";

// One member row: its modern declaration, its descriptor, and the classic line it must become.
struct MemberCase {
    const char* what;
    const char* declaration; // as JDK 17 prints it, without indentation
    const char* descriptor;
    const char* expected; // the classic declaration, without indentation
};

class MemberConversion : public testing::TestWithParam<MemberCase> {};

// Wraps one member in a full listing. The modern member sits under a two-space indent, followed by
// a descriptor line and a blank line. The classic one sits under four spaces, with the descriptor
// in a tab-indented comment line beneath it.
TEST_P(MemberConversion, BecomesClassicDeclarationWithSignatureComment) {
    const MemberCase& c = GetParam();
    std::string modern = "Compiled from \"X.java\"\n" + kModernHead + "  " + c.declaration +
                         "\n    descriptor: " + c.descriptor + "\n\n}\n";
    std::string classic = "Compiled from \"X.java\"\n" + kClassicHead + "    " + c.expected +
                          "\n\t/*   " + c.descriptor + "   */\n}\n";
    // Each row checks that the listing is detected as modern as well as how it is converted.
    EXPECT_TRUE(IsModernJavapFormat(modern));
    EXPECT_EQ(ConvertModernJavapFormat(modern), classic);
}

// Erased types follow the descriptor, so a field of type T prints java.lang.Comparable. Array
// brackets move after a field's name or after a method's parameter list, and varargs become
// arrays. Default and strictfp are dropped. An inner class constructor gains the outer instance
// that its descriptor lists first. In throws lists a type variable is looked up among the method's
// variables, then the class's, and its first bound is erased. Slash names become dotted. Unknown
// names are kept, and looping bounds leave the name as printed.
const MemberCase kMemberCases[] = {
    {"generic method", "public synchronized <T> T[] toArray(T[]);",
     "([Ljava/lang/Object;)[Ljava/lang/Object;",
     "public synchronized java.lang.Object toArray(java.lang.Object[])[];"},
    {"varargs", "public static <T> boolean addAll(java.util.Collection<? super T>, T...);",
     "(Ljava/util/Collection;[Ljava/lang/Object;)Z",
     "public static boolean addAll(java.util.Collection, java.lang.Object[]);"},
    {"varargs of arrays", "public static void grid(int[]...);", "([[I)V",
     "public static void grid(int[][]);"},
    {"every primitive", "public void all(byte, char, double, float, int, long, short, boolean);",
     "(BCDFIJSZ)V", "public void all(byte, char, double, float, int, long, short, boolean);"},
    {"array field", "public static final int[][] GRID;", "[[I",
     "public static final int GRID[][];"},
    {"array of objects field", "public java.util.List<T>[] lists;", "[Ljava/util/List;",
     "public java.util.List lists[];"},
    {"type variable field", "public T value;", "Ljava/lang/Comparable;",
     "public java.lang.Comparable value;"},
    {"transient and volatile kept", "public volatile transient java.lang.String name;",
     "Ljava/lang/String;", "public volatile transient java.lang.String name;"},
    {"array result", "public java.lang.String[][] names();", "()[[Ljava/lang/String;",
     "public java.lang.String names()[][];"},
    {"nested generics",
     "public synchronized java.util.Map$Entry<java.lang.String, ? super java.lang.Integer> "
     "entry(java.util.Map<java.lang.String, java.util.List<java.util.Map$Entry<T, E>>>);",
     "(Ljava/util/Map;)Ljava/util/Map$Entry;",
     "public synchronized java.util.Map$Entry entry(java.util.Map);"},
    {"member of a generic outer class", "public a.Outer<T>.Inner<java.lang.String> inner();",
     "()La/Outer$Inner;", "public a.Outer$Inner inner();"},
    {"default method", "public default void hi();", "()V", "public void hi();"},
    {"strictfp dropped", "public strictfp double calc(double);", "(D)D",
     "public double calc(double);"},
    {"native kept", "public static native void nat();", "()V", "public static native void nat();"},
    {"constructor", "public a.X(int, int);", "(II)V", "public a.X(int, int);"},
    {"generic constructor with type variable throws",
     "public <X extends java.lang.Throwable> a.X(int, X) throws X;", "(ILjava/lang/Throwable;)V",
     "public a.X(int, java.lang.Throwable) throws java.lang.Throwable;"},
    {"inner class constructor takes its outer instance", "public a.X$In(int);", "(La/X;I)V",
     "public a.X$In(a.X, int);"},
    {"enum values", "public static a.Color[] values();", "()[La/Color;",
     "public static a.Color values()[];"},
    // throws lists: method variables first, then the class's, bounds erased
    {"method type variable",
     "public <X extends java.lang.Throwable> T get(java.util.function.Supplier<? extends X>) "
     "throws X;",
     "(Ljava/util/function/Supplier;)Ljava/lang/Comparable;",
     "public java.lang.Comparable get(java.util.function.Supplier) throws java.lang.Throwable;"},
    {"class type variable", "public void fail() throws E;", "()V",
     "public void fail() throws java.io.IOException;"},
    {"method variable bounded by a class variable, internal form",
     "public <Y extends E> void fail2(Y) throws Y, java/lang/InterruptedException;",
     "(Ljava/io/IOException;)V",
     "public void fail2(java.io.IOException) throws java.io.IOException, "
     "java.lang.InterruptedException;"},
    {"method variable shadows class variable",
     "public <E extends java.lang.RuntimeException> void h() throws E;", "()V",
     "public void h() throws java.lang.RuntimeException;"},
    {"no bound", "public void g() throws F;", "()V", "public void g() throws java.lang.Object;"},
    {"first of several bounds",
     "public <Z extends java.lang.Exception & java.io.Serializable> void k() throws Z;", "()V",
     "public void k() throws java.lang.Exception;"},
    {"generic bound", "public <Q extends a.Gen<T>> void q() throws Q;", "()V",
     "public void q() throws a.Gen;"},
    {"class names kept", "public void m() throws Unknown, java.rmi.RemoteException;", "()V",
     "public void m() throws Unknown, java.rmi.RemoteException;"},
    {"looping bounds left as printed", "public <A extends B, B extends A> void loop() throws A;",
     "()V", "public void loop() throws A;"},
};

// Named from each row's what text, as the descriptor cases are.
INSTANTIATE_TEST_SUITE_P(Members, MemberConversion, testing::ValuesIn(kMemberCases),
                         [](const auto& info) { return TestName(info.param.what); });

// Whole listings given as input and expected text, converted with no separate detection check.
class ClassHeadConversion : public testing::TestWithParam<TextCase> {};

TEST_P(ClassHeadConversion, GivesExpectedText) {
    EXPECT_EQ(ConvertModernJavapFormat(GetParam().input), GetParam().expected);
}

// Head rewriting drops every type-argument group, joins implemented interfaces with bare commas
// and puts the brace straight after the last name. Sealed, non-sealed and permits are removed,
// record becomes class, and Outer<...>.Inner becomes Outer$Inner. A superclass with array brackets
// outside any group is not taken as a head, so that listing, member included, comes back
// unchanged.
const TextCase kHeadCases[] = {
    {"interface with generic extends",
     "public interface java.util.stream.Stream<T> extends java.util.stream.BaseStream<T, "
     "java.util.stream.Stream<T>> {\n" +
         kMember + "}\n",
     "public interface java.util.stream.Stream extends java.util.stream.BaseStream{\n" +
         kClassicMember + "}\n"},
    {"class with interfaces",
     "public class java.util.Vector<E> extends java.util.AbstractList<E> implements "
     "java.util.List<E>, java.util.RandomAccess, java.io.Serializable {\n}\n",
     "public class java.util.Vector extends java.util.AbstractList implements "
     "java.util.List,java.util.RandomAccess,java.io.Serializable{\n}\n"},
    {"empty generic class", "public class a.Box<T> {\n}\n", "public class a.Box{\n}\n"},
    {"sealed class with permits",
     "public abstract sealed class a.Shape permits a.Circle, a.Square {\n" + kMember + "}\n",
     "public abstract class a.Shape{\n" + kClassicMember + "}\n"},
    {"non-sealed class", "public non-sealed class a.Sq extends a.Shape {\n}\n",
     "public class a.Sq extends a.Shape{\n}\n"},
    {"record keyword", "public final record a.P implements java.lang.Comparable<a.P> {\n}\n",
     "public final class a.P implements java.lang.Comparable{\n}\n"},
    {"arrays inside type arguments",
     "public class a.N implements java.util.function.Supplier<java.lang.String[]>, "
     "a.G<int[][], java.util.List<? extends a.P[]>> {\n" +
         kMember + "}\n",
     "public class a.N implements java.util.function.Supplier,a.G{\n" + kClassicMember + "}\n"},
    {"brackets outside type arguments are no head",
     "public class a.N extends a.B[] {\n" + kMember + "}\n",
     "public class a.N extends a.B[] {\n" + kMember + "}\n"},
    {"superclass nested in a generic class",
     "public class a.Sub extends a.Outer<java.lang.String>.Inner {\n" + kMember + "}\n",
     "public class a.Sub extends a.Outer$Inner{\n" + kClassicMember + "}\n"},
};

// Each head case likewise runs as its own test, named from its what text.
INSTANTIATE_TEST_SUITE_P(Heads, ClassHeadConversion, testing::ValuesIn(kHeadCases),
                         [](const auto& info) { return TestName(info.param.what); });

} // namespace
} // namespace kf::ejb
