// A class file described as javap shows it: the source file line, the head from the
// Signature attribute (or the class's own names), then the public fields and the public
// methods in the order of the file, bridges and synthetic methods included.

#include "kf/ejb/classfiledescription.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kf/ejb/descriptionwriter.h"
#include "kf/ejb/genericsignature.h"
#include "kf/ejb/javatypes.h"

namespace kf::ejb {
namespace {

// javap prints what the platform's encoding can show; beyond ASCII that is its business.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != 0; });
}

std::string Dotted(std::string_view internal) {
    std::string out(internal);
    std::replace(out.begin(), out.end(), '/', '.');
    return out;
}

// Class modifiers in javap's order; an interface is not shown abstract.
std::vector<std::string_view> ClassModifiers(std::uint16_t access) {
    std::vector<std::string_view> m;
    if (access & kAccPublic)
        m.push_back("public");
    if (access & kAccFinal)
        m.push_back("final");
    if ((access & kAccAbstract) && !(access & kAccInterface))
        m.push_back("abstract");
    return m;
}

std::vector<std::string_view> FieldModifiers(std::uint16_t access) {
    std::vector<std::string_view> m{"public"};
    if (access & kAccStatic)
        m.push_back("static");
    if (access & kAccFinal)
        m.push_back("final");
    if (access & kAccVolatile)
        m.push_back("volatile");
    if (access & kAccTransient)
        m.push_back("transient");
    return m;
}

// strictfp and default have no classic keyword and are left out, as the rewriting does.
std::vector<std::string_view> MethodModifiers(std::uint16_t access) {
    std::vector<std::string_view> m{"public"};
    if (access & kAccStatic)
        m.push_back("static");
    if (access & kAccFinal)
        m.push_back("final");
    if (access & kAccSynchronized)
        m.push_back("synchronized");
    if (access & kAccNative)
        m.push_back("native");
    if (access & kAccAbstract)
        m.push_back("abstract");
    return m;
}

// The variables as the rewriting reads them from javap's text: each name a plain word,
// each bound a plain name; anything else would make that reading stop.
bool Declare(TypeVariables& scope, const std::vector<SignatureVariable>& variables) {
    for (const SignatureVariable& v : variables) {
        if (!IsPlainName(v.name, false) || !IsPlainName(v.firstBound, true) || !IsAscii(v.name) ||
            !IsAscii(v.firstBound))
            return false;
        scope.Declare(v.name, v.firstBound);
    }
    return true;
}

bool PlainClassName(std::string_view name) {
    return IsPlainName(name, true) && IsAscii(name);
}

// The head as javap prints it where it needs no rewriting: supertypes from the Signature
// attribute are listed with ", ", those of the class's own table with ",".
std::string JavapHeadLine(const ClassicClassHead& head, bool isInterface, bool fromSignature) {
    std::string line;
    for (std::string_view m : head.modifiers) {
        line += m;
        line += ' ';
    }
    line += head.kind;
    line += ' ';
    line += head.name;
    const std::string_view separator = fromSignature ? ", " : ",";
    auto list = [&](std::string_view keyword, const std::vector<std::string>& items) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            line += k ? separator : keyword;
            line += items[k];
        }
    };
    if (isInterface) {
        list(" extends ", head.extendsList);
    } else {
        list(" extends ", head.extendsList);
        list(" implements ", head.implementsList);
    }
    line += " {";
    return line;
}

} // namespace

