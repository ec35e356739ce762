#pragma once
// Class path entries that name every archive of a folder ("lib/*"), read as the JDK's
// launchers read them before javap sees the class path: the runners that take the class
// path themselves (the one JVM, the class-file reader) expand it the same way first.

#include <string>

#include "kf/ejb/settings.h"

namespace kf::ejb {

// The class path with each wildcard entry replaced by the archives it stands for: an entry
// that is "*" or ends in a directory separator and "*", and names no existing file, stands
// for the files of that folder whose names end in ".jar" or ".JAR" (subfolders are not
// searched), in the order the folder lists them. A folder that cannot be listed or holds no
// such file leaves its entry as it is. Empty entries stay.
std::string ExpandClassPathWildcards(const std::string& classPath,
                                     PathConventions paths = HostPaths());

} // namespace kf::ejb
