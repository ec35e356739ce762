// Rewrites what newer javap versions print for "-s -public" into the classic grammar
// the class description parser reads, class by class. Types come from the descriptor
// lines, which hold the erased JVM types; the declaration lines only give modifiers,
// names and throws lists. Lines that cannot be understood are passed through unchanged.

#include "kf/ejb/javapformat.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blanks.h"
#include "kf/ejb/classicdescription.h"
#include "kf/ejb/descriptionwriter.h"
#include "kf/ejb/javatypes.h"
#include "modernjavap.h"

namespace kf::ejb {
namespace {

class Converter {
public:
    Converter(std::string_view text, const EnclosingVariableBound& enclosing)
        : text_(text), writer_(out_, text.size() * 16 + 65536, enclosing) {
        // Descriptors spell types longer than javap's short forms ("Z" is "boolean"),
        // but never by more than the writer's limit; beyond it the input is not javap output.
        limit_ = text.size() * 16 + 65536;
        out_.reserve(text.size() + text.size() / 4);
    }

    std::string Run() {
        LineReader reader(text_);
        bool inBody = false;
        while (auto line = reader.Next()) {
            std::string_view t = Trim(line->content);
            if (auto head = ParseClassHead(t)) {
                writer_.BeginClass(head->classic, line->ending);
                if (!head->typeParameters.empty())
                    writer_.ClassVariables().Add(head->typeParameters);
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
                        if (writer_.Overflow())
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
        DescribedMember member;
        member.kind = declaration->kind;
        member.modifiers = std::move(declaration->modifiers);
        member.name = declaration->name;
        member.throwsList = std::move(declaration->throwsList);
        member.printedLength = declLine.size();
        return writer_.Member(member, methodVariables, descriptor,
                              decl.ending.empty() ? descriptorLine.ending : decl.ending,
                              descriptorLine.ending);
    }

    std::string_view text_;
    std::string out_;
    DescriptionWriter writer_;
    std::size_t limit_ = 0;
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
