// The comparison of exported and generated sources, and its log.
#include "filepath.h"
#include "kf/model/testcodegen/normalise.h"
#include "kf/model/testcodegen/testcodegen.h"
#include "kf/support/files.h"

namespace kf::model::testcodegen {

namespace {

// Gives nothing when the folder and name cannot form a path; otherwise gives
// support::ReadWholeFile's result for it.
std::optional<std::string> ReadSource(std::u16string_view folder, std::u16string_view name) {
    const auto path = FilePath(FileInFolder(folder, name));
    if (!path)
        return std::nullopt;
    return support::ReadWholeFile(*path);
}

bool Differs(std::u16string_view name, std::u16string_view exportedFolder,
             std::u16string_view generatedFolder) {
    // A name that is not plain is reported without reading either folder, so no path outside them
    // is opened.
    if (!IsPlainFileName(name))
        return true;
    const auto exported = ReadSource(exportedFolder, name);
    const auto generated = ReadSource(generatedFolder, name);
    // A file missing on either side counts as different, so a class produced on only one side is
    // flagged.
    return !exported || !generated || !SameSource(*exported, *generated);
}

} // namespace

std::u16string CompareSources(const std::vector<std::u16string>& names,
                              std::u16string_view exportedFolder,
                              std::u16string_view generatedFolder) {
    std::u16string log;
    for (const auto& name : names) {
        // Each name gives exactly one line: a differing "A" yields "A - Different\r\n", a matching
        // one "A\r\n".
        log += name;
        if (Differs(name, exportedFolder, generatedFolder))
            log += u" - Different";
        log += u"\r\n";
    }
    return log;
}

void WriteLog(std::u16string_view logFile, std::u16string_view log) {
    std::string bytes;
    bytes.reserve(log.size() * 2);
    for (const char16_t c : log) {
        // Low byte first: u'A' (0x0041) becomes 0x41 0x00, and no byte-order mark precedes the
        // text.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    const auto path = FilePath(logFile);
    // An unusable log path throws rather than being skipped, unlike an unwritable source file.
    if (!path)
        throw std::runtime_error("the log file's name cannot be used");
    support::WriteFile(*path, bytes);
}

} // namespace kf::model::testcodegen
