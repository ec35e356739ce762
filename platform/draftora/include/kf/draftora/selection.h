// The selection description a client hands to the model's KestrelforgeGenerate: which
// classes of which packages to write, and the target they go to. Read with a DOM parser
// that refuses a document type (no DTD, no entities of any kind).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kf::draftora {

struct Selection {
    struct Package {
        std::u16string name;                 // the package's Name
        std::vector<std::u16string> classes; // class codes; empty: all of the package's classes
    };
    std::u16string target; // the target file; libraries without a path of their own go beside it
    bool all = false;      // <KFTarget path='…'/>: every package, every class
    std::vector<Package> packages;
};

// The description read, or nothing when it is malformed: not well-formed XML, a document
// type, another root than KFTarget, a KFTarget without path, an element or text where none
// belongs, a DRPackage or DRObject without name. `why` tells which.
std::optional<Selection> ReadSelection(std::u16string_view text, std::string& why);

} // namespace kf::draftora
