// Away from Windows the registry is a .reg file named by KF_REGISTRY_FILE.

#include <cstdlib>

#include "kf/registry/regfile.h"
#include "kf/support/files.h"

namespace kf::registry {

std::unique_ptr<RegistryReader> OpenSystemRegistry() {
    std::string bytes;
    if (const char* path = std::getenv("KF_REGISTRY_FILE"); path != nullptr && *path != '\0') {
        bytes = kf::support::ReadWholeFile(path).value_or("");
    }
    return std::make_unique<RegFileRegistry>(RegFileRegistry::Parse(bytes));
}

} // namespace kf::registry
