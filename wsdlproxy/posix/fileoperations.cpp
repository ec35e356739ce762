// The file operations of a run through the standard library and POSIX (a file created only
// where its name is free).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "kf/wsdl/output.h"

namespace kf::wsdl {

FileOperations::~FileOperations() = default;

bool FileOperations::Write(const std::filesystem::path& file, const std::string& bytes) {
    // Closing before the test lets an error from the final flush show in the result; a file that
    // failed to open also leaves the stream failed.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool FileOperations::WriteNew(const std::filesystem::path& file, const std::string& bytes) {
    // O_EXCL makes creation fail when the name exists, leaving that file untouched. O_CLOEXEC
    // keeps the descriptor from child processes, and the umask narrows 0666.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    // A write may store only part of the bytes, so the loop resumes where it stopped. EINTR is
    // retried; any other error, or a return of zero, fails.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else
            ok = n < 0 && errno == EINTR;
    }
    // close runs even after a failure, and its own error also fails the call. A failed file is
    // unlinked so no partial file keeps the name.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(file.c_str());
    return ok;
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
    // An error opening or advancing the listing ends it quietly with the names gathered so far;
    // each entry keeps only its file name.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename());
    return names;
}

} // namespace kf::wsdl
