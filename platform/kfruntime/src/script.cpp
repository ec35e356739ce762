/*
 * Parses the line-based script language into trees of statements and expressions. Parser splits
 * the text into lines and scans one line at a time through a LineReader. Its index_ cursor is
 * shared by Block, NextStatement and Try, so each call carries on where the last one stopped.
 * Every statement fills exactly one line, except try, which goes on reading lines until its
 * matching end try. ParseScript parses a whole script in one call, while ScriptReader keeps a
 * Parser alive and returns one top-level statement per call to Next. Nested try blocks and
 * expression chains are capped at kMaxNesting.
 */
#include "kf/kfruntime/script.h"

#include "kf/kfruntime/declarations.h"
#include "kf/kfruntime/errors.h"
#include "kf/kfruntime/text.h"

namespace kf::rt {
namespace {

// Reserved words: a declaration may not start with one, a variable may not take one as its name,
// and Expression refuses one as a value.
constexpr std::u16string_view kKeywords[] = {u"create", u"destroy", u"print", u"try",
                                             u"catch",  u"end",     u"true",  u"false"};

bool IsKeyword(const Token& t) {
    for (auto k : kKeywords)
        if (t.IsWord(k))
            return true;
    return false;
}

// The words true and false arrive as Name tokens, so Expression tests IsLiteral before IsKeyword;
// otherwise they would be refused as reserved words.
bool IsLiteral(const Token& t) {
    switch (t.kind) {
    case TokenKind::Integer:
    case TokenKind::Number:
    case TokenKind::Float:
    case TokenKind::String:
    case TokenKind::Date:
    case TokenKind::Time:
    case TokenKind::DateTime:
    case TokenKind::Blob:
        return true;
    case TokenKind::Name:
        return t.IsWord(u"true") || t.IsWord(u"false");
    default:
        return false;
    }
}

// Deep nesting of expressions or try blocks is refused rather than recursed into.
constexpr int kMaxNesting = 100;

class Parser {
public:
    Parser(std::u16string_view text, const std::string& file)
        : file_(file), lines_(SplitLines(text)) {}

    // Collects statements until NextStatement returns nullptr. Outside a try that only happens at
    // the end of the text, because a stray catch or end fails instead.
    std::vector<StmtPtr> Block(bool inTry, int depth) {
        std::vector<StmtPtr> out;
        while (StmtPtr s = NextStatement(inTry, depth))
            out.push_back(std::move(s));
        return out;
    }

    // The next statement of a block; nullptr at the end of the text, or, inside a try
    // block, at the catch or end line that the try statement reads.
    StmtPtr NextStatement(bool inTry, int depth) {
        // Lines that scan to no tokens are skipped, so blank lines never produce a statement.
        while (index_ < lines_.size()) {
            const int n = int(index_) + 1;
            LineReader r(ScanLine(lines_[index_], file_, n), file_, n);
            if (r.AtEnd()) {
                ++index_;
                continue;
            }
            if (r.Peek().IsWord(u"catch") || r.Peek().IsWord(u"end")) {
                // index_ is deliberately left on this line so that Try reads the catch or end
                // itself.
                if (inTry)
                    return nullptr;
                r.Fail("'" + Narrow(r.Peek().text) + "' without 'try'");
            }
            // The cursor moves past the line first, so a try statement's Block starts reading on
            // the following line.
            ++index_;
            return Statement(r, depth);
        }
        return nullptr;
    }

private:
    // Dispatch order matters. Leading keywords come first. Next, two Name tokens in a row that do
    // not start with a keyword make a declaration, for example "long a, b[3] = 1". Anything else
    // must be an expression that is either assigned to or is a method call.
    StmtPtr Statement(LineReader& r, int depth) {
        auto s = std::make_unique<Stmt>();
        s->line = r.line();
        const Token& first = r.Peek();
        if (first.IsWord(u"try")) {
            r.Next();
            // A try must stand alone on its line.
            r.ExpectEnd();
            Try(*s, depth + 1);
            return s;
        }
        if (first.IsWord(u"print")) {
            r.Next();
            s->kind = Stmt::Kind::Print;
            do
                s->items.push_back(Expression(r, 0));
            while (r.TakePunct(u','));
            r.ExpectEnd();
            return s;
        }
        if (first.IsWord(u"destroy")) {
            r.Next();
            s->kind = Stmt::Kind::Destroy;
            s->target = Expression(r, 0);
            r.ExpectEnd();
            return s;
        }
        // The first token is only peeked here, so ReadType reads the type name itself; each
        // declarator then copies the base type and may add its own dimensions.
        if (first.kind == TokenKind::Name && r.Peek(1).kind == TokenKind::Name &&
            !IsKeyword(first)) {
            s->kind = Stmt::Kind::Declare;
            s->typeName = first.text;
            TypeSpec base = r.ReadType();
            do {
                Declarator d;
                // A keyword is still a Name token, so ExpectName alone would accept it; this check
                // has to come first.
                if (IsKeyword(r.Peek()))
                    r.Fail("'" + Narrow(r.Peek().text) + "' is a reserved word");
                d.name = r.ExpectName("a variable name");
                d.type = base;
                r.ReadDimensions(d.type);
                if (r.TakePunct(u'='))
                    d.init = Expression(r, 0);
                s->declarators.push_back(std::move(d));
            } while (r.TakePunct(u','));
            r.ExpectEnd();
            return s;
        }
        // "a.b[1] = 2" becomes an Assign, "obj.f(1)" an Evaluate, and a bare "x" or "obj.f" fails.
        ExprPtr e = Expression(r, 0);
        if (r.TakePunct(u'=')) {
            if (e->kind != Expr::Kind::Variable && e->kind != Expr::Kind::Index &&
                e->kind != Expr::Kind::Field)
                r.Fail("only a variable, a field or an array item can be assigned to");
            s->kind = Stmt::Kind::Assign;
            s->target = std::move(e);
            s->value = Expression(r, 0);
        } else if (e->kind == Expr::Kind::Call) {
            s->kind = Stmt::Kind::Evaluate;
            s->value = std::move(e);
        } else {
            r.Unexpected("'=' or a function call");
        }
        r.ExpectEnd();
        return s;
    }

