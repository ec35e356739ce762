// Reading the lines, class heads and member declarations of newer javap output.

#include "modernjavap.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "blanks.h"
#include "kf/ejb/javatypes.h"

namespace kf::ejb {
namespace {

// The erased JVM type of a member; javap versions before 8 labelled it "Signature:".
constexpr std::string_view kDescriptorLabels[] = {"descriptor:", "Signature:"};

// The keywords that may stand before a member's type. ParseMemberDeclaration takes the
// second-to-last word as the type only when that word is not in this set and does not start with
// '<'.
bool IsMemberModifier(std::string_view w) {
    return w == "public" || w == "protected" || w == "private" || w == "static" || w == "final" ||
           w == "abstract" || w == "synchronized" || w == "native" || w == "transient" ||
           w == "volatile" || w == "strictfp" || w == "default";
}

// Modifiers without a classic keyword that say nothing about types.
bool IsDroppedModifier(std::string_view w) {
    // A class head carrying one of these is marked modern. Member declarations leave them out of
    // their modifiers.
    return w == "default" || w == "strictfp" || w == "sealed" || w == "non-sealed";
}

// The word that ends a class head's modifiers; the word after it is the class name.
bool IsClassKind(std::string_view w) {
    return w == "class" || w == "interface" || w == "enum" || w == "record" || w == "@interface";
}

} // namespace

// Looks at the line starting at pos_ without moving past it, so a caller can test a line before
// taking it. Gives nullopt once the whole text has been read. A last line with no '\n' gets an
// empty ending.
std::optional<Line> LineReader::Peek() const {
    if (pos_ >= text_.size())
        return std::nullopt;
    std::size_t nl = text_.find('\n', pos_);
    Line line;
    if (nl == std::string_view::npos) {
        line.content = text_.substr(pos_);
    } else {
        std::size_t end = nl;
        // A '\r' just before the '\n' goes into ending, not content, so "ab\r\n" gives content
        // "ab" and ending "\r\n". The end > pos_ test keeps a lone "\n" line from reaching back
        // into the line before it.
        if (end > pos_ && text_[end - 1] == '\r')
            --end;
        line.content = text_.substr(pos_, end - pos_);
        line.ending = text_.substr(end, nl + 1 - end);
    }
    return line;
}

// Moves past content plus ending, so "ab\r\n" advances four bytes and the next call starts on the
// following line.
std::optional<Line> LineReader::Next() {
    auto line = Peek();
    if (line)
        pos_ += line->content.size() + line->ending.size();
    return line;
}

// The input must already be trimmed, since the label is matched at position 0. For example,
// "descriptor: (I)V" gives "(I)V", with the blank after the label trimmed away.
std::optional<std::string_view> DescriptorOf(std::string_view trimmed) {
    for (std::string_view label : kDescriptorLabels) {
        if (trimmed.starts_with(label))
            return Trim(trimmed.substr(label.size()));
    }
    return std::nullopt;
}

// The line must end in '{'. Any line that does not read as a head gives nullopt, so callers can
// offer every line. modern records each feature the classic grammar cannot express.
std::optional<JavapClassHead> ParseClassHead(std::string_view line) {
    if (line.empty() || line.back() != '{')
        return std::nullopt;
    std::string_view body = Trim(line.substr(0, line.size() - 1));
    // Parentheses, braces, semicolons, slashes and asterisks rule out a head. This turns away
    // method lines, initialiser blocks and comment lines that also end in '{'.
    if (body.find_first_of("(){};/*") != std::string_view::npos)
        return std::nullopt;
    // Brackets belong only inside type arguments ("Supplier<java.lang.String[]>"); outside
    // them the line is not a class head.
    std::size_t depth = 0;
    // Tracks the nesting of angle brackets. A stray '>' at depth zero is ignored rather than
    // rejected, and only array brackets outside type arguments disqualify the line.
    for (char c : body) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            depth -= depth > 0 ? 1 : 0;
        } else if ((c == '[' || c == ']') && depth == 0) {
            return std::nullopt;
        }
    }
    // The head's words. The clause comment below shows that one word can carry a type-argument
    // list with blanks, such as "a.B<K, V>,".
    auto words = SplitTopLevel(body, 0);
    if (!words)
        return std::nullopt;
    JavapClassHead head;
    ClassicClassHead& classic = head.classic;
    std::size_t i = 0;
    // Every word before the kind must be a plain name. Dropped modifiers only set modern; the
    // others are kept in order for the classic head.
    for (; i < words->size() && !IsClassKind((*words)[i]); ++i) {
        std::string_view w = (*words)[i];
        if (!IsPlainName(w, false))
            return std::nullopt;
        if (IsDroppedModifier(w)) {
            head.modern = true;
        } else {
            classic.modifiers.push_back(w);
        }
    }
    // Both a kind and a name must follow the modifiers, so "public class {" fails here.
    if (i + 1 >= words->size())
        return std::nullopt;
    // A head of modifiers only, none of them "public", cannot be read by the classic
    // grammar (see ClassicHeadLine). Other words before the kind ("No source...") are
    // left alone.
    const auto isClassModifier = [](std::string_view w) {
        return w == "abstract" || w == "final" || w == "static" || w == "protected" ||
               w == "private";
    };
    // all_of holds on an empty list, so "class a.B {" with no modifiers at all is marked modern,
    // as is "final class a.B {". Once "public" is among the modifiers, this test cannot mark the
    // head modern.
    if (std::all_of(classic.modifiers.begin(), classic.modifiers.end(), isClassModifier))
        head.modern = true;
    classic.kind = (*words)[i];
    // enum, record and @interface heads are marked modern.
    if (classic.kind != "class" && classic.kind != "interface")
        head.modern = true;
    std::string_view nameWord = (*words)[++i];
    // "a.B<T>" splits into name "a.B" and type parameters "<T>". A word like "a.B<T" fails because
    // the part after '<' does not end in '>'.
    std::size_t lt = nameWord.find('<');
    classic.name = nameWord.substr(0, lt);
    if (lt != std::string_view::npos) {
        head.typeParameters = nameWord.substr(lt);
        if (head.typeParameters.back() != '>')
            return std::nullopt;
        head.modern = true;
    }
    if (!IsPlainName(classic.name, true))
        return std::nullopt;

    // The clauses, with commas as tokens of their own: "a.B<K, V>," is an item and ",".
    std::vector<std::string_view> tokens;
    // Splits each clause word on top-level commas, turning a comma into its own token. "a.D<T>,"
    // yields "a.D<T>" then ",". An empty piece, as after that trailing comma, adds no item token.
    for (++i; i < words->size(); ++i) {
        std::string_view w = (*words)[i];
        if (w == "extends" || w == "implements" || w == "permits") {
            tokens.push_back(w);
            continue;
        }
        auto items = SplitTopLevel(w, ',');
        if (!items)
            return std::nullopt;
        for (std::size_t k = 0; k < items->size(); ++k) {
            if (k > 0)
                tokens.push_back(",");
            if (!(*items)[k].empty())
                tokens.push_back((*items)[k]);
        }
    }
    std::vector<std::string> permits;
    std::vector<std::string>* list = nullptr;
    bool expectItem = false;
    // expectItem is set after a keyword or a comma and cleared by an item. So "extends , a.C",
    // "extends a.C a.D", a comma before any keyword, and a clause ending in a keyword or comma all
    // fail.
    for (std::string_view tok : tokens) {
        if (tok == "extends" || tok == "implements" || tok == "permits") {
            if (expectItem)
                return std::nullopt;
            list = tok == "extends"      ? &classic.extendsList
                   : tok == "implements" ? &classic.implementsList
                                         : &permits;
            if (tok == "permits")
                head.modern = true;
            expectItem = true;
        } else if (tok == ",") {
            if (expectItem || !list)
                return std::nullopt;
            expectItem = true;
        } else {
            if (!expectItem)
                return std::nullopt;
            // A supertype with type arguments marks the head modern. Only the erased name, for
            // instance "a.C" from "a.C<T>", is stored.
            if (tok.find('<') != std::string_view::npos)
                head.modern = true;
            auto erased = EraseGenerics(tok);
            if (!erased || !IsPlainName(*erased, true))
                return std::nullopt;
            list->push_back(std::move(*erased));
            expectItem = false;
        }
    }
    if (expectItem)
        return std::nullopt;
    return head;
}

