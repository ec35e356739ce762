// Path conventions of a Windows host.
#include "kf/jvmhost/vmsetup.h"

namespace kf::jvmhost {

char PathListSeparator() {
    return ';';
}

char DirectorySeparator() {
    return '\\';
}

// Server before client within each layout. The jre\\bin paths cover a JDK that keeps its runtime
// in a nested jre folder.
std::span<const char* const> JvmLibraryPaths() {
    static constexpr const char* kPaths[] = {"bin\\server\\jvm.dll", "bin\\client\\jvm.dll",
                                             "jre\\bin\\server\\jvm.dll",
                                             "jre\\bin\\client\\jvm.dll"};
    return kPaths;
}

} // namespace kf::jvmhost
