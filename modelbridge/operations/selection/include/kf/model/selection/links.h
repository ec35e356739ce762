// How a model and a target find each other: the model's extended attribute TargetPath, a
// package's LibraryPath and the target's plug-in attribute "oompath", each with its default
// when empty. Paths use "\" between folders, as the IDE writes them.
#pragma once

#include <string>
#include <string_view>

namespace kf::model::selection {

// The model's target file: `targetPath` when set, else the model file with extension ".kft".
std::u16string TargetFileOf(std::u16string_view targetPath, std::u16string_view modelFile);

// A package's library file: `libraryPath` when set, else the target's folder (up to and
// including its last "\"), the package code and ".kfl".
std::u16string LibraryFileOf(std::u16string_view libraryPath, std::u16string_view targetFile,
                             std::u16string_view packageCode);

// A target's model file: `oompath` when set, else the target file with extension ".oom".
std::u16string ModelFileOf(std::u16string_view oompath, std::u16string_view targetFile);

// The folder of a path up to and including its last "\"; empty when it has none.
std::u16string_view FolderOf(std::u16string_view path);

} // namespace kf::model::selection
