// Tokenizer and recursive reader for prepared class descriptions.

#include "kf/ejb/classparser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kf/ejb/classresolver.h"
#include "kf/ejb/javaclassproxy.h"
#include "kf/ejb/typemap.h"

namespace kf::ejb {
namespace {

// A token's text and the kind it gets. KindOf looks tokens up here by exact text.
struct Keyword {
    std::string_view text;
    TokenKind kind;
};

// Searched in order. Text not listed here, such as "transient", a type or a name, becomes a Word.
constexpr std::array kKeywords = {
    Keyword{"(", TokenKind::OpenParen},
    Keyword{")", TokenKind::CloseParen},
    Keyword{"[", TokenKind::OpenBracket},
    Keyword{"]", TokenKind::CloseBracket},
    Keyword{"{", TokenKind::OpenBrace},
    Keyword{"}", TokenKind::CloseBrace},
    Keyword{",", TokenKind::Comma},
    Keyword{";", TokenKind::Semicolon},
    Keyword{"/*", TokenKind::CommentOpen},
    Keyword{"*/", TokenKind::CommentClose},
    Keyword{"public", TokenKind::Public},
    Keyword{"static", TokenKind::Static},
    Keyword{"synchronized", TokenKind::Synchronized},
    Keyword{"native", TokenKind::Native},
    Keyword{"final", TokenKind::Final},
    Keyword{"class", TokenKind::Class},
    Keyword{"abstract", TokenKind::Abstract},
    Keyword{"interface", TokenKind::Interface},
    Keyword{"implements", TokenKind::Implements},
    Keyword{"extends", TokenKind::Extends},
    Keyword{"throws", TokenKind::Throws},
};

// These characters only separate tokens and are never part of one.
bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A separator is always a one-character token, even without blanks around it, so "f(int)" gives
// "f", "(", "int" and ")".
bool IsSeparator(char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',' ||
           c == ';';
}

// The match is exact and case-sensitive, so "Public" is a Word.
TokenKind KindOf(std::string_view text) {
    for (const Keyword& k : kKeywords) {
        if (k.text == text)
            return k.kind;
    }
    return TokenKind::Word;
}

// The modifiers that have token kinds of their own. ReadMember skips them without keeping them.
bool IsModifier(TokenKind kind) {
    return kind == TokenKind::Public || kind == TokenKind::Static ||
           kind == TokenKind::Synchronized || kind == TokenKind::Native ||
           kind == TokenKind::Final || kind == TokenKind::Abstract;
}

// Field modifiers javap prints that say nothing the proxy needs. They stay words for the
// tokenizer, but before a member's type they can only be modifiers: taken as the type, they
// would fail the class on a class that cannot exist.
bool IsFieldModifierWord(const Token& t) {
    return t.kind == TokenKind::Word && (t.text == "transient" || t.text == "volatile");
}

// Reads one class. Every method returns false when the class fails; the message is
// already in the error list by then.
class Reader {
public:
    // Keeps references to the caller's class, resolver and member list, which must outlive the
    // reader.
    Reader(JavaClassProxy& cls, std::string_view text, ClassResolver& resolver,
           std::vector<ProxyMember>& members)
        : cls_(cls), tokens_(text), resolver_(resolver), members_(members) {}

    // Skips to the first "public", then takes the next Word as the class name. In "public final
    // class a.B {" that skips "final" and "class" and lands on "a.B". The name must equal
    // cls_.javaName exactly. Members are then read until the list ends.
    bool ReadClass() {
        if (!SkipTo([](const Token& t) { return t.kind == TokenKind::Public; }))
            return false;
        if (!SkipTo([](const Token& t) { return t.kind == TokenKind::Word; }))
            return false;
        if (current_.text != cls_.javaName) {
            resolver_.AddError("Bad Java class name: " + current_.text);
            return false;
        }
        if (!ReadHead())
            return false;
        for (;;) {
            bool listEnded = false;
            if (!ReadMember(listEnded))
                return false;
            if (listEnded || current_.kind == TokenKind::CloseBrace)
                return true;
        }
    }

private:
    void Advance() { current_ = tokens_.Next(); }

    // Records the end-of-text error each time it finds the end, so callers only have to return
    // false.
    bool AtEnd() {
        if (current_.kind != TokenKind::EndOfText)
            return false;
        resolver_.AddError("Unexpected end of the description of " + cls_.javaName);
        return true;
    }

