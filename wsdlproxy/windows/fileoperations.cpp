// The file operations of a run as few Win32 calls as they take: under Wine every question to
// the file system is a round trip to its server. A file written to replace another stays open
// until it is renamed into place through its handle, or removed.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "kf/wsdl/output.h"

namespace kf::wsdl {

// Any handle still in open_ belongs to a written file that was never renamed or removed, and
// closing it leaves that file in place.
FileOperations::~FileOperations() {
    for (const auto& [path, handle] : open_)
        ::CloseHandle(handle);
}

namespace {

// WriteFile takes a DWORD count, so data goes in chunks of at most 1<<30 bytes. A zero-byte write
// counts as failure, so the loop cannot spin forever.
bool WriteAll(HANDLE h, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

// CREATE_ALWAYS creates or truncates the file. DELETE access lets Rename move it later through
// this handle, and sharing 0 keeps others out meanwhile. On success the handle replaces, and
// closes, any earlier one kept for the same path.
bool FileOperations::Write(const std::filesystem::path& file, const std::string& bytes) {
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    if (!WriteAll(h, bytes)) {
        ::CloseHandle(h);
        return false;
    }
    if (auto it = open_.find(file); it != open_.end()) {
        ::CloseHandle(it->second);
        open_.erase(it);
    }
    open_.emplace(file, h);
    return true;
}

// CREATE_NEW fails if the file exists, so nothing is overwritten. The handle is closed at once,
// and the file is deleted if writing or closing failed.
bool FileOperations::WriteNew(const std::filesystem::path& file, const std::string& bytes) {
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool written = WriteAll(h, bytes);
    const bool ok = ::CloseHandle(h) != 0 && written;
    if (!ok)
        ::DeleteFileW(file.c_str());
    return ok;
}

bool FileOperations::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto it = open_.find(from);
    if (it == open_.end()) // never over an existing file: that was moved aside first
        return ::MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
    const HANDLE h = it->second;
    open_.erase(it);
    // The target is made absolute because no RootDirectory is given to resolve it against.
    const std::wstring target = std::filesystem::absolute(to).wstring();
    // FILE_RENAME_INFO ends in a one-element FileName array, so the buffer adds room for the whole
    // name plus a NUL. FileNameLength counts bytes without the NUL.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // With ReplaceIfExists FALSE the rename fails rather than replace an existing target.
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    info->FileName[target.size()] = L'\0';
    const bool renamed = ::SetFileInformationByHandle(h, FileRenameInfo, info,
                                                      static_cast<DWORD>(buffer.size())) != 0;
    // The handle has already left open_ and is closed whether or not the rename worked.
    return ::CloseHandle(h) != 0 && renamed;
}

// The kept handle is closed before deleting, since the file was opened without sharing.
void FileOperations::Remove(const std::filesystem::path& file) {
    if (auto it = open_.find(file); it != open_.end()) {
        ::CloseHandle(it->second);
        open_.erase(it);
    }
    ::DeleteFileW(file.c_str());
}

// Names are returned in the order FindFirstFileW and FindNextFileW give them, "." and ".."
// included. A folder that cannot be opened gives an empty list.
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
