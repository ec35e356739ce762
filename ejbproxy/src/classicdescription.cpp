// Printing of class heads and members in the classic description text.

#include "kf/ejb/classicdescription.h"

#include <algorithm>
#include <cstddef>

#include "kf/ejb/javatypes.h"

namespace kf::ejb {

// Heads of the classic text join the extends and implements lists with a bare comma and end in "{"
// without a space. "@interface" is printed as "interface", and every kind other than the two
// interface kinds is printed as "class".
std::string ClassicHeadLine(const ClassicClassHead& head) {
    std::string out;
    // A package-private superclass (java.lang.AbstractStringBuilder, say) is printed
    // without "public", yet its public members belong to the public classes built on it:
    // the head must start with "public" for its members to be read at all.
    if (std::find(head.modifiers.begin(), head.modifiers.end(), "public") == head.modifiers.end())
        out += "public ";
    for (std::string_view m : head.modifiers) {
        out += m;
        out += ' ';
    }
    out += head.kind == "interface" || head.kind == "@interface" ? "interface" : "class";
    out += ' ';
    out += head.name;
    auto appendList = [&](std::string_view keyword, const std::vector<std::string>& items) {
        if (items.empty())
            return;
        out += keyword;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k)
                out += ',';
            out += items[k];
        }
    };
    appendList(" extends ", head.extendsList);
    appendList(" implements ", head.implementsList);
    out += '{';
    return out;
}

// Returns nullopt when the descriptor does not parse, or when a constructor's descriptor does not
// return void. Otherwise the line is indented by four spaces and ends in ";".
std::optional<std::string> ClassicMemberLine(const ClassicMember& member,
                                             std::string_view descriptor) {
    std::string text = "    ";
    for (std::string_view m : member.modifiers) {
        text += m;
        text += ' ';
    }
    if (member.kind == MemberKind::Field) {
        auto type = ParseFieldDescriptor(descriptor);
        if (!type)
            return std::nullopt;
        AppendElementName(text, *type);
        text += ' ';
        text += member.name;
        // A field's array dimensions follow its name rather than its type.
        AppendBrackets(text, type->dimensions);
    } else {
        auto method = ParseMethodDescriptor(descriptor);
        if (!method)
            return std::nullopt;
        if (member.kind == MemberKind::Constructor) {
            if (method->result.primitive != "void")
                return std::nullopt;
        } else {
            AppendElementName(text, method->result);
            text += ' ';
        }
        text += member.name;
        text += '(';
        text += method->parameters;
        text += ')';
        // A method's result dimensions come after the parameter list and before any throws clause.
        AppendBrackets(text, method->result.dimensions);
        for (std::size_t k = 0; k < member.exceptions.size(); ++k) {
            // The first exception opens " throws " and later ones are joined with ", ".
            text += k ? ", " : " throws ";
            text += member.exceptions[k];
        }
    }
    text += ';';
    return text;
}

void AppendSignatureComment(std::string& out, std::string_view descriptor) {
    out += "\t/*   ";
    out += descriptor;
    out += "   */";
}

} // namespace kf::ejb
