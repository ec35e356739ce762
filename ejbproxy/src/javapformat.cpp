// Rewrites what newer javap versions print for "-s -public" into the classic grammar
// the class description parser reads, class by class. Types come from the descriptor
// lines, which hold the erased JVM types; the declaration lines only give modifiers,
// names and throws lists. Lines that cannot be understood are passed through unchanged.

#include "kf/ejb/javapformat.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blanks.h"
#include "kf/ejb/classicdescription.h"
#include "kf/ejb/javatypes.h"
#include "modernjavap.h"

namespace kf::ejb {
namespace {

class Converter {
public:
    Converter(std::string_view text, const EnclosingVariableBound& enclosing)
        : text_(text), enclosing_(enclosing) {
        // Descriptors spell types longer than javap's short forms ("Z" is "boolean"),
        // but never by more than this; beyond it the input is not javap output.
        limit_ = text.size() * 16 + 65536;
        out_.reserve(text.size() + text.size() / 4);
    }

    std::string Run() {
        LineReader reader(text_);
        bool inBody = false;
        while (auto line = reader.Next()) {
            std::string_view t = Trim(line->content);
            if (auto head = ParseClassHead(t)) {
                classVariables_.Clear();
                if (!head->typeParameters.empty())
                    classVariables_.Add(head->typeParameters);
                className_ = head->classic.name;
                enclosingBounds_.clear();
                out_ += ClassicHeadLine(head->classic);
                out_ += line->ending;
                inBody = true;
                continue;
            }
            if (inBody) {
                if (t == "}")
                    inBody = false;
                if (t.empty())
                    continue; // javap's blank separators between members
                if (t.back() == ';') {
                    auto next = reader.Peek();
                    if (next) {
                        auto descriptor = DescriptorOf(Trim(next->content));
                        if (descriptor && AppendMember(t, *descriptor, *line, *next)) {
                            reader.Next();
                            continue;
                        }
                        if (overflow_)
                            return std::string(text_);
                    }
                }
            }
            out_ += line->content;
            out_ += line->ending;
        }
        if (out_.size() > limit_)
            return std::string(text_);
        return std::move(out_);
    }

private:
    bool AppendMember(std::string_view declLine, std::string_view descriptor, const Line& decl,
                      const Line& descriptorLine) {
        auto declaration = ParseMemberDeclaration(declLine);
        if (!declaration)
            return false;

        TypeVariables methodVariables;
        for (std::string_view group : declaration->typeParameters) {
            if (!methodVariables.Add(group))
                return false;
        }
        ClassicMember member;
        member.kind = declaration->kind;
        member.modifiers = std::move(declaration->modifiers);
        member.name = declaration->name;
        member.exceptions.reserve(declaration->throwsList.size());
        std::size_t length = out_.size() + declLine.size() + 2 * descriptor.size();
        for (std::string_view item : declaration->throwsList) {
            auto erased = EraseGenerics(item);
            if (!erased)
                return false;
            for (char& c : *erased) {
                if (c == '/')
                    c = '.'; // javap prints some throws entries in internal form
            }
            if (auto bound = ResolveTypeVariable(*erased, &methodVariables, classVariables_)) {
                erased = std::move(bound);
            }
            if (erased->find('.') == std::string::npos && IsNestedInPackage())
                erased = EnclosingBound(std::move(*erased));
            if (!IsPlainName(*erased, true))
                return false;
            length += erased->size() + 2;
            if (length > limit_) {
                overflow_ = true;
                return false;
            }
            member.exceptions.push_back(std::move(*erased));
        }

        auto text = ClassicMemberLine(member, descriptor);
        if (!text)
            return false;
        if (out_.size() + text->size() > limit_) {
            overflow_ = true;
            return false;
        }
        out_ += *text;
        out_ += decl.ending.empty() ? descriptorLine.ending : decl.ending;
        AppendSignatureComment(out_, descriptor);
        out_ += descriptorLine.ending;
        return true;
    }

    // Only such a class can see a variable it does not declare: a class of a package never
    // names a class of the unnamed package, so a bare name in its throws list is a variable.
    bool IsNestedInPackage() const {
        std::size_t dot = className_.rfind('.');
        std::size_t dollar = className_.rfind('$');
        return dot != std::string_view::npos && dollar != std::string_view::npos && dollar > dot;
    }

    std::string EnclosingBound(std::string variable) {
        std::string outer(className_);
        const std::size_t packageEnd = outer.rfind('.');
        for (;;) {
            std::size_t cut = outer.rfind('$');
            if (cut == std::string::npos || cut < packageEnd)
                return "java.lang.Throwable";
            outer.resize(cut);
            const auto& declared = DeclaredBound(outer, variable);
            if (!declared)
                continue;
            if (declared->find('.') != std::string::npos)
                return *declared;
            variable = *declared; // bounded by a variable of a class further out
        }
    }

    // Each enclosing class is asked once for each variable of a class's text.
    const std::optional<std::string>& DeclaredBound(const std::string& outer,
                                                    const std::string& variable) {
        std::string key = outer + ' ' + variable;
        auto known = enclosingBounds_.find(key);
        if (known == enclosingBounds_.end()) {
            std::optional<std::string> bound;
            if (enclosing_)
                bound = enclosing_(outer, variable);
            known = enclosingBounds_.emplace(std::move(key), std::move(bound)).first;
        }
        return known->second;
    }

    std::string_view text_;
    const EnclosingVariableBound& enclosing_;
    std::string_view className_;
    std::map<std::string, std::optional<std::string>> enclosingBounds_;
    std::string out_;
    std::size_t limit_ = 0;
    bool overflow_ = false;
    TypeVariables classVariables_;
};

} // namespace

bool IsModernJavapFormat(std::string_view text) {
    LineReader reader(text);
    while (auto line = reader.Next()) {
        std::string_view t = Trim(line->content);
        if (DescriptorOf(t))
            return true;
        if (!t.empty() && t.back() == '{') {
            auto head = ParseClassHead(t);
            if (head && head->modern)
                return true;
        }
    }
    return false;
}

std::string ConvertModernJavapFormat(std::string_view text,
                                     const EnclosingVariableBound& enclosing) {
    if (!IsModernJavapFormat(text))
        return std::string(text);
    return Converter(text, enclosing).Run();
}

std::optional<std::string> DeclaredVariableBound(std::string_view javapText,
                                                 const std::string& variable) {
    LineReader reader(javapText);
    while (auto line = reader.Next()) {
        auto head = ParseClassHead(Trim(line->content));
        if (!head)
            continue;
        TypeVariables variables;
        if (head->typeParameters.empty() || !variables.Add(head->typeParameters))
            return std::nullopt;
        return ResolveTypeVariable(variable, nullptr, variables);
    }
    return std::nullopt;
}

} // namespace kf::ejb