    // Reads tokens until one satisfies the test; it becomes current.
    template <typename Test> bool SkipTo(Test test) {
        for (;;) {
            Advance();
            if (AtEnd())
                return false;
            if (test(current_))
                return true;
        }
    }

    // Maps the current token's text to a script type through the resolver, failing first if the
    // text has ended.
    std::optional<MappedType> MapCurrent() {
        if (AtEnd())
            return std::nullopt;
        return MapJavaType(current_.text, resolver_);
    }

    // Reads from the token after the class name through "{". "extends" always sets the ancestor,
    // while an "implements" or comma type sets it only while none is set. So with "extends"
    // present the superclass wins, and otherwise the first interface does. A comment is skipped,
    // and any other token fails the class.
    bool ReadHead() {
        for (;;) {
            Advance();
            switch (current_.kind) {
            case TokenKind::Extends: {
                Advance();
                auto mapped = MapCurrent();
                if (!mapped)
                    return false;
                const std::string& t = mapped->scriptType;
                // The script types any, datetime and string are never used as ancestors;
                // nonvisualobject is used instead.
                cls_.ancestor = (t == "any" || t == "datetime" || t == "string")
                                    ? std::string("nonvisualobject")
                                    : t;
                break;
            }
            case TokenKind::Implements:
            case TokenKind::Comma: {
                Advance();
                auto mapped = MapCurrent();
                if (!mapped)
                    return false;
                if (cls_.ancestor.empty())
                    cls_.ancestor = mapped->scriptType;
                break;
            }
            case TokenKind::CommentOpen:
                if (!SkipTo([](const Token& t) { return t.kind == TokenKind::CommentClose; }))
                    return false;
                break;
            case TokenKind::OpenBrace:
                // A class that lists no supertype gets nonvisualobject.
                if (cls_.ancestor.empty())
                    cls_.ancestor = "nonvisualobject";
                return true;
            case TokenKind::EndOfText:
                // AtEnd is true here, so this records the error and returns false.
                return !AtEnd();
            default:
                resolver_.AddError("Bad Java Description : " + current_.text);
                return false;
            }
        }
    }

    // Consumes "[" "]" pairs starting at a current "["; counts them.
    int ConsumeBracketPairs() {
        // For "[ ] [ ] ;" this returns 2 and leaves ";" current. A "[" without its "]" is still
        // counted, and the loop stops on the token after it.
        int pairs = 0;
        while (current_.kind == TokenKind::OpenBracket) {
            ++pairs;
            Advance();
            if (current_.kind != TokenKind::CloseBracket)
                break;
            Advance();
        }
        return pairs;
    }

    // Each call starts by advancing past the token where the previous member stopped. Modifiers,
    // including the words transient and volatile, are skipped. A nested class or interface hands
    // its name to the resolver and ends the whole member list at the next "}". Otherwise the first
    // token is a type, or a constructor's name when "(" follows.
    bool ReadMember(bool& listEnded) {
        Advance();
        if (AtEnd())
            return false;
        if (current_.kind == TokenKind::CloseBrace) {
            listEnded = true;
            return true;
        }
        while (IsModifier(current_.kind) || IsFieldModifierWord(current_))
            Advance();

        if (current_.kind == TokenKind::Class || current_.kind == TokenKind::Interface) {
            Advance();
            // Only a Word is passed to the resolver; any other token there is skipped along with
            // the rest.
            if (current_.kind == TokenKind::Word)
                resolver_.FindOrGenerate(current_.text);
            if (current_.kind != TokenKind::CloseBrace &&
                !SkipTo([](const Token& t) { return t.kind == TokenKind::CloseBrace; }))
                return false;
            listEnded = true;
            return true;
        }

        ProxyMember member;
        auto declared = MapCurrent();
        if (!declared)
            return false;

        Advance();
        if (AtEnd())
            return false;
        if (current_.kind == TokenKind::OpenParen) {
            member.kind = ProxyMember::Kind::Constructor;
            // A constructor's name is mapped like a type, and its script type becomes the member's
            // name. Its type stays empty.
            member.javaName = declared->scriptType;
        } else {
            member.javaName = current_.text;
            member.type = declared->scriptType;
            member.simple = declared->simple;
            Advance();
            if (AtEnd())
                return false;
            if (current_.kind == TokenKind::Semicolon) {
                member.kind = ProxyMember::Kind::Field;
            } else if (current_.kind == TokenKind::OpenBracket) {
                member.kind = ProxyMember::Kind::ArrayField;
                // The dimensions of an array field are consumed but not counted.
                ConsumeBracketPairs();
                // The token after the last "]" (normally ";") is taken without a test.
                if (AtEnd())
                    return false;
            } else {
                // Any other token after the name is taken as the method's "(" without a check.
                // ReadParameters steps over it.
                member.kind = ProxyMember::Kind::Method;
            }
        }

        if (member.kind == ProxyMember::Kind::Method ||
            member.kind == ProxyMember::Kind::Constructor) {
            if (!ReadParameters(member) || !ReadMethodTail(member))
                return false;
        }

        // Fields and methods alike may be followed by a descriptor comment.
        ReadSignature(member);
        if (AtEnd())
            return false;
        members_.push_back(std::move(member));
        return true;
    }

