// File names as the plug-in's operations read them (model files, targets, libraries). A path
// may use "\" or "/" between folders; the extension is sought only in the file-name part, and
// a dot that starts the file name does not begin an extension, so "C:\my.oom\model" and
// ".oom" have none.
#pragma once

#include <string>
#include <string_view>

namespace kf::model {

// The text after the last "\" or "/" (the whole path when it has neither).
std::u16string_view FileNamePart(std::u16string_view path);

// The file name's extension with its dot ("C:\a\b.KFT" gives ".KFT"); empty when it has none.
std::u16string_view FileExtension(std::u16string_view path);

// The path with its extension replaced by `extension` (given with its dot), or with
// `extension` appended when the file name has none.
std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension);

// Whether the file name's extension equals `extension` (with its dot) ignoring case; a path
// without an extension has none of them.
bool HasExtension(std::u16string_view path, std::u16string_view extension);

// The file name up to its first "." ("C:\work\sales.v2.kft" gives "sales").
std::u16string_view FileNameUpToFirstDot(std::u16string_view path);

} // namespace kf::model
