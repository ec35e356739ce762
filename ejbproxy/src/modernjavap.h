#pragma once
// Reading what newer javap versions print for "-s -public": lines, descriptor lines,
// class heads and member declarations. The declarations give modifiers, names and
// throws lists; their types are left to the descriptor lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/ejb/classicdescription.h"

namespace kf::ejb {

struct Line {
    std::string_view content; // without its line end
    std::string_view ending;  // "\n", "\r\n" or empty at the end of the text
};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<Line> Peek() const;
    std::optional<Line> Next();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The descriptor of a trimmed "descriptor:" line (or "Signature:", as javap versions
// before 8 labelled it); nullopt for other lines.
std::optional<std::string_view> DescriptorOf(std::string_view trimmed);

struct JavapClassHead {
    ClassicClassHead classic;        // modifiers without those the classic text lacks
    std::string_view typeParameters; // "<...>" or empty
    bool modern = false;             // carries something the classic grammar lacks
};

// "public final class a.B<T> extends a.C<T> implements a.D<T>, a.E {", trimmed.
std::optional<JavapClassHead> ParseClassHead(std::string_view line);

struct MemberDeclaration {
    MemberKind kind = MemberKind::Field;
    std::vector<std::string_view> modifiers; // those the classic text keeps, in order
    std::vector<std::string_view> typeParameters;
    std::string name; // a constructor's with its generics erased
    std::vector<std::string_view> throwsList;
};

// "public static <T> java.util.List<T> f(T[], int) throws X, a/b/E;", trimmed.
std::optional<MemberDeclaration> ParseMemberDeclaration(std::string_view line);

} // namespace kf::ejb
