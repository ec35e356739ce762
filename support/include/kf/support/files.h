// Whole files read and written in one piece, as bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kf::support {

// Whether a regular file of that UTF-16 name exists; an empty name, or one the file system
// cannot express, does not.
bool IsExistingFile(std::u16string_view name);

// The file's bytes; nothing when it cannot be opened or read (a directory, for one).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Why the file cannot be read, for a message: "is a directory", "does not exist", or the
// system's reason for refusing to open it.
std::string WhyUnreadable(const std::filesystem::path& file);

// The file's bytes; throws std::runtime_error("<file>: cannot be read").
std::string ReadFile(const std::filesystem::path& file);

// Replaces the file's content; throws std::runtime_error("<file>: cannot be written").
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace kf::support
