// Writing a run's files all or nothing: each to a temporary name first, then renamed into
// place; a file replaced waits as "<file>.wsdlproxy-old" until every rename has succeeded,
// and comes back if one fails.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kf::wsdl {

// The file operations a run needs; tests make them fail.
class FileOperations {
public:
    FileOperations() = default;
    FileOperations(const FileOperations&) = delete;
    FileOperations& operator=(const FileOperations&) = delete;
    virtual ~FileOperations();
    // Writes a file of its own name, replacing one there.
    virtual bool Write(const std::filesystem::path& file, const std::string& bytes);
    // Creates the file and writes it; fails, touching nothing, when the name is taken.
    virtual bool WriteNew(const std::filesystem::path& file, const std::string& bytes);
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual void Remove(const std::filesystem::path& file);
    // The names of the files in a folder, each as the folder's listing gives it.
    virtual std::vector<std::filesystem::path> List(const std::filesystem::path& folder);

private:
    // Windows: files written and kept open, to be renamed through their handle (one request
    // to Wine's server rather than several for a rename by name).
    std::map<std::filesystem::path, void*> open_;
};

struct PendingFile {
    std::filesystem::path path;
    std::string bytes;
};

// Throws WsdlError naming the file that failed; the folders then hold what they held.
void WriteAllOrNothing(const std::vector<PendingFile>& files, FileOperations& operations);

} // namespace kf::wsdl
