#pragma once
// The classic description text the class description parser reads: a class head line
// and, per public member, its declaration line typed from the member's descriptor and
// followed by the descriptor as a signature comment:
//
//   public class a.B extends a.C implements a.D,a.E{
//       public static java.lang.Object f(int, java.lang.String[])[] throws a.X;
//   	/*   (I[Ljava/lang/String;)[Ljava/lang/Object;   */
//   }

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf::ejb {

struct ClassicClassHead {
    std::vector<std::string_view> modifiers; // printed in this order
    std::string_view kind;                   // "interface" or "@interface", else a class
    std::string_view name;
    std::vector<std::string> extendsList; // erased names
    std::vector<std::string> implementsList;
};

// "public final class a.B extends a.C implements a.D,a.E{", without a line end. The
// head starts with "public" even when the class is not: its public members belong to
// the public classes built on it and are read only after a public head.
std::string ClassicHeadLine(const ClassicClassHead& head);

enum class MemberKind { Field, Method, Constructor };

struct ClassicMember {
    MemberKind kind = MemberKind::Field;
    std::vector<std::string_view> modifiers; // those the classic text keeps, in order
    std::string_view name;                   // for a constructor the class's name
    std::vector<std::string> exceptions;     // erased names, printed for methods only
};

// The member's declaration line, four blanks first, without a line end, typed from its
// descriptor the way the classic text places brackets: after a field's name, after a
// method's parameter list. nullopt when the descriptor is malformed or does not fit
// the kind (a field with a method descriptor, a constructor with a result).
std::optional<std::string> ClassicMemberLine(const ClassicMember& member,
                                             std::string_view descriptor);

// "\t/*   <descriptor>   */", without a line end.
void AppendSignatureComment(std::string& out, std::string_view descriptor);

} // namespace kf::ejb
