// The target a reverse benchmark reads: a target file listing libraries of the same number of
// entries each, each entry a script object with a source of some members, in the formats the
// IDE's stand-in reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kf::bench {

struct TargetShape {
    int libraries = 20;
    int entriesPerLibrary = 100;
};

// Writes "<folder>/<name>.kft" and its libraries "<folder>/lib<n>.kfl"; entry `e` of library
// `l` is "n_<l>_<e>.sru" (a user object with two attributes and a function). Returns the
// libraries' paths in list order.
std::vector<std::filesystem::path> WriteTarget(const std::filesystem::path& folder,
                                               const std::string& name, const TargetShape& shape);

} // namespace kf::bench
