#pragma once
// What the generator asks of the host it runs on; each platform edge (windows/, posix/)
// defines these once.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kf::ejb {

// A variable of the process environment, or nullopt when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Ends the file name of a program on this host: ".exe" on Windows, empty elsewhere.
const char* ExecutableSuffix();

// The line end of what javap prints on this host.
const char* JavapLineEnd();

// A path from the generator's own text (arguments, registry values, environment): on
// Windows that text is in the ANSI code page and becomes the UTF-16 path the wide file
// functions take; elsewhere its bytes are the path. Never throws.
std::filesystem::path PathFromHostText(std::string_view text);

// The reverse: a path as the generator's own text (the ANSI code page on Windows, where a
// character it lacks becomes '?'; the path's bytes elsewhere). Never throws.
std::string HostTextOf(const std::filesystem::path& path);

} // namespace kf::ejb