std::optional<std::string> DescribeClassFile(const ClassFile& file, std::string_view lineEnd) {
    if ((file.access & kAccModule) || file.repeatedAttribute)
        return std::nullopt;
    const bool isInterface = (file.access & kAccInterface) != 0;
    const std::string name = Dotted(file.thisClass);
    if (!PlainClassName(name))
        return std::nullopt;

    ClassicClassHead head;
    head.modifiers = ClassModifiers(file.access);
    head.kind = isInterface ? "interface" : "class";
    head.name = name;
    std::optional<ClassSignature> generic;
    if (file.signature) {
        generic = ParseClassSignature(*file.signature);
        if (!generic)
            return std::nullopt;
        if (isInterface) {
            head.extendsList = generic->interfaces;
        } else {
            if (generic->superclass)
                head.extendsList.push_back(*generic->superclass);
            head.implementsList = generic->interfaces;
        }
    } else {
        if (!isInterface && file.superClass) {
            std::string super = Dotted(*file.superClass);
            if (super != "java.lang.Object")
                head.extendsList.push_back(std::move(super));
        }
        for (std::string_view i : file.interfaces)
            (isInterface ? head.extendsList : head.implementsList).push_back(Dotted(i));
    }
    for (const auto* list : {&head.extendsList, &head.implementsList}) {
        if (!std::all_of(list->begin(), list->end(), PlainClassName))
            return std::nullopt;
    }

    std::string out;
    if (file.sourceFile) {
        if (!IsAscii(*file.sourceFile) ||
            file.sourceFile->find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        out += "Compiled from \"";
        out += *file.sourceFile;
        out += '"';
        out += lineEnd;
    }
    // Without a public member, and with a head the classic grammar reads as it is, javap's
    // text is not rewritten at all: it is given the way javap prints it.
    const auto isPublic = [](const ClassFileMember& m) { return (m.access & kAccPublic) != 0; };
    const bool modernHead = !(file.access & kAccPublic) ||
                            (generic && (!generic->variables.empty() || generic->typeArguments));
    if (!modernHead && std::none_of(file.fields.begin(), file.fields.end(), isPublic) &&
        std::none_of(file.methods.begin(), file.methods.end(), isPublic)) {
        out += JavapHeadLine(head, isInterface, generic.has_value());
        out += lineEnd;
        out += '}';
        out += lineEnd;
        return out;
    }

    const EnclosingVariableBound noEnclosing;
    DescriptionWriter writer(out, std::string::npos, noEnclosing);
    writer.BeginClass(head, lineEnd);
    if (generic && !Declare(writer.ClassVariables(), generic->variables))
        return std::nullopt;

    TypeVariables none;
    for (const ClassFileMember& f : file.fields) {
        if (!(f.access & kAccPublic))
            continue;
        if (f.repeatedAttribute || !IsPlainName(f.name, false) || !IsAscii(f.name) ||
            !IsAscii(f.descriptor))
            return std::nullopt;
        DescribedMember member;
        member.kind = MemberKind::Field;
        member.modifiers = FieldModifiers(f.access);
        member.name = f.name;
        if (!writer.Member(member, none, f.descriptor, lineEnd, lineEnd))
            return std::nullopt;
    }
    for (const ClassFileMember& m : file.methods) {
        if (!(m.access & kAccPublic))
            continue;
        const bool constructor = m.name == "<init>";
        if (m.repeatedAttribute || (!constructor && !IsPlainName(m.name, false)) ||
            !IsAscii(m.name) || !IsAscii(m.descriptor))
            return std::nullopt;
        // javap prints " throws " for any Exceptions attribute, an empty one too, which
        // the rewriting does not read.
        if (m.exceptions && m.exceptions->empty())
            return std::nullopt;
        DescribedMember member;
        member.kind = constructor ? MemberKind::Constructor : MemberKind::Method;
        member.modifiers = MethodModifiers(m.access);
        member.name = constructor ? std::string_view(name) : m.name;

        TypeVariables methodVariables;
        std::optional<MethodSignature> signature;
        if (m.signature) {
            signature = ParseMethodSignature(*m.signature);
            if (!signature || !Declare(methodVariables, signature->variables))
                return std::nullopt;
        }
        std::vector<std::string> erased;
        if (m.exceptions) {
            for (std::string_view e : *m.exceptions) {
                if (!IsAscii(e))
                    return std::nullopt;
                erased.push_back(Dotted(e));
            }
            // javap shows the generic throws list where the signature has one.
            const std::vector<std::string>& shown =
                signature && !signature->throwsList.empty() ? signature->throwsList : erased;
            for (const std::string& item : shown) {
                if (!IsAscii(item))
                    return std::nullopt;
                member.throwsList.push_back(item);
            }
            member.erasedThrows = &erased;
        }
        if (!writer.Member(member, methodVariables, m.descriptor, lineEnd, lineEnd))
            return std::nullopt;
    }
    out += '}';
    out += lineEnd;
    return out;
}

} // namespace kf::ejb
