/*
 * Builds the text of a benchmark model from a ModelShape and writes it to a file. ModelText walks
 * the packages in order, asks shape.package and shape.cls for each package and class, and numbers
 * them with one running id. Diagram symbol lines refer to packages and classes by that id, so the
 * order in which lines are emitted is what keeps the refs correct.
 */
#include "benchmodel.h"

#include <fstream>

#include "kf/support/quoting.h"

namespace kf::bench {

namespace {

using kf::support::Quote;

// A diagram line; a diagram without a name has no Name.
void AppendDiagram(std::string& out, const std::string& indent, const std::string& name) {
    out += indent + "diagram";
    if (!name.empty())
        out += " Name=" + Quote(name);
    out += "\n";
}

void AppendLines(std::string& out, const std::string& indent,
                 const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        out += indent + line + "\n";
}

} // namespace

ModelPackage NumberedPackage(int index) {
    const std::string n = std::to_string(index);
    // For index 7 this gives name "P7", code "p7", no member lines and a diagram named "D7".
    return {"P" + n, "p" + n, {}, "D" + n};
}

std::string ModelText(const ModelShape& shape) {
    std::string out =
        "draftora-model 1\nmodel Name=" + Quote(shape.name) + " Code=" + Quote(shape.code) + "\n";
    if (shape.language)
        out += "  language Name=\"Kestrelforge\"\n";
    if (shape.diagram) {
        AppendDiagram(out, "  ", *shape.diagram);
        // Package p's id is 1 + p*(classesPerPackage+1), because each package takes one id and its
        // classes the next ones: with 10 classes, packages 0, 1 and 2 get ids 1, 12 and 23.
        if (shape.diagramShowsPackages)
            for (int p = 0; p < shape.packages; ++p)
                out += "    symbol ref=" + std::to_string(1 + p * (shape.classesPerPackage + 1)) +
                       "\n";
    }
    int id = 0;
    for (int p = 0; p < shape.packages; ++p) {
        const ModelPackage package = shape.package(p);
        out += "  package id=" + std::to_string(++id) + " Name=" + Quote(package.name) +
               " Code=" + Quote(package.code) + "\n";
        AppendLines(out, "    ", package.members);
        if (package.diagram) {
            AppendDiagram(out, "    ", *package.diagram);
            // These refs are written before the classes take their ids, so for a package with id
            // 12 they name 13 to 22, which are its own classes.
            for (int c = 0; c < shape.classesPerPackage; ++c)
                out += "      symbol ref=" + std::to_string(id + 1 + c) + "\n";
        }
        for (int c = 0; c < shape.classesPerPackage; ++c) {
            const ModelClass cls = shape.cls(p, c);
            out += "    class id=" + std::to_string(++id) + " Name=" + Quote(cls.name) +
                   " Code=" + Quote(cls.code) + " Stereotype=" + Quote(cls.stereotype) +
                   " Generated=true" + cls.more + "\n";
            AppendLines(out, "      ", cls.members);
        }
    }
    return out;
}

void WriteModel(const std::filesystem::path& file, const ModelShape& shape) {
    // Binary mode writes the "\n" line ends unchanged on every platform.
    std::ofstream(file, std::ios::binary) << ModelText(shape);
}

} // namespace kf::bench
