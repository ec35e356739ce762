// Path conventions of a POSIX host.
#include "kf/jvmhost/vmsetup.h"

namespace kf::jvmhost {

char PathListSeparator() {
    return ':';
}

char DirectorySeparator() {
    return '/';
}

// Order: the server VM, then the client VM, then the server VM of a JRE nested under jre/lib/amd64
// inside an older JDK.
std::span<const char* const> JvmLibraryPaths() {
    static constexpr const char* kPaths[] = {"lib/server/libjvm.so", "lib/client/libjvm.so",
                                             "jre/lib/amd64/server/libjvm.so"};
    return kPaths;
}

} // namespace kf::jvmhost
