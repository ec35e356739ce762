// The file operations of the plug-in's runs (whether a file exists or is read-only, delete,
// move, copy, create; the current directory), behind one small interface so that tests can
// make any of them fail.
#pragma once

#include <string>
#include <string_view>

namespace kf::model {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Whether a regular file of that name exists.
    virtual bool Exists(std::u16string_view path) = 0;
    // Whether the file may not be written, by its attribute or permissions alone: a trial
    // open would tell nothing where the process writes anyway (an administrator, root).
    virtual bool IsReadOnly(std::u16string_view path) = 0;
    // Each operation answers the error's text, empty on success.
    virtual std::u16string Delete(std::u16string_view path) = 0;
    // Renames `from` to `to`; a file at `to` is replaced.
    virtual std::u16string Move(std::u16string_view from, std::u16string_view to) = 0;
    // Copies `from` to `to`, overwriting it.
    virtual std::u16string Copy(std::u16string_view from, std::u16string_view to) = 0;
    // Creates (or truncates) the file and writes the bytes.
    virtual std::u16string Create(std::u16string_view path, std::string_view bytes) = 0;
    // The process's current directory, as the platform writes it (empty when unknown).
    virtual std::u16string CurrentDirectory();
};

// The file system itself, through std::filesystem with UTF-16 names.
FileSystem& RealFileSystem();

} // namespace kf::model
