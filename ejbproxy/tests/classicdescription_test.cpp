// The classic description text printed from parts: class heads, member lines typed
// from descriptors with the brackets where the classic text puts them, and the
// signature comment.

#include "kf/ejb/classicdescription.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "javapformat_support.h"

namespace kf::ejb {
namespace {

using javaptest::TestName;

// "public" comes first even when the modifiers lack it. @interface prints as interface and enum as
// class. List items are joined by "," with no space, and "{" follows the last word directly.
TEST(ClassicHeadLine, PublicFirstAndClassOrInterface) {
    ClassicClassHead head;
    head.modifiers = {"public", "final"};
    head.kind = "class";
    head.name = "a.B";
    head.extendsList = {"a.C"};
    head.implementsList = {"a.D", "a.E"};
    EXPECT_EQ(ClassicHeadLine(head), "public final class a.B extends a.C implements a.D,a.E{");

    head.modifiers = {"abstract"};
    head.extendsList.clear();
    head.implementsList.clear();
    EXPECT_EQ(ClassicHeadLine(head), "public abstract class a.B{");

    head.modifiers = {};
    head.kind = "@interface";
    head.extendsList = {"java.lang.annotation.Annotation", "a.I"};
    EXPECT_EQ(ClassicHeadLine(head),
              "public interface a.B extends java.lang.annotation.Annotation,a.I{");

    head.modifiers = {"public", "final"};
    head.kind = "enum";
    head.extendsList = {"java.lang.Enum"};
    EXPECT_EQ(ClassicHeadLine(head), "public final class a.B extends java.lang.Enum{");
}

// expected is nullopt when the descriptor does not fit the member kind.
struct MemberLineCase {
    const char* what;
    MemberKind kind;
    std::vector<std::string_view> modifiers;
    const char* name;
    std::vector<std::string> exceptions;
    const char* descriptor;
    std::optional<std::string> expected;
};

class MemberLines : public testing::TestWithParam<MemberLineCase> {};

// Lines are indented by four spaces and end with ';'. Dimensions and type names come only from the
// descriptor.
TEST_P(MemberLines, TypedFromTheDescriptor) {
    const MemberLineCase& c = GetParam();
    ClassicMember member;
    member.kind = c.kind;
    member.modifiers = c.modifiers;
    member.name = c.name;
    member.exceptions = c.exceptions;
    EXPECT_EQ(ClassicMemberLine(member, c.descriptor), c.expected);
}

// A field's array brackets follow its name. A method's result brackets follow the parameter list,
// while its parameters keep theirs on the type. Object types are printed dotted.
const MemberLineCase kMemberLineCases[] = {
    {"array field",
     MemberKind::Field,
     {"public", "static", "final"},
     "GRID",
     {},
     "[[I",
     "    public static final int GRID[][];"},
    {"field without modifiers", MemberKind::Field, {}, "x", {}, "La/B;", "    a.B x;"},
    {"method with array result and throws",
     MemberKind::Method,
     {"public"},
     "names",
     {"a.E", "a.F"},
     "(I[La/B;)[[Ljava/lang/String;",
     "    public java.lang.String names(int, a.B[])[][] throws a.E, a.F;"},
    {"void method",
     MemberKind::Method,
     {"public", "abstract"},
     "run",
     {},
     "()V",
     "    public abstract void run();"},
    {"constructor",
     MemberKind::Constructor,
     {"public"},
     "a.X",
     {"java.io.IOException"},
     "(II)V",
     "    public a.X(int, int) throws java.io.IOException;"},
    // descriptors that do not fit
    {"field with a method descriptor", MemberKind::Field, {"public"}, "x", {}, "()I", std::nullopt},
    {"method with a field descriptor", MemberKind::Method, {"public"}, "f", {}, "I", std::nullopt},
    {"constructor with a result",
     MemberKind::Constructor,
     {"public"},
     "a.X",
     {},
     "()I",
     std::nullopt},
    {"void field", MemberKind::Field, {"public"}, "x", {}, "V", std::nullopt},
    {"malformed", MemberKind::Method, {"public"}, "f", {}, "(Ljava/lang/String)V", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, MemberLines, testing::ValuesIn(kMemberLineCases),
                         [](const auto& info) { return TestName(info.param.what); });

TEST(SignatureComment, FollowsTheMemberLine) {
    std::string out = "x";
    AppendSignatureComment(out, "([I)V");
    EXPECT_EQ(out, "x\t/*   ([I)V   */");
}

} // namespace
} // namespace kf::ejb
