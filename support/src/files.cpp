#include "kf/support/files.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kf::support {
namespace {

// The file's name for a message: a NUL (a name from outside text may hold one) would end
// the message where it stands.
std::string NameForMessage(const std::filesystem::path& file) {
    std::string out;
    for (char c : file.string()) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// The system would take such a name as ending at the NUL: another file.
bool HoldsNul(const std::filesystem::path& file) {
    return file.native().find(std::filesystem::path::value_type(0)) !=
           std::filesystem::path::string_type::npos;
}

} // namespace

bool IsExistingFile(std::u16string_view name) {
    if (name.empty())
        return false;
    try {
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::path(name), error);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    if (HoldsNul(file))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One buffer of the file's size: a large file is not grown through doublings.
    std::string bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec)
        bytes.reserve(static_cast<std::size_t>(size));
    // A read error (a directory opens, but cannot be read, on Linux) may throw instead.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string WhyUnreadable(const std::filesystem::path& file) {
    if (HoldsNul(file))
        return "its name holds a NUL";
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return "does not exist";
    if (status.type() == std::filesystem::file_type::directory)
        return "is a directory";
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in && errno != 0)
        return std::generic_category().message(errno);
    return "cannot be read";
}

std::string ReadFile(const std::filesystem::path& file) {
    auto bytes = ReadWholeFile(file);
    if (!bytes)
        throw std::runtime_error(NameForMessage(file) + ": cannot be read");
    return std::move(*bytes);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    if (HoldsNul(file))
        throw std::runtime_error(NameForMessage(file) + ": cannot be written");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error(NameForMessage(file) + ": cannot be written");
}

} // namespace kf::support