    // Starts on "(" and then on the token that follows each parameter's brackets, normally ",".
    // The next token ends the list if it is ")", else it is mapped as a type.
    bool ReadParameters(ProxyMember& member) {
        for (;;) {
            if (current_.kind == TokenKind::CloseParen)
                return true;
            Advance();
            if (AtEnd())
                return false;
            if (current_.kind == TokenKind::CloseParen)
                return true;
            auto mapped = MapCurrent();
            if (!mapped)
                return false;
            Advance();
            int pairs = ConsumeBracketPairs();
            // Dimensions are capped at 2, so "int[][][]" is kept as 2.
            member.parameters.push_back({mapped->scriptType, std::min(pairs, 2)});
            if (AtEnd())
                return false;
        }
    }

    // Runs from the token after ")" up to ";". Bracket pairs mark an array result and "throws"
    // reads the exception list. Any other token fails with the bare message "Error".
    bool ReadMethodTail(ProxyMember& member) {
        Advance();
        while (current_.kind != TokenKind::Semicolon) {
            if (AtEnd())
                return false;
            if (current_.kind == TokenKind::OpenBracket) {
                member.arrayResult = true;
                ConsumeBracketPairs();
            } else if (current_.kind == TokenKind::Throws) {
                if (!ReadExceptions(member))
                    return false;
            } else {
                resolver_.AddError("Error");
                return false;
            }
        }
        return true;
    }

    // Each exception must be a Word that maps. Any single token between two of them, normally ",",
    // is stepped over, and ";" ends the list and stays current.
    bool ReadExceptions(ProxyMember& member) {
        for (;;) {
            Advance();
            if (AtEnd())
                return false;
            if (current_.kind != TokenKind::Word) {
                resolver_.AddError("Bad exception type");
                return false;
            }
            auto mapped = MapCurrent();
            if (!mapped)
                return false;
            member.exceptions.push_back(mapped->scriptType);
            Advance();
            if (current_.kind == TokenKind::Semicolon)
                return true;
            if (AtEnd())
                return false;
        }
    }

    // Current token is the member's ";".
    void ReadSignature(ProxyMember& member) {
        Advance();
        if (current_.kind != TokenKind::CommentOpen)
            return;
        for (;;) {
            Advance();
            if (current_.kind == TokenKind::CommentClose || current_.kind == TokenKind::EndOfText)
                return;
            member.signature += current_.text;
        }
    }

    JavaClassProxy& cls_;
    DescriptionTokenizer tokens_;
    ClassResolver& resolver_;
    std::vector<ProxyMember>& members_;
    // The token being examined. Each method leaves it where the next step expects to start.
    Token current_;
};

} // namespace

// Skips blanks, then returns either one separator or a run of characters up to the next blank or
// separator. When only blanks remain it returns a default Token.
Token DescriptionTokenizer::Next() {
    // pos_ persists between calls, so each call resumes where the last one stopped.
    while (pos_ < text_.size() && IsWhitespace(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size())
        return {};
    std::size_t start = pos_;
    if (IsSeparator(text_[pos_])) {
        ++pos_;
    } else {
        while (pos_ < text_.size() && !IsWhitespace(text_[pos_]) && !IsSeparator(text_[pos_]))
            ++pos_;
    }
    std::string_view text = text_.substr(start, pos_ - start);
    return Token{KindOf(text), std::string(text)};
}

// Fills cls's ancestor and appends to members. When it returns false the reason is in the
// resolver's errors, and members may already hold the members read before the failure.
bool ReadClassDescription(JavaClassProxy& cls, std::string_view preparedText,
                          ClassResolver& resolver, std::vector<ProxyMember>& members) {
    return Reader(cls, preparedText, resolver, members).ReadClass();
}

} // namespace kf::ejb
