// Paths as the IDE writes them ("\" between folders) for the file system of every platform:
// "/" is a separator everywhere, "\" only on Windows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kf::model::testcodegen {

// Nothing when the file system cannot express the name (a lone surrogate where paths are
// bytes).
inline std::optional<std::filesystem::path> FilePath(std::u16string_view text) {
    std::u16string slashed(text);
    for (char16_t& c : slashed)
        if (c == u'\\')
            c = u'/';
    try {
        return std::filesystem::path(slashed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kf::model::testcodegen
