// File names as UTF-8 texts, and import locations resolved against their importer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kf::wsdl {

// A path from UTF-8, whatever the platform's own encoding of file names is.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The lexically normal form of a path, with "/" between its parts.
std::string NormalisePath(const std::string& utf8);

enum class LocationKind { Local, Remote, Invalid };

// A relative path or a file: URI, resolved against the importing file's folder; a location
// with another scheme is Remote.
LocationKind ResolveLocation(const std::string& importerPath, std::u16string_view location,
                             std::string& path);

} // namespace kf::wsdl
