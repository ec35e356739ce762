// A recursive reader of the Signature grammar with a depth limit, so that deeply nested
// type arguments in a hostile file end in a clean failure instead of a stack overflow.

#include "kf/ejb/genericsignature.h"

#include <cstddef>

namespace kf::ejb {
namespace {

// Reads the JVM generic Signature grammar for classes and methods and keeps only the type
// parameters with their erased first bounds, the erased superclass and interfaces, and a method's
// throws list. SignatureReader moves a cursor over a string it borrows, so the string must outlive
// it. A syntax error, an early end, or nesting deeper than kMaxDepth throws Malformed. Only
// ParseClassSignature and ParseMethodSignature catch it, and they turn it into an empty optional.
// Depth grows by one for each array dimension and each level of type arguments, so a type nested
// 65 levels deep fails.
constexpr int kMaxDepth = 64;

struct Malformed {};

enum class TypeKind { Primitive, Class, Variable, Array };

// Arrays and primitives leave erased empty, since only class and variable names are ever taken
// from a read type.
struct ReadType {
    TypeKind kind = TypeKind::Primitive;
    std::string erased;    // class: erased dotted name; variable: its name
    bool isObject = false; // exactly java/lang/Object, no outer class, no arguments
    // Set when any simple class type in the chain had arguments, not only the last one.
    bool typeArguments = false;
};

class SignatureReader {
public:
    explicit SignatureReader(std::string_view s) : s_(s) {}

    bool AtEnd() const { return pos_ == s_.size(); }
    // Returning '\0' past the end means a loop waiting for '>' or ')' reaches an Identifier or
    // Reference that throws, instead of reading past the string.
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    void Expect(char c) {
        if (Peek() != c)
            throw Malformed{};
        ++pos_;
    }

    // Identifier: up to one of . ; [ / < > :
    std::string_view Identifier() {
        std::size_t start = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '.' || c == ';' || c == '[' || c == '/' || c == '<' || c == '>' || c == ':')
                break;
            ++pos_;
        }
        if (pos_ == start)
            throw Malformed{};
        return s_.substr(start, pos_ - start);
    }

    // Example: "<T::Ljava/lang/Comparable<TT;>;>" gives T with first bound java.lang.Comparable,
    // because the empty class bound is skipped and the first interface bound is used. Without a
    // leading '<' the list is empty.
    std::vector<SignatureVariable> TypeParameters() {
        std::vector<SignatureVariable> vars;
        if (Peek() != '<')
            return vars;
        ++pos_;
        do {
            SignatureVariable v;
            v.name = std::string(Identifier());
            Expect(':');
            std::optional<ReadType> first;
            if (Peek() != ':') { // the class bound may be empty
                ReadType bound = Reference(0);
                // A class bound of exactly java.lang.Object does not count, so a following
                // interface bound becomes the first bound; if there is none, the default below
                // still gives java.lang.Object.
                if (!bound.isObject)
                    first = std::move(bound);
            }
            while (Peek() == ':') {
                ++pos_;
                ReadType bound = Reference(0);
                if (!first)
                    first = std::move(bound);
            }
            if (first && first->kind == TypeKind::Array)
                throw Malformed{};
            // A variable bound such as "TU;" yields the bare name U, left for the caller to
            // resolve.
            v.firstBound = first ? first->erased : "java.lang.Object";
            vars.push_back(std::move(v));
        } while (Peek() != '>');
        ++pos_;
        return vars;
    }

