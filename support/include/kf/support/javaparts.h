#pragma once
// Where a module of the suite finds its Java parts (javapservice.jar, uddi-java.jar).

#include <string>
#include <vector>

namespace kf::support {

// The folders to look in, in order, each ending in a separator: the module's own folder (the build
// tree, and a Windows installation where everything lies side by side), then the shared Java
// folder of an installed tree, reached relative to the module so that a tree moved or
// unpacked elsewhere still finds it. moduleFolder may end in a separator or not.
std::vector<std::string> JavaPartFolders(const std::string& moduleFolder);

} // namespace kf::support
