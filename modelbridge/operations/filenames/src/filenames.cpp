#include "kf/model/filenames.h"

#include "kf/automation/names.h"

namespace kf::model {

std::u16string_view FileNamePart(std::u16string_view path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::u16string_view FileExtension(std::u16string_view path) {
    const std::u16string_view name = FileNamePart(path);
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0)
        return {};
    return name.substr(dot);
}

std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension) {
    const std::u16string_view current = FileExtension(path);
    std::u16string result(path.substr(0, path.size() - current.size()));
    result += extension;
    return result;
}

bool HasExtension(std::u16string_view path, std::u16string_view extension) {
    const std::u16string_view current = FileExtension(path);
    return !current.empty() && automation::EqualsNoCase(current, extension);
}

std::u16string_view FileNameUpToFirstDot(std::u16string_view path) {
    const std::u16string_view name = FileNamePart(path);
    return name.substr(0, name.find(u'.'));
}

} // namespace kf::model