    // ReferenceTypeSignature, or any JavaTypeSignature when primitives are allowed.
    ReadType Reference(int depth, bool primitiveAllowed = false) {
        if (depth > kMaxDepth)
            throw Malformed{};
        ReadType t;
        switch (Peek()) {
        case 'L':
            return ClassType(depth);
        case 'T':
            ++pos_;
            t.kind = TypeKind::Variable;
            t.erased = std::string(Identifier());
            Expect(';');
            return t;
        case '[':
            ++pos_;
            // The element type is read only to move past it, so the array keeps no name and an
            // array bound is refused in TypeParameters.
            Reference(depth + 1, true);
            t.kind = TypeKind::Array;
            return t;
        case 'B':
        case 'C':
        case 'D':
        case 'F':
        case 'I':
        case 'J':
        case 'S':
        case 'Z':
            if (!primitiveAllowed)
                throw Malformed{};
            ++pos_;
            return t;
        default:
            throw Malformed{};
        }
    }

    ReadType ClassType(int depth) {
        Expect('L');
        ReadType t;
        t.kind = TypeKind::Class;
        bool outer = false;
        for (;;) {
            // One simple class type: a name (the first with its package), its arguments.
            std::string_view part = Identifier();
            t.erased += part;
            while (Peek() == '/') {
                if (outer)
                    throw Malformed{}; // a package only before the first name
                ++pos_;
                t.erased += '.';
                t.erased += Identifier();
            }
            bool hasArguments = false;
            if (Peek() == '<') {
                ++pos_;
                hasArguments = true;
                while (Peek() != '>') {
                    // An unbounded wildcard '*' carries no type, while '+' and '-' mark extends
                    // and super wildcards whose bound follows.
                    if (Peek() == '*') {
                        ++pos_;
                        continue;
                    }
                    if (Peek() == '+' || Peek() == '-')
                        ++pos_;
                    Reference(depth + 1);
                }
                ++pos_;
                // After the ++pos_ the '>' sits at pos_ - 1, so pos_ - 2 is the character before
                // it; that index exists because the '<' was consumed.
                if (s_[pos_ - 2] == '<')
                    throw Malformed{}; // "<>" holds no argument
                t.typeArguments = true;
            }
            if (Peek() == ';') {
                ++pos_;
                t.isObject = !outer && !hasArguments && t.erased == "java.lang.Object";
                return t;
            }
            // Anything other than ';' must be a '.' that opens an inner class:
            // "Lp/Outer<TT;>.Inner;" gives "p.Outer$Inner", while "Lp/Outer.Inner;" gives
            // "p.Outer.Inner".
            Expect('.');
            // javap prints "Outer<T>.Inner", which erases to "Outer$Inner"; without
            // arguments the full stop stays.
            t.erased += hasArguments ? '$' : '.';
            outer = true;
        }
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<ClassSignature> ParseClassSignature(std::string_view signature) {
    try {
        SignatureReader in(signature);
        ClassSignature cs;
        cs.variables = in.TypeParameters();
        // A type variable as superclass fails at Expect('L'); when the superclass is exactly
        // Object, cs.superclass keeps whatever ClassSignature starts with.
        ReadType super = in.ClassType(0);
        if (!super.isObject) {
            cs.typeArguments |= super.typeArguments;
            cs.superclass = std::move(super.erased);
        }
        while (!in.AtEnd()) {
            ReadType item = in.ClassType(0);
            cs.typeArguments |= item.typeArguments;
            cs.interfaces.push_back(std::move(item.erased));
        }
        return cs;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::optional<MethodSignature> ParseMethodSignature(std::string_view signature) {
    try {
        SignatureReader in(signature);
        MethodSignature ms;
        ms.variables = in.TypeParameters();
        in.Expect('(');
        while (in.Peek() != ')')
            in.Reference(0, true);
        in.Expect(')');
        if (in.Peek() == 'V')
            in.Expect('V');
        else
            in.Reference(0, true);
        while (!in.AtEnd()) {
            // Each throws entry starts with '^'. An array or primitive after it is refused without
            // an exception, and a type variable entry gives its bare name.
            in.Expect('^');
            if (in.Peek() != 'L' && in.Peek() != 'T')
                return std::nullopt;
            ms.throwsList.push_back(in.Reference(0).erased);
        }
        return ms;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

} // namespace kf::ejb
