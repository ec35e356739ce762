// What the model writes when a client asks it to generate: one library entry per selected
// class, named by the class's code and kind, holding the class's definition.
#pragma once

#include <string>
#include <string_view>

#include "kf/draftora/node.h"

namespace kf::draftora {

// A script object kind: the class stereotype, the source extension its entry names end in
// and the letter its entries' type text starts with.
struct ScriptKind {
    std::u16string_view name;
    std::u16string_view extension;
    char16_t letter;
};

// The kind of a stereotype (exact, case-sensitive), or null for one outside the table.
const ScriptKind* ScriptKindOf(std::u16string_view stereotype);

// The text of template `name` for `object`: its extended attribute of that name when set;
// for "definition" of a class without one, the source built from the class (below).
std::u16string EvaluateTemplate(std::u16string_view name, const Node& object);

// A class's source built from its kind, code, attributes and operations; lines end in CR LF.
std::u16string DefaultDefinition(const Node& cls);

struct GenerateOutcome {
    bool ok = false;
    int written = 0; // entries in libraries saved
    std::string why; // empty when ok
};

// Writes the classes the selection description names into their packages' libraries.
// Nothing is written when the description is malformed or names a package or class the
// model lacks; a library that does not save fails the call, the others are still written.
GenerateOutcome Generate(const Node& model, std::u16string_view description);

} // namespace kf::draftora
