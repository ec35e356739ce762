#pragma once
// What the generator asks of the host it runs on; each platform edge (windows/, posix/)
// defines these once.

#include <optional>
#include <string>

namespace kf::ejb {

// A variable of the process environment, or nullopt when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Ends the file name of a program on this host: ".exe" on Windows, empty elsewhere.
const char* ExecutableSuffix();

// The line end of what javap prints on this host.
const char* JavapLineEnd();

} // namespace kf::ejb
