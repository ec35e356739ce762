/*
 * Resolves the files that tie a model, a target and a package's library to one another. Each
 * function returns the stored path when one is set, and otherwise derives it from another file's
 * path.
 */
#include "kf/model/selection/links.h"

#include "kf/model/filenames.h"

namespace kf::model::selection {

std::u16string TargetFileOf(std::u16string_view targetPath, std::u16string_view modelFile) {
    return targetPath.empty() ? ReplaceExtension(modelFile, u".kft") : std::u16string(targetPath);
}

std::u16string LibraryFileOf(std::u16string_view libraryPath, std::u16string_view targetFile,
                             std::u16string_view packageCode) {
    if (!libraryPath.empty())
        return std::u16string(libraryPath);
    // For "C:\w\app.kft" and code "core", this gives "C:\w\core.kfl". A target without any "\"
    // gives just "core.kfl".
    std::u16string file(FolderOf(targetFile));
    file += packageCode;
    file += u".kfl";
    return file;
}

std::u16string ModelFileOf(std::u16string_view oompath, std::u16string_view targetFile) {
    return oompath.empty() ? ReplaceExtension(targetFile, u".oom") : std::u16string(oompath);
}

std::u16string_view FolderOf(std::u16string_view path) {
    // Only the backslash counts as a separator, so a path using "/" has no folder here.
    const std::size_t separator = path.rfind(u'\\');
    return separator == std::u16string_view::npos ? std::u16string_view{}
                                                  : path.substr(0, separator + 1);
}

} // namespace kf::model::selection
