// Descriptors and the generic signatures javap prints, rewritten into erased names.

#include "kf/ejb/javatypes.h"

#include <utility>

#include "blanks.h"

namespace kf::ejb {

// Turns JVM descriptors into the dotted names javap prints and erases generic text such as "<T
// extends Comparable<T>>" down to plain names. ParseType reads one descriptor type for
// ParseMethodDescriptor and ParseFieldDescriptor. EraseGenerics and SplitTopLevel cut generic text
// at the outer angle brackets for TypeVariables::Add, which records each declared variable's
// erased first bound. ResolveTypeVariable follows those bounds from variable to variable and
// stores each answer in the Variable entries, so later calls reuse it.
bool IsGrammarCharacter(char c) {
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ';':
    case '<':
    case '>':
    case '*':
        return true;
    default:
        return IsBlank(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    }
}

bool IsPlainName(std::string_view s, bool dotsAllowed) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (IsGrammarCharacter(c) || c == '/' || (!dotsAllowed && c == '.'))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- descriptors

namespace {

// A class name inside a descriptor, between 'L' and ';': slash-separated, no empty part.
bool IsInternalName(std::string_view s) {
    if (s.empty() || s.front() == '/' || s.back() == '/')
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // The s[i + 1] read stays in range because the check above ensures '/' is never the last
        // character; "a//b" and "a.b" are both refused.
        if (IsGrammarCharacter(c) || c == '.' || (c == '/' && s[i + 1] == '/'))
            return false;
    }
    return true;
}

std::string_view PrimitiveName(char c) {
    switch (c) {
    case 'B':
        return "byte";
    case 'C':
        return "char";
    case 'D':
        return "double";
    case 'F':
        return "float";
    case 'I':
        return "int";
    case 'J':
        return "long";
    case 'S':
        return "short";
    case 'Z':
        return "boolean";
    default:
        return {};
    }
}

// One field type (or, with voidAllowed, a return type) starting at pos.
std::optional<DescribedType> ParseType(std::string_view d, std::size_t& pos, bool voidAllowed) {
    DescribedType t;
    // Each leading '[' adds a dimension, so "[[Ljava/lang/String;" gives two dimensions and
    // internal name java/lang/String. pos moves in place and is left part-way on failure.
    while (pos < d.size() && d[pos] == '[') {
        ++t.dimensions;
        ++pos;
    }
    if (pos >= d.size())
        return std::nullopt;
    char c = d[pos];
    if (c == 'L') {
        std::size_t semi = d.find(';', pos + 1);
        if (semi == std::string_view::npos)
            return std::nullopt;
        t.internal = d.substr(pos + 1, semi - pos - 1);
        if (!IsInternalName(t.internal))
            return std::nullopt;
        pos = semi + 1;
        return t;
    }
    // void is accepted only as a bare return type, so "[V" fails.
    if (c == 'V' && voidAllowed && t.dimensions == 0) {
        t.primitive = "void";
    } else {
        t.primitive = PrimitiveName(c);
        if (t.primitive.empty())
            return std::nullopt;
    }
    ++pos;
    return t;
}

} // namespace

void AppendElementName(std::string& out, const DescribedType& t) {
    if (!t.primitive.empty()) {
        out += t.primitive;
        return;
    }
    for (char c : t.internal)
        out += c == '/' ? '.' : c;
}

void AppendBrackets(std::string& out, std::size_t dimensions) {
    for (std::size_t i = 0; i < dimensions; ++i)
        out += "[]";
}

// Example: "(I[Ljava/lang/String;)V" gives parameters "int, java.lang.String[]" and a void result;
// a missing ')' or anything after the return type gives nothing.
std::optional<MethodDescriptor> ParseMethodDescriptor(std::string_view d) {
    if (d.empty() || d.front() != '(')
        return std::nullopt;
    MethodDescriptor m;
    std::size_t pos = 1;
    bool first = true;
    while (pos < d.size() && d[pos] != ')') {
        auto t = ParseType(d, pos, false);
        if (!t)
            return std::nullopt;
        if (!first)
            m.parameters += ", ";
        first = false;
        AppendElementName(m.parameters, *t);
        AppendBrackets(m.parameters, t->dimensions);
    }
    if (pos >= d.size())
        return std::nullopt;
    ++pos;
    auto result = ParseType(d, pos, true);
    if (!result || pos != d.size())
        return std::nullopt;
    m.result = *result;
    return m;
}

std::optional<DescribedType> ParseFieldDescriptor(std::string_view d) {
    std::size_t pos = 0;
    auto t = ParseType(d, pos, false);
    if (!t || pos != d.size())
        return std::nullopt;
    return t;
}

// ---------------------------------------------------------------- generic signatures

