#pragma once
// The one writer of the classic description text, for both ways a class is described:
// javap's output rewritten, and class files read directly. It holds the rules that turn
// the types javap shows into erased names: type variables through their first bounds,
// method variables before class variables, and a thrown variable of an enclosing class.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/ejb/classicdescription.h"
#include "kf/ejb/javapformat.h"
#include "kf/ejb/javatypes.h"

namespace kf::ejb {

// One member as javap shows it: modifiers kept by the classic text, the name, the throws
// list as printed (generic class types, bare type variables, dotted or internal names).
struct DescribedMember {
    MemberKind kind = MemberKind::Field;
    std::vector<std::string_view> modifiers;
    std::string_view name;
    std::vector<std::string_view> throwsList;
    // The erased exceptions the class file records, when the member comes from one: a
    // thrown variable that no scope of the class declares is then known exactly.
    const std::vector<std::string>* erasedThrows = nullptr;
    // The length of the declaration where it was read, counted against the limit.
    std::size_t printedLength = 0;
};

class DescriptionWriter {
public:
    // out: the text written to; limit: beyond this size writing stops (Overflow).
    // enclosing: asked for the bounds of variables of enclosing classes.
    DescriptionWriter(std::string& out, std::size_t limit, const EnclosingVariableBound& enclosing);

    // Writes the head line and its line end; the class's variables start empty and are
    // filled by the caller (ClassVariables) before members are written.
    void BeginClass(const ClassicClassHead& head, std::string_view ending);
    TypeVariables& ClassVariables() { return classVariables_; }

    // Writes the member's declaration line and its signature comment. False, with nothing
    // written, when the member cannot be expressed in the classic text (a malformed
    // descriptor, a throws entry that is no plain name) or the limit is reached.
    bool Member(const DescribedMember& member, TypeVariables& methodVariables,
                std::string_view descriptor, std::string_view declarationEnding,
                std::string_view descriptorEnding);

    bool Overflow() const { return overflow_; }

private:
    bool IsNestedInPackage() const;
    std::string EnclosingBound(std::string variable);
    const std::optional<std::string>& DeclaredBound(const std::string& outer,
                                                    const std::string& variable);

    std::string& out_;
    std::size_t limit_;
    const EnclosingVariableBound& enclosing_;
    std::string className_;
    std::map<std::string, std::optional<std::string>> enclosingBounds_;
    TypeVariables classVariables_;
    bool overflow_ = false;
};

} // namespace kf::ejb
