// The selection descriptions a client hands to the model: for KestrelforgeGenerate which
// classes of which packages to write and the target they go to, for KestrelforgeReverse
// which entries of which libraries to read. Read with a DOM parser that refuses a document
// type (no DTD, no entities of any kind).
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
    struct Object {
        std::u16string name; // the entry name
        std::u16string type; // the kind's name; empty: the kind of the entry's letter
    };
    struct Library {
        std::u16string path;
        std::vector<Object> objects; // empty: every entry of the library
    };
    std::u16string target; // the target file; libraries without a path of their own go beside it
    bool all = false;      // <KFTarget path='…'/>: every package, every class
    std::vector<Package> packages;
    std::vector<Library> libraries; // KFLibrary elements; a description has these or packages
};

// The description read, or nothing when it is malformed: not well-formed XML, a document
// type, another root than KFTarget, a KFTarget without path, an element or text where none
// belongs, DRPackage and KFLibrary elements mixed, a DRPackage or DRObject without name, a
// KFLibrary without path, a KFObject without name. `why` tells which.
std::optional<Selection> ReadSelection(std::u16string_view text, std::string& why);

} // namespace kf::draftora