    // Depth is checked here because Statement passes depth + 1. The body and each catch body are
    // read with inTry set, so they stop at the next catch or end line without consuming it, and
    // this loop then consumes that line. At least one catch is required, and end must be followed
    // by try.
    void Try(Stmt& s, int depth) {
        if (depth > kMaxNesting)
            throw Error(file_, s.line, "try blocks are nested too deeply");
        s.kind = Stmt::Kind::Try;
        s.body = Block(true, depth);
        for (;;) {
            if (index_ >= lines_.size())
                throw Error(file_, s.line, "'try' without 'end try'");
            const int n = int(index_) + 1;
            LineReader r(ScanLine(lines_[index_], file_, n), file_, n);
            ++index_;
            if (r.TakeWord(u"end")) {
                r.ExpectWord(u"try");
                r.ExpectEnd();
                if (s.catches.empty())
                    throw Error(file_, s.line, "'try' without 'catch'");
                return;
            }
            r.ExpectWord(u"catch");
            CatchClause c;
            c.line = n;
            r.ExpectPunct(u'(');
            c.className = r.ExpectName("an exception class name");
            c.variable = r.ExpectName("a variable name");
            r.ExpectPunct(u')');
            r.ExpectEnd();
            // Catch bodies are read the same way as the body, so a following catch or end try
            // closes them.
            c.body = Block(true, depth);
            s.catches.push_back(std::move(c));
        }
    }

    // A primary is a literal, create plus a class name, or a variable name, followed by any chain
    // of [indexes], .field or .name(args). depth counts both recursion into arguments and each
    // postfix step, so a[1].b uses two levels.
    ExprPtr Expression(LineReader& r, int depth) {
        if (depth > kMaxNesting)
            r.Fail("expression is nested too deeply");
        auto e = std::make_unique<Expr>();
        e->line = r.line();
        const Token& t = r.Peek();
        if (IsLiteral(t)) {
            e->kind = Expr::Kind::Literal;
            e->literal = r.Next();
            return e;
        }
        if (t.IsWord(u"create")) {
            r.Next();
            e->kind = Expr::Kind::Create;
            // create takes no postfix and returns at once; in "create x.y" the ".y" is left over
            // for the caller's ExpectEnd to refuse.
            e->name = r.ExpectName("a class name");
            return e;
        }
        if (t.kind != TokenKind::Name || IsKeyword(t))
            r.Unexpected("a value");
        e->kind = Expr::Kind::Variable;
        e->name = r.Next().text;
        for (;;) {
            if (r.TakePunct(u'[')) {
                auto index = std::make_unique<Expr>();
                index->kind = Expr::Kind::Index;
                index->line = r.line();
                // Each postfix wraps the tree built so far as its base, which gives a left-deep
                // tree: a[1].f(2) is Call f on Index on Variable a.
                index->base = std::move(e);
                do
                    index->args.push_back(Expression(r, depth + 1));
                while (r.TakePunct(u','));
                r.ExpectPunct(u']');
                e = std::move(index);
            } else if (r.TakePunct(u'.')) {
                auto member = std::make_unique<Expr>();
                member->line = r.line();
                member->name = r.ExpectName("a field or function name");
                member->base = std::move(e);
                member->kind = Expr::Kind::Field;
                if (r.TakePunct(u'(')) {
                    member->kind = Expr::Kind::Call;
                    // An immediate ')' means an empty argument list.
                    if (!r.TakePunct(u')')) {
                        do
                            member->args.push_back(Expression(r, depth + 1));
                        while (r.TakePunct(u','));
                        r.ExpectPunct(u')');
                    }
                }
                e = std::move(member);
            } else {
                return e;
            }
            // Postfix steps loop rather than recurse, but they still count toward the cap, so an
            // endless chain is refused.
            if (++depth > kMaxNesting)
                r.Fail("expression is nested too deeply");
        }
    }

    std::string file_;
    std::vector<std::u16string_view> lines_;
    // Index of the next unread line; only NextStatement and Try advance it.
    std::size_t index_ = 0;
};

} // namespace

Script ParseScript(std::u16string_view text, const std::string& file) {
    Parser parser(text, file);
    Script script;
    script.file = file;
    script.statements = parser.Block(false, 0);
    return script;
}

// Parser lives in an anonymous namespace, so ScriptReader reaches it through this wrapper.
struct ScriptReader::Impl {
    Parser parser;
};

ScriptReader::ScriptReader(std::u16string_view text, const std::string& file)
    : file_(file), impl_(std::make_unique<Impl>(Impl{Parser(text, file)})) {}

ScriptReader::~ScriptReader() = default;

// Each call parses one more top-level statement and returns nullptr once the text is used up.
StmtPtr ScriptReader::Next() {
    return impl_->parser.NextStatement(false, 0);
}

} // namespace kf::rt