// The line must end in ';'. The type word is recognised but not stored, because types come from
// the descriptor lines. The throws list keeps its items as written.
std::optional<MemberDeclaration> ParseMemberDeclaration(std::string_view line) {
    if (line.empty() || line.back() != ';')
        return std::nullopt;
    std::string_view body = Trim(line.substr(0, line.size() - 1));
    MemberDeclaration decl;

    std::size_t open = std::string_view::npos;
    std::size_t depth = 0;
    // Finds the first '(' outside angle brackets, so "<T> java.util.List<T> f(T[], int)" opens at
    // f's parenthesis. A '>' with no open '<' fails the line.
    for (std::size_t i = 0; i < body.size() && open == std::string_view::npos; ++i) {
        if (body[i] == '<') {
            ++depth;
        } else if (body[i] == '>') {
            if (depth == 0)
                return std::nullopt;
            --depth;
        } else if (body[i] == '(' && depth == 0) {
            open = i;
        }
    }
    std::string_view front = body;
    if (open != std::string_view::npos) {
        // Only the first ')' after the opening one counts. A second '(' inside the parameter list
        // fails the line.
        std::size_t close = body.find(')', open);
        if (close == std::string_view::npos ||
            body.substr(open + 1, close - open - 1).find('(') != std::string_view::npos)
            return std::nullopt;
        std::string_view after = Trim(body.substr(close + 1));
        if (!after.empty()) {
            // Text after the parameters must be "throws", a blank, then a list. A bare "throws" or
            // a word like "throwsX" fails.
            if (!after.starts_with("throws") || after.size() == 6 || !IsBlank(after[6]))
                return std::nullopt;
            auto items = SplitTopLevel(Trim(after.substr(6)), ',');
            if (!items)
                return std::nullopt;
            for (std::string_view item : *items) {
                // Each item must be present, so "throws X," or "throws , Y" fails.
                if (item.empty())
                    return std::nullopt;
                decl.throwsList.push_back(item);
            }
        }
        front = Trim(body.substr(0, open));
    }
    // With the parameters cut away, any remaining bracket or separator makes the line unreadable.
    // For a field, this check covers the whole body.
    if (front.find_first_of("(){};") != std::string_view::npos)
        return std::nullopt;
    auto words = SplitTopLevel(front, 0);
    if (!words || words->empty())
        return std::nullopt;

    std::size_t n = words->size();
    std::size_t modifierCount;
    // Example: "public static <T> java.util.List<T> f(T)" has 5 words, and word 3 is a type, so it
    // is a Method with 3 leading words. "public <T> a.B(T)" has "<T>" before the name, so it is a
    // Constructor with 2 leading words.
    bool typed = n >= 2 && !IsMemberModifier((*words)[n - 2]) && (*words)[n - 2].front() != '<';
    if (open == std::string_view::npos) {
        // A field needs a type word before its name, so "public x;" fails.
        if (!typed)
            return std::nullopt;
        decl.kind = MemberKind::Field;
        modifierCount = n - 2;
    } else {
        decl.kind = typed ? MemberKind::Method : MemberKind::Constructor;
        modifierCount = typed ? n - 2 : n - 1;
    }
    for (std::size_t i = 0; i < modifierCount; ++i) {
        std::string_view w = (*words)[i];
        // Type parameters may sit among the leading words and are collected apart. Dropped
        // modifiers such as "default" are omitted.
        if (w.front() == '<') {
            decl.typeParameters.push_back(w);
        } else if (!IsDroppedModifier(w)) {
            decl.modifiers.push_back(w);
        }
    }
    std::string_view name = (*words)[n - 1];
    // A constructor's name may carry generics and is stored erased. A method or field name must be
    // a plain name as it stands.
    if (decl.kind == MemberKind::Constructor) {
        auto erased = EraseGenerics(name);
        if (!erased || !IsPlainName(*erased, true))
            return std::nullopt;
        decl.name = std::move(*erased);
    } else {
        if (!IsPlainName(name, false))
            return std::nullopt;
        decl.name = std::string(name);
    }
    return decl;
}

} // namespace kf::ejb
