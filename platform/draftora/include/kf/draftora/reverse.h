// What the model reads when a client asks it to reverse engineer: one class per selected
// library entry, in the package of the entry's library, with its members from the entry's
// source.
#pragma once

#include <string>
#include <string_view>

#include "kf/draftora/node.h"

namespace kf::draftora {

struct ReverseOutcome {
    bool ok = false;
    int read = 0;    // classes created or replaced
    std::string why; // empty when ok
};

// The code an entry name stands for: the name less a trailing kind extension (ignoring case)
// when something is left; any other name stands for itself.
std::u16string_view EntryCode(std::u16string_view entryName);

// Reads the entries the description names into the model: per library the first package
// whose LibraryPath equals its path ignoring case, else a new package with a diagram; per
// entry a class (an existing one of that code is replaced) with a symbol on the package's
// diagram. Nothing changes when the description is malformed, a library does not read or an
// entry it names is missing.
ReverseOutcome Reverse(Node& model, std::u16string_view description);

} // namespace kf::draftora
