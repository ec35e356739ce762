// The target, library and entry calls of the workspace's objects, recorded one a line.
#include <fstream>

#include "kf/pluginhost/services.h"
#include "kf/support/utf16.h"

namespace kf::pluginhost {
namespace {

// Turns a caught exception into the " -> error" suffix of a transcript line, quoting the message
// like other texts; a message that cannot be converted from UTF-8 to UTF-16 is shown as "?".
std::string Error(const std::exception& e) {
    return " -> error " + QuoteText(kf::support::Utf8ToUtf16(e.what()).value_or(u"?"));
}

// Gives the target's file name as quoted text, the form in which every target call below names its
// target.
std::string Path(const Target& t) {
    return QuoteText(PathText(t.FileName()));
}

// An entry name is one plain file name: no folders, no drive, not "." or "..".
bool PlainFileName(std::u16string_view name) {
    // An empty name and the two folder names are refused because joining them to the export folder
    // would name that folder or its parent rather than a file.
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // Both slash kinds are refused on any platform, so a name with a folder part, such as
    // "a/b.txt" or "..\\x", cannot put a file outside the export folder.
    return name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

} // namespace

// Runs the change, saves the target and then stamps it, so Stamp runs only after Save returned. A
// std::exception from any of the three makes the result false and records the line with its error.
// Otherwise the plain line is recorded, so each call writes exactly one transcript line whatever
// its outcome.
bool HostServices::ChangeTarget(Target& target, const std::string& line,
                                const std::function<void()>& change) {
    try {
        change();
        target.Save();
        Stamp(target);
    } catch (const std::exception& e) {
        transcript_.Add("host", line + Error(e));
        return false;
    }
    transcript_.Add("host", line);
    return true;
}

// Records the call and then returns the target's file name as text.
std::u16string HostServices::GetFileName(const Target& target) {
    transcript_.Add("host", "GetFileName " + Path(target));
    return PathText(target.FileName());
}

// Only the number of libraries is recorded, not their paths.
std::vector<std::filesystem::path> HostServices::GetLibraries(const Target& target) {
    auto list = target.Libraries();
    transcript_.Add("host", "GetLibraries " + Path(target) + " -> " + std::to_string(list.size()));
    return list;
}

bool HostServices::AddLibrary(Target& target, std::u16string_view library, bool create) {
    std::string line =
        "AddLibrary " + Path(target) + " " + QuoteText(library) + (create ? " create" : "");
    return ChangeTarget(target, line, [&] {
        auto path = TextPath(library);
        // With create, the library's missing parent folders are made first; a bare file name has
        // no parent path and skips this step.
        if (create && path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        target.AddLibrary(path, create);
    });
}

std::optional<std::filesystem::path> HostServices::FindLibrary(const Target& target,
                                                               std::u16string_view library) {
    // The transcript shows only whether a library was found, never the path returned.
    auto found = target.FindLibrary(TextPath(library));
    transcript_.Add("host", "FindLibrary " + Path(target) + " " + QuoteText(library) +
                                (found ? " -> found" : " -> none"));
    return found;
}

std::u16string HostServices::GetProperty(const Target& target, std::u16string_view name) {
    // The value is read first so the transcript line can show it.
    auto value = target.GetProperty(name);
    transcript_.Add("host", "GetProperty " + Path(target) + " " + QuoteText(name) + " -> " +
                                QuoteText(value));
    return value;
}

bool HostServices::SetProperty(Target& target, std::u16string_view name,
                               std::u16string_view value) {
    std::string line =
        "SetProperty " + Path(target) + " " + QuoteText(name) + " " + QuoteText(value);
    // The call goes through ChangeTarget, so the new value is saved and stamped, or the error is
    // recorded and false returned.
    return ChangeTarget(target, line, [&] { target.SetProperty(name, std::u16string(value)); });
}

std::u16string HostServices::GetAttribute(const Target& target, std::u16string_view key,
                                          std::u16string_view targetPath) {
    // The value is looked up by key alone; targetPath appears only in the transcript line, as the
    // memory host test shows with a different target path.
    auto value = target.GetAttribute(key);
    transcript_.Add("host", "GetAttribute " + QuoteText(key) + " " + QuoteText(targetPath) +
                                " -> " + QuoteText(value));
    return value;
}

bool HostServices::SetAttribute(Target& target, std::u16string_view key,
                                std::u16string_view targetPath, std::u16string_view value) {
    std::string line =
        "SetAttribute " + QuoteText(key) + " " + QuoteText(targetPath) + " " + QuoteText(value);
    // As in GetAttribute, targetPath only appears in the line; the attribute is set on the target
    // passed in and saved with it.
    return ChangeTarget(target, line, [&] { target.SetAttribute(key, std::u16string(value)); });
}

bool HostServices::SetLibrarySearchPath(Target& target, std::u16string_view paths) {
    std::string line = "SetLibrarySearchPath " + Path(target) + " " + QuoteText(paths);
    // The whole paths text is stored as one value; it is not split here.
    return ChangeTarget(target, line, [&] { target.SetLibrarySearchPath(std::u16string(paths)); });
}

std::optional<std::vector<Entry>> HostServices::GetEntries(const std::filesystem::path& library) {
    std::string line = "GetEntries " + QuoteText(PathText(library));
    try {
        std::error_code ec;
        // A library file that does not exist gives an empty list, not a failure. The error_code
        // form of exists means that a failing check also counts as missing instead of throwing.
        // Only a failed Load or Entries gives nullopt.
        auto entries = std::filesystem::exists(library, ec) ? Library::Load(library).Entries()
                                                            : std::vector<Entry>();
        transcript_.Add("host", line + " -> " + std::to_string(entries.size()));
        return entries;
    } catch (const std::exception& e) {
        transcript_.Add("host", line + Error(e));
        return std::nullopt;
    }
}

// Returns an empty string on success and the error message otherwise, or "error" when the message
// cannot be converted. Every entry name is checked before the folder is made, so one bad name
// writes nothing. Each entry is then written to a file named after it.
std::u16string HostServices::ExportLibrary(std::u16string_view target, std::u16string_view library,
                                           std::u16string_view folder) {
    std::string line =
        "ExportLibrary " + QuoteText(target) + " " + QuoteText(library) + " " + QuoteText(folder);
    try {
        Library lib = Library::Load(TextPath(library));
        auto dir = TextPath(folder);
        for (const auto& e : lib.Entries())
            if (!PlainFileName(e.name))
                throw std::runtime_error("entry name '" + Utf8(e.name) + "' is not a file name");
        std::filesystem::create_directories(dir);
        for (const auto& e : lib.Entries()) {
            auto file = dir / TextPath(e.name);
            // Binary mode writes the source's line ends unchanged, and trunc replaces an existing
            // file; when two entries share a name, the later one's source is what the file keeps.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << Utf8(e.source);
            // A write that fails stops the export at that entry: files already written stay, and
            // later entries are not written.
            if (!out.flush())
                throw std::runtime_error("cannot write " + Utf8(PathText(file)));
        }
        // The entry count is recorded only once every file has been written.
        transcript_.Add("host", line + " -> " + std::to_string(lib.Entries().size()));
        return {};
    } catch (const std::exception& e) {
        transcript_.Add("host", line + Error(e));
        return kf::support::Utf8ToUtf16(e.what()).value_or(u"error");
    }
}

} // namespace kf::pluginhost
