// The file operations of a run as single Win32 calls: under Wine every question to the file
// system is a round trip to its server, and the standard library asks several per operation.

#include <windows.h>

#include <algorithm>

#include "kf/wsdl/output.h"

namespace kf::wsdl {

bool FileOperations::Write(const std::filesystem::path& file, const std::string& bytes) {
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        ok = ::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) != 0 && written != 0;
        done += written;
    }
    return ::CloseHandle(h) != 0 && ok;
}

bool FileOperations::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Never over an existing file: whatever was there has been moved aside first.
    return ::MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

void FileOperations::Remove(const std::filesystem::path& file) {
    ::DeleteFileW(file.c_str());
}

std::vector<std::filesystem::path> FileOperations::List(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    WIN32_FIND_DATAW found;
    const HANDLE h = ::FindFirstFileW((folder / L"*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(found.cFileName);
    while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return names;
}

} // namespace kf::wsdl
