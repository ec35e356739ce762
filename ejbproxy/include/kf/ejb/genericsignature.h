#pragma once
// The Signature attributes of classes and methods, read for what the description needs:
// the type variables with their first bounds, the erased superclass and interfaces, and
// the throws list. Types come out as javap's text erases them: dotted names, an outer
// class with type arguments joined to its member class by '$' ("a.Outer<T>.Inner" is
// "a.Outer$Inner"), a type variable as its bare name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf::ejb {

struct SignatureVariable {
    std::string name;
    // The first bound javap prints, erased: a class bound of java.lang.Object is not
    // printed, so an interface bound after it comes first. java.lang.Object without one.
    std::string firstBound;
};

struct ClassSignature {
    std::vector<SignatureVariable> variables;
    std::optional<std::string> superclass; // nullopt when it is java.lang.Object
    std::vector<std::string> interfaces;
    // Whether a supertype javap prints carries type arguments, as "a.B<T>" or
    // "a.B<T>.C" (a superclass java.lang.Object is not printed).
    bool typeArguments = false;
};

struct MethodSignature {
    std::vector<SignatureVariable> variables;
    std::vector<std::string> throwsList; // erased class names or bare variable names
};

// nullopt when the text does not follow the grammar, or a bound is an array type.
std::optional<ClassSignature> ParseClassSignature(std::string_view signature);
std::optional<MethodSignature> ParseMethodSignature(std::string_view signature);

} // namespace kf::ejb
