#pragma once
// Newer javap output (descriptor lines, generics, varargs, brackets after types,
// default methods) rewritten into the classic "-s -public" grammar.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kf::ejb {

// The erased bound of a type variable that an enclosing class declares, given that class's
// name and the variable's; nullopt when the class does not declare it or cannot be read.
using EnclosingVariableBound = std::function<std::optional<std::string>(
    const std::string& enclosingClass, const std::string& variable)>;

// True when the text carries "descriptor:" lines or other marks of the newer format.
bool IsModernJavapFormat(std::string_view text);

// Rewrites newer-format text into the classic grammar without losing type
// information; text already in the classic format is returned unchanged.
//
// A nested class of a package may throw a type variable of an enclosing class, which its
// own text does not declare: javap prints the bare variable name. It is erased to the
// bound the enclosing class declares (asked of `enclosing`, innermost class first), or,
// where none is known, to java.lang.Throwable, the bound every thrown variable has.
std::string ConvertModernJavapFormat(std::string_view text,
                                     const EnclosingVariableBound& enclosing = {});

// The bound, erased, of a type variable that the first class head of a javap text
// declares; a bound that is a variable of a class further out comes back as its bare name.
// nullopt when the head does not declare the variable.
std::optional<std::string> DeclaredVariableBound(std::string_view javapText,
                                                 const std::string& variable);

} // namespace kf::ejb
