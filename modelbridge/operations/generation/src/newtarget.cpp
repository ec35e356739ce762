/*
 * Creates a new target file and its application library from templates embedded as UTF-16
 * little-endian bytes. TemplateText finds a template by id and DecodeTemplate turns its bytes into
 * text. FillPlaceholders then replaces each $$NAME$$ with a value supplied by the caller.
 * CreateTarget writes the target and then calls CreateApplicationLibrary, and each of them deletes
 * the file it wrote if a later step fails. Errors come back as text, and an empty string means
 * success.
 */
#include "kf/model/generation/newtarget.h"

#include <span>

#include "kf/support/ansi.h"
#include "kf/support/utf16.h"
#include "templates.h"

namespace kf::model::generation {

namespace {

// A leading mark is dropped, and any later mark ends the decoded text.
constexpr char16_t kByteOrderMark = 0xFEFF;

// Proves that the file can be written where it goes, and leaves nothing there.
std::u16string ProveWritable(FileSystem& files, std::u16string_view path) {
    // Writes an empty file and then deletes it, returning the first error either step reports; an
    // empty result means the path accepted both.
    if (auto error = files.Create(path, {}); !error.empty())
        return error;
    return files.Delete(path);
}

// An AutomationError gives its own description; any other exception has its UTF-8 what()
// converted, with "error" used when that conversion gives nothing.
std::u16string Described(const std::exception& e) {
    if (auto* automation = dynamic_cast<const automation::AutomationError*>(&e))
        return automation->Description();
    return support::Utf8ToUtf16(e.what()).value_or(u"error");
}

} // namespace

std::u16string DecodeTemplate(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Bytes are read in little-endian pairs, so 0x41 0x00 gives u'A'; a lone trailing byte of an
    // odd-length input is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (!text.empty() && text.front() == kByteOrderMark)
        text.erase(0, 1);
    // Checked after the leading mark is removed, so only a second mark cuts the text, at that
    // position.
    if (auto mark = text.find(kByteOrderMark); mark != std::u16string::npos)
        text.resize(mark);
    return text;
}

// Linear search over the embedded list; an unknown id gives empty text, which fills to empty
// output.
std::u16string TemplateText(std::int32_t id) {
    for (const auto& t : detail::Templates())
        if (t.id == id)
            return DecodeTemplate(t.bytes);
    return {};
}

// The text between a pair of $$ is the name passed to `value`, and the result replaces the whole
// marker: "A$$X$$B" becomes "A" + value("X") + "B", and "$$$$" passes an empty name.
std::u16string FillPlaceholders(std::u16string_view text,
                                const std::function<std::u16string(std::u16string_view)>& value) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find(u"$$", pos);
        if (open == std::u16string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const std::size_t start = open + 2;
        std::size_t close = text.find(u"$$", start);
        // An unclosed $$ takes the rest of the text as the name.
        if (close == std::u16string_view::npos)
            close = text.size();
        out += value(text.substr(start, close - start));
        // When `close` is text.size(), pos goes past the end and the loop stops.
        pos = close + 2;
    }
    return out;
}

// Every backslash is written twice, so a\b becomes a\\b; CreateTarget fills LIBNAME with text in
// this form.
std::u16string DoubleBackslashes(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        out += c;
        if (c == u'\\')
            out += c;
    }
    return out;
}

std::u16string CreateTarget(automation::PluginHost& host, FileSystem& files,
                            std::u16string_view targetPath, std::u16string_view libraryPath,
                            std::u16string_view applicationName) {
    // An existing target is never overwritten.
    if (files.Exists(targetPath))
        return std::u16string(targetPath) + u": the target already exists.";
    if (auto error = ProveWritable(files, targetPath); !error.empty())
        return error;

    std::u16string entry;
    // The host gives the library's list entry as seen from the target path.
    if (automation::Failed(host.GetLibraryListEntry(libraryPath, targetPath, entry)))
        return std::u16string(libraryPath) + u": the library cannot be listed.";
    const std::u16string reference = DoubleBackslashes(entry);
    const std::u16string text =
        FillPlaceholders(TemplateText(kTargetTemplate), [&](std::u16string_view name) {
            if (name == u"APPNAME")
                return std::u16string(applicationName);
            if (name == u"LIBNAME")
                return reference;
            // Any placeholder other than APPNAME and LIBNAME becomes empty.
            return std::u16string();
        });
    // The text is written after conversion by ToAnsi.
    if (auto error = files.Create(targetPath, support::ToAnsi(text)); !error.empty()) {
        // A write that failed half-way may have left a file.
        if (files.Exists(targetPath))
            files.Delete(targetPath);
        return error;
    }

    std::u16string error;
    try {
        // An empty libraryPath makes this return an error, so the target just written is deleted
        // below.
        error = CreateApplicationLibrary(host, files, targetPath, libraryPath, applicationName);
    } catch (const std::exception& e) {
        error = Described(e);
    }
    // An error from the library step, returned or thrown, removes the target written above.
    if (!error.empty())
        files.Delete(targetPath);
    return error;
}

std::u16string CreateApplicationLibrary(automation::PluginHost& host, FileSystem& files,
                                        std::u16string_view targetPath,
                                        std::u16string_view libraryPath,
                                        std::u16string_view applicationName) {
    // Rejected before any file is touched.
    if (libraryPath.empty())
        return u"There is no application library.";
    if (files.Exists(libraryPath))
        return std::u16string(libraryPath) + u": the library already exists.";
    if (auto error = ProveWritable(files, libraryPath); !error.empty())
        return error;

    const std::u16string source =
        FillPlaceholders(TemplateText(kApplicationTemplate), [&](std::u16string_view name) {
            return name == u"APPNAME" ? std::u16string(applicationName) : std::u16string();
        });
    std::u16string error;
    // Starts as kFail so that a throw from the host counts as a failure.
    automation::Status status = automation::kFail;
    try {
        status = host.CreateLibraryWithObject(
            targetPath, libraryPath, std::u16string(applicationName) + u".sra",
            std::u16string(applicationName) + u".apl", source, error);
    } catch (const std::exception& e) {
        error = Described(e);
    }
    // Success needs both a succeeding status and no error text from the host.
    if (automation::Succeeded(status) && error.empty())
        return {};
    // Removes any library file the failed call left behind.
    if (files.Exists(libraryPath))
        files.Delete(libraryPath);
    // The generic message is used only when the host failed without giving any text.
    return error.empty() ? std::u16string(libraryPath) + u": the library cannot be created."
                         : error;
}

} // namespace kf::model::generation
