#pragma once
// The locale a JDK child runs in on POSIX.

#include <string>
#include <vector>

namespace kf::ejb {

// The environment (NAME=value texts) a JVM child gets: the given one, but with a character
// type in UTF-8 where that one's is not (POSIX "C", Latin-1, ...). The JVM reads its
// arguments and file names and writes its output in that encoding; a name outside it would
// reach javap as "?" and come back as a class that does not exist. The language of javap's
// messages stays as it was.
std::vector<std::string> Utf8ChildEnvironment(const std::vector<std::string>& environment);

} // namespace kf::ejb
