// The install folders come from the build's configuration (kf/support/installdirs.h).

#include "kf/support/javaparts.h"

#include "kf/support/installdirs.h"

namespace kf::support {

std::vector<std::string> JavaPartFolders(const std::string& moduleFolder) {
    std::string own = moduleFolder.empty() ? std::string("./") : moduleFolder;
    if (own.back() != '/' && own.back() != '\\')
        own += '/';
    std::vector<std::string> folders{own};
    // Programs and libraries are installed at different depths below the prefix.
    for (const char* relative : {kJavaFolderFromPrograms, kJavaFolderFromLibraries}) {
        std::string folder = own + relative + "/";
        bool known = false;
        for (const auto& f : folders)
            known = known || f == folder;
        if (!known)
            folders.push_back(std::move(folder));
    }
    return folders;
}

} // namespace kf::support
