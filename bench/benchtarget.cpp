/*
 * Writes a target for a benchmark to read: one library file per library index, each holding
 * shape.entriesPerLibrary script entries, and then the target file, which names every library in
 * its liblist and uses lib0.kfl as its application library. Lines end in CRLF and are written in
 * binary mode, so nothing translates them.
 */
#include "benchtarget.h"

#include <fstream>

namespace kf::bench {

std::vector<std::filesystem::path> WriteTarget(const std::filesystem::path& folder,
                                               const std::string& name, const TargetShape& shape) {
    std::vector<std::filesystem::path> libraries;
    std::string list;
    for (int l = 0; l < shape.libraries; ++l) {
        const std::string file = "lib" + std::to_string(l) + ".kfl";
        // A separator goes before every name but the first: with 3 libraries the list is
        // lib0.kfl;lib1.kfl;lib2.kfl.
        list += (l ? ";" : "") + file;
        libraries.push_back(folder / file);
        std::ofstream out(folder / file, std::ios::binary);
        out << "kf-library 1\r\n";
        for (int e = 0; e < shape.entriesPerLibrary; ++e) {
            const std::string code = "n_" + std::to_string(l) + "_" + std::to_string(e);
            // The entry's source is written as escaped \r\n text inside one quoted string, so each
            // entry stays on one line of the library file.
            out << "entry \"" << code << ".sru\" \"u userObject\" \"forward\\r\\nglobal type "
                << code << " from nonvisualobject\\r\\nend type\\r\\nend forward\\r\\n\\r\\nglobal "
                << "type " << code << " from nonvisualobject\\r\\nstring is_name\\r\\nlong "
                << "il_count = 0\\r\\nend type\\r\\n\\r\\nforward prototypes\\r\\npublic "
                << "function integer of_run ()\\r\\nend prototypes\\r\\n\"\r\n";
        }
    }
    std::ofstream(folder / (name + ".kft"), std::ios::binary)
        << "Save Format v3.0(19990112)\r\nappname \"" << name << "\";\r\napplib \"lib0.kfl\";\r\n"
        << "liblist \"" << list << "\";\r\ntype \"kf\";\r\n";
    return libraries;
}

} // namespace kf::bench