std::optional<std::string> EraseGenerics(std::string_view s) {
    // Drops everything inside angle brackets. When a closing '>' returns to depth 0 and a '.'
    // follows, the pair becomes '$', so "Outer<T>.Inner<U>" gives "Outer$Inner" and "a.b.C<?>"
    // gives "a.b.C". An unmatched bracket gives nothing.
    std::string out;
    out.reserve(s.size());
    std::size_t depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth == 0)
                return std::nullopt;
            --depth;
            if (depth == 0 && i + 1 < s.size() && s[i + 1] == '.') {
                out += '$';
                ++i;
            }
        } else if (depth == 0) {
            out += c;
        }
    }
    if (depth != 0)
        return std::nullopt;
    return out;
}

// Splits only outside angle brackets, so "K, V extends Map<K, V>" split on ',' gives "K" and "V
// extends Map<K, V>". With a separator, pieces are trimmed and empty ones kept; with separator 0
// the split is at blanks and empty pieces are dropped.
std::optional<std::vector<std::string_view>> SplitTopLevel(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t depth = 0;
    std::size_t start = 0;
    auto cut = [&](std::size_t end) {
        std::string_view piece = s.substr(start, end - start);
        if (separator != 0) {
            parts.push_back(Trim(piece));
        } else if (!piece.empty()) {
            parts.push_back(piece);
        }
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth == 0)
                return std::nullopt;
            --depth;
        } else if (depth == 0 && (separator == 0 ? IsBlank(c) : c == separator)) {
            cut(i);
            start = i + 1;
        }
    }
    if (depth != 0)
        return std::nullopt;
    cut(s.size());
    return parts;
}

// Example: "<K, V extends java.lang.Comparable<V> & java.io.Serializable>" gives K the bound
// java.lang.Object and V the bound java.lang.Comparable. A false return may come after earlier
// parameters of the group were already declared.
bool TypeVariables::Add(std::string_view group) {
    if (group.size() < 2 || group.front() != '<' || group.back() != '>')
        return false;
    auto params = SplitTopLevel(group.substr(1, group.size() - 2), ',');
    if (!params)
        return false;
    for (std::string_view p : *params) {
        std::size_t blank = 0;
        while (blank < p.size() && !IsBlank(p[blank]))
            ++blank;
        std::string_view name = p.substr(0, blank);
        std::string_view rest = Trim(p.substr(blank));
        if (!IsPlainName(name, false))
            return false;
        std::string bound = "java.lang.Object";
        if (!rest.empty()) {
            // "extends" must be followed by a blank and more text, so "T extendsX" and a bare "T
            // extends" both fail.
            if (!rest.starts_with("extends") || rest.size() == 7 || !IsBlank(rest[7]))
                return false;
            rest = Trim(rest.substr(7));
            auto bounds = SplitTopLevel(rest, '&');
            if (!bounds || bounds->front().empty())
                return false;
            auto erased = EraseGenerics(bounds->front());
            if (!erased || !IsPlainName(*erased, true))
                return false;
            bound = std::move(*erased);
        }
        Declare(std::string(name), std::move(bound));
    }
    return true;
}

void TypeVariables::Declare(std::string name, std::string bound) {
    Variable v;
    v.bound = std::move(bound);
    vars_.emplace(std::move(name), std::move(v));
}

TypeVariables::Variable* TypeVariables::Find(const std::string& name) {
    auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : &it->second;
}

// Example: with class variables <T extends U, U extends java.lang.Number>, resolving T walks T,
// then U, then java.lang.Number. That name is not a variable, so it becomes the answer stored for
// both T and U. A name that is not a declared variable returns nothing and marks nothing.
std::optional<std::string> ResolveTypeVariable(const std::string& name, TypeVariables* method,
                                               TypeVariables& cls) {
    using State = TypeVariables::Variable::State;
    std::vector<TypeVariables::Variable*> path;
    const std::string* current = &name;
    std::optional<std::string> result;
    bool unresolvable = false;
    for (;;) {
        TypeVariables::Variable* v = method ? method->Find(*current) : nullptr;
        if (!v) {
            method = nullptr; // a class variable's bound only sees class variables
            v = cls.Find(*current);
        }
        if (!v) {
            if (!path.empty())
                result = *current;
            break;
        }
        if (v->state == State::Resolved) {
            result = v->resolved;
            break;
        }
        // This also catches cycles: with T extends U and U extends T, the walk returns to T while
        // it is still marked, so both end Unresolvable and nothing is returned.
        if (v->state == State::Unresolvable) {
            unresolvable = true;
            break;
        }
        v->state = State::Unresolvable; // a loop back to it ends the walk
        path.push_back(v);
        current = &v->bound;
    }
    // Every variable on the walk gets the same outcome, so a later walk that reaches any of them
    // stops there.
    for (auto* v : path) {
        if (result && !unresolvable) {
            v->state = State::Resolved;
            v->resolved = *result;
        } else {
            v->state = State::Unresolvable;
        }
    }
    if (unresolvable)
        return std::nullopt;
    return result;
}

} // namespace kf::ejb
