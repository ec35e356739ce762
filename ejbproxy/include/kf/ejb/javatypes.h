#pragma once
// Java types as descriptors and generic signatures spell them, rewritten into the erased,
// dotted names of the classic description text: "[Ljava/lang/Object;" is the element
// "java.lang.Object" with one dimension, "a.Outer<T>.Inner<K>" is "a.Outer$Inner", and a
// type variable stands for the erasure of its first bound.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kf::ejb {

// Characters the description tokenizer splits on, plus those that would open or close
// a signature comment.
bool IsGrammarCharacter(char c);

// A name the description parser reads as one word. Dots separate packages only in
// class names.
bool IsPlainName(std::string_view s, bool dotsAllowed);

// ---------------------------------------------------------------- descriptors

// One type of a descriptor; the views point into the descriptor text.
struct DescribedType {
    std::string_view primitive; // set for primitive types and void
    std::string_view internal;  // set for class types (slashes)
    std::size_t dimensions = 0;
};

struct MethodDescriptor {
    std::string parameters; // "int, java.lang.Object[]", ready to print
    DescribedType result;
};

// "[[I", "Ljava/util/List;"; nullopt for anything else, void included.
std::optional<DescribedType> ParseFieldDescriptor(std::string_view descriptor);
// "(ILjava/lang/String;)[J"; nullopt when malformed.
std::optional<MethodDescriptor> ParseMethodDescriptor(std::string_view descriptor);

// The element type's name with dots ("int", "java.util.Map$Entry"), without brackets.
void AppendElementName(std::string& out, const DescribedType& type);
// "[]" once per dimension.
void AppendBrackets(std::string& out, std::size_t dimensions);

// ---------------------------------------------------------------- generic signatures

// Balanced <...> groups are dropped; "a.Outer<T>.Inner" becomes "a.Outer$Inner", the
// binary name the descriptors use. Unbalanced text gives nullopt.
std::optional<std::string> EraseGenerics(std::string_view s);

// Splits at blanks (separator 0) or at one separator character, but only outside <...>,
// so "java.util.Map<K, V> m" stays two pieces. Empty pieces are kept for separators
// (trimmed) and dropped for blanks. nullopt when the brackets do not balance.
std::optional<std::vector<std::string_view>> SplitTopLevel(std::string_view s, char separator);

// The type variables of one scope (a class head or a generic method) with the erasure
// of their first bound. Each variable is resolved at most once, so chains of bounds
// cost their length and no more.
class TypeVariables {
public:
    // A group as Java source spells it: "<T extends a.B<? super T>, U>". False when the
    // group is malformed; the variables before the fault are kept.
    bool Add(std::string_view group);
    // One variable with the erased name of its first bound (java.lang.Object without
    // one). A name declared before keeps its first bound.
    void Declare(std::string name, std::string bound);

    void Clear() { vars_.clear(); }

    struct Variable {
        std::string bound;
        enum class State { Open, Resolved, Unresolvable } state = State::Open;
        std::string resolved;
    };

    Variable* Find(const std::string& name);

private:
    std::unordered_map<std::string, Variable> vars_;
};

// The erased type a name stands for when it names a type variable: method variables
// first (method may be null), then the class's. nullopt when it is no type variable
// or its bounds loop.
std::optional<std::string> ResolveTypeVariable(const std::string& name, TypeVariables* method,
                                               TypeVariables& cls);

} // namespace kf::ejb
