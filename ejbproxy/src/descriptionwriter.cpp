// The classic description text, written from what javap shows of a class.

#include "kf/ejb/descriptionwriter.h"

#include <utility>

namespace kf::ejb {

DescriptionWriter::DescriptionWriter(std::string& out, std::size_t limit,
                                     const EnclosingVariableBound& enclosing)
    : out_(out), limit_(limit), enclosing_(enclosing) {}

void DescriptionWriter::BeginClass(const ClassicClassHead& head, std::string_view ending) {
    classVariables_.Clear();
    className_ = head.name;
    enclosingBounds_.clear();
    out_ += ClassicHeadLine(head);
    out_ += ending;
}

bool DescriptionWriter::Member(const DescribedMember& described, TypeVariables& methodVariables,
                               std::string_view descriptor, std::string_view declarationEnding,
                               std::string_view descriptorEnding) {
    ClassicMember member;
    member.kind = described.kind;
    member.modifiers = described.modifiers;
    member.name = described.name;
    member.exceptions.reserve(described.throwsList.size());
    const bool exact =
        described.erasedThrows && described.erasedThrows->size() == described.throwsList.size();
    std::size_t length = out_.size() + described.printedLength + 2 * descriptor.size();
    for (std::size_t k = 0; k < described.throwsList.size(); ++k) {
        auto erased = EraseGenerics(described.throwsList[k]);
        if (!erased)
            return false;
        for (char& c : *erased) {
            if (c == '/')
                c = '.'; // javap prints some throws entries in internal form
        }
        if (auto bound = ResolveTypeVariable(*erased, &methodVariables, classVariables_))
            erased = std::move(bound);
        if (erased->find('.') == std::string::npos) {
            // A bare name no scope of this class declares: a variable of an enclosing class
            // (or a class of the unnamed package). The class file records its erasure;
            // javap's text leaves only the enclosing classes' heads to ask.
            if (exact) {
                std::string recorded = (*described.erasedThrows)[k];
                for (char& c : recorded) {
                    if (c == '/')
                        c = '.';
                }
                erased = std::move(recorded);
            } else if (IsNestedInPackage()) {
                erased = EnclosingBound(std::move(*erased));
            }
        }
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
    out_ += declarationEnding;
    AppendSignatureComment(out_, descriptor);
    out_ += descriptorEnding;
    return true;
}

// Only such a class can see a variable it does not declare: a class of a package never
// names a class of the unnamed package, so a bare name in its throws list is a variable.
bool DescriptionWriter::IsNestedInPackage() const {
    std::size_t dot = className_.rfind('.');
    std::size_t dollar = className_.rfind('$');
    return dot != std::string::npos && dollar != std::string::npos && dollar > dot;
}

std::string DescriptionWriter::EnclosingBound(std::string variable) {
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
const std::optional<std::string>& DescriptionWriter::DeclaredBound(const std::string& outer,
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

} // namespace kf::ejb
