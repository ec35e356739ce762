// The file operations of a run through the standard library.

#include <fstream>
#include <system_error>

#include "kf/wsdl/output.h"

namespace kf::wsdl {

FileOperations::~FileOperations() = default;

bool FileOperations::Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool FileOperations::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

void FileOperations::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

std::vector<std::filesystem::path> FileOperations::List(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename());
    return names;
}

} // namespace kf::wsdl
