// Wildcard entries of a class path, expanded as the JDK's launchers expand them.

#include "kf/ejb/classpathwildcards.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "kf/ejb/hostenvironment.h"

namespace kf::ejb {
namespace {

bool IsWildcard(std::string_view entry, PathConventions paths) {
    if (entry.empty() || entry.back() != '*')
        return false;
    if (entry.size() > 1) {
        const char before = entry[entry.size() - 2];
        if (before != '/' && before != paths.directorySeparator)
            return false;
    }
    // A file really named "*" is taken as itself.
    std::error_code ec;
    return !std::filesystem::exists(PathFromHostText(entry), ec);
}

// Exactly ".jar" or ".JAR", as the launchers match it on every host.
bool IsArchiveName(std::string_view name, char listSeparator) {
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    const std::string_view ending = name.substr(name.size() - 3);
    return (ending == "jar" || ending == "JAR") &&
           name.find(listSeparator) == std::string_view::npos;
}

// The entries a wildcard stands for; empty when the folder holds none or cannot be listed.
std::vector<std::string> Archives(std::string_view entry, PathConventions paths) {
    const std::string_view folder = entry.substr(0, entry.size() - 1);
    std::vector<std::string> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(
        folder.empty() ? std::filesystem::path(".") : PathFromHostText(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = HostTextOf(it->path().filename());
        if (IsArchiveName(name, paths.listSeparator))
            found.push_back(std::string(folder) + name);
    }
    return found; // a listing that breaks off keeps what it gave, as the launchers' does
}

} // namespace

std::string ExpandClassPathWildcards(const std::string& classPath, PathConventions paths) {
    if (classPath.find('*') == std::string::npos)
        return classPath;
    std::string expanded;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = classPath.find(paths.listSeparator, start);
        const std::string_view entry(classPath.data() + start,
                                     (end == std::string::npos ? classPath.size() : end) - start);
        std::vector<std::string> archives;
        if (IsWildcard(entry, paths))
            archives = Archives(entry, paths);
        if (archives.empty()) {
            expanded += entry;
        } else {
            for (std::size_t k = 0; k < archives.size(); ++k)
                expanded += (k == 0 ? "" : std::string(1, paths.listSeparator)) + archives[k];
        }
        if (end == std::string::npos)
            return expanded;
        expanded += paths.listSeparator;
        start = end + 1;
    }
}

} // namespace kf::ejb
