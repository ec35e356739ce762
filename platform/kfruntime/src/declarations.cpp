/*
 * Reads one tokenized declaration line. LineReader walks a token vector: Take calls consume a
 * token only when it matches, and Expect calls throw an Error carrying the file and line. From
 * these calls it builds type specs, array bounds and function prototypes. Type names are
 * lowercased; builtin scalar names become scalar types and any other name becomes a class type.
 */
#include "kf/kfruntime/declarations.h"

#include <charconv>

#include "kf/kfruntime/errors.h"
#include "kf/kfruntime/text.h"

namespace kf::rt {

std::string Describe(const Token& t) {
    switch (t.kind) {
    case TokenKind::End:
        return "end of line";
    case TokenKind::String:
        return "string \"" + Narrow(t.text) + "\"";
    default:
        return "'" + Narrow(t.text) + "'";
    }
}

// Positions past the end clamp to the last token, so lookahead never runs off the vector; tokens_
// must not be empty.
const Token& LineReader::Peek(std::size_t ahead) const {
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

// Never advances past the last token, so repeated calls at the end keep returning it.
const Token& LineReader::Next() {
    const Token& t = Peek();
    if (pos_ + 1 < tokens_.size())
        ++pos_;
    return t;
}

bool LineReader::TakeWord(std::u16string_view w) {
    if (!Peek().IsWord(w))
        return false;
    Next();
    return true;
}

bool LineReader::TakePunct(char16_t c) {
    if (!Peek().IsPunct(c))
        return false;
    Next();
    return true;
}

void LineReader::Fail(const std::string& message) const {
    throw Error(file_, line_, message);
}

void LineReader::Unexpected(const char* expected) const {
    // Produces messages such as: expected a type name, found string "x".
    Fail(std::string("expected ") + expected + ", found " + Describe(Peek()));
}

void LineReader::ExpectWord(std::u16string_view w) {
    if (!TakeWord(w))
        Unexpected(("'" + Narrow(w) + "'").c_str());
}

void LineReader::ExpectPunct(char16_t c) {
    if (!TakePunct(c))
        Unexpected(("'" + Narrow(std::u16string(1, c)) + "'").c_str());
}

void LineReader::ExpectEnd() {
    if (!AtEnd())
        Unexpected("end of line");
}

std::u16string LineReader::ExpectName(const char* what) {
    if (Peek().kind != TokenKind::Name)
        Unexpected(what);
    return Next().text;
}

TypeSpec LineReader::ReadType() {
    std::u16string name = ExpectName("a type name");
    std::u16string lower = Lower(name);
    if (auto builtin = BuiltinType(lower))
        return TypeSpec::Scalar(*builtin);
    return TypeSpec::Class(lower);
}

// Accepts no brackets, "[]" for an array without bounds, or a comma-separated list of bounds where
// "n" means 1 to n and "a to b" is explicit: "[3, 0 to 4]" gives bounds {1,3} and {0,4}.
void LineReader::ReadDimensions(TypeSpec& type) {
    if (!TakePunct(u'['))
        return;
    type.isArray = true;
    if (TakePunct(u']'))
        return;
    auto number = [this]() -> std::int32_t {
        const Token& t = Peek();
        std::int32_t v = 0;
        std::string digits = Narrow(t.text);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The token must be an Integer whose whole text fits an int32; Unexpected throws, so Next
        // is reached only on success.
        if (t.kind != TokenKind::Integer || ec != std::errc() || p != digits.data() + digits.size())
            Unexpected("an array bound");
        Next();
        return v;
    };
    do {
        std::int32_t first = number();
        ArrayBound b{1, first};
        if (TakeWord(u"to"))
            b = ArrayBound{first, number()};
        type.bounds.push_back(b);
    } while (TakePunct(u','));
    ExpectPunct(u']');
    // More than eight dimensions, or bounds that BoundedItemCount rejects, fail only after the
    // closing bracket has been read.
    if (type.bounds.size() > 8 || !BoundedItemCount(type.bounds))
        Fail("array bounds are empty, reversed or too large");
}

FunctionDef LineReader::ReadPrototype() {
    FunctionDef f;
    f.line = line_;
    // Any number of access words, in any order, are skipped and not recorded.
    while (TakeWord(u"public") || TakeWord(u"protected") || TakeWord(u"private")) {
    }
    if (TakeWord(u"function")) {
        f.result = ReadType();
    } else if (!TakeWord(u"subroutine")) {
        Unexpected("'function' or 'subroutine'");
    }
    f.name = ExpectName("a function name");
    ExpectPunct(u'(');
    if (!TakePunct(u')')) {
        do {
            ParamDef p;
            // A parameter takes at most one of ref and readonly.
            if (TakeWord(u"ref"))
                p.byRef = true;
            else if (TakeWord(u"readonly"))
                p.readOnly = true;
            p.type = ReadType();
            p.name = ExpectName("a parameter name");
            // Only empty brackets are accepted after a parameter name; bounds are not.
            if (TakePunct(u'[')) {
                ExpectPunct(u']');
                p.type.isArray = true;
            }
            f.params.push_back(std::move(p));
        } while (TakePunct(u','));
        ExpectPunct(u')');
    }
    if (TakeWord(u"throws")) {
        do
            f.throws.push_back(ExpectName("an exception class name"));
        while (TakePunct(u','));
    }
    if (TakeWord(u"alias")) {
        ExpectWord(u"for");
        if (Peek().kind != TokenKind::String)
            Unexpected("the alias text");
        f.alias = Next().text;
    }
    ExpectEnd();
    return f;
}

} // namespace kf::rt
