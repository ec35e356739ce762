// The runtime image and the class path, searched in javap's order.

#include "kf/ejb/classsources.h"

#include <algorithm>
#include <system_error>

#include "kf/ejb/childchannel.h"
#include "kf/ejb/hostenvironment.h"
#include "kf/support/files.h"

namespace kf::ejb {
namespace {

// Manifests naming manifests naming ... end here.
constexpr int kMaxManifestDepth = 16;

// Digits are left to IsJavaBinaryName, which allows them only after the first character of a part.
// Only ASCII letters count.
bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

// -1 marks a character that is not a hex digit, and callers test for a negative value.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A Class-Path item is a relative URL: %XX escapes stand for bytes. nullopt for an item
// with a scheme or a broken escape, which this reader does not follow.
std::optional<std::string> ManifestItemPath(std::string_view item) {
    // Any colon counts as a scheme, so "file:lib/a.jar" and "C:/a.jar" are both not followed.
    if (item.find(':') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k < item.size(); ++k) {
        if (item[k] != '%') {
            out += item[k];
            continue;
        }
        // Both digits must follow the '%'. "a%4" fails because k + 2 reaches the size, while
        // "lib%20x.jar" decodes to "lib x.jar".
        if (k + 2 >= item.size() || HexValue(item[k + 1]) < 0 || HexValue(item[k + 2]) < 0)
            return std::nullopt;
        out += static_cast<char>(HexValue(item[k + 1]) * 16 + HexValue(item[k + 2]));
        k += 2;
    }
    return out;
}

} // namespace

// The bytes are taken as UTF-8 unchanged, and nullopt comes only when building the native path
// throws.
std::optional<std::filesystem::path> PathFromUtf8(std::string_view text) {
    std::u8string units(text.begin(), text.end());
    // Where paths are UTF-16 the text is converted, and bytes that are no UTF-8 throw.
    try {
        return std::filesystem::path(units);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Each dot-separated part must start with a letter, '_' or '$' and may go on with digits. "a.b1"
// passes, while "a..b", ".a", "a." and "1a" fail. The empty name fails because start is still true
// at the end.
bool IsJavaBinaryName(std::string_view javaName) {
    bool start = true;
    for (char c : javaName) {
        if (c == '.') {
            if (start)
                return false;
            start = true;
        } else if (start ? IsIdentifierStart(c) : IsIdentifierStart(c) || (c >= '0' && c <= '9')) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

// With no tool directory, javap is found on the search path and its links are resolved. The image
// is bin/../lib/modules, and nullopt is returned whenever that is not a regular file.
std::optional<std::filesystem::path> RuntimeImageOf(const std::string& jdkToolDirectory) {
    std::error_code ec;
    std::filesystem::path bin;
    if (!jdkToolDirectory.empty()) {
        bin = PathFromHostText(jdkToolDirectory);
    } else {
        const std::string program = std::string("javap") + ExecutableSuffix();
        const std::string directory = FindOnSearchPath(program);
        if (directory.empty())
            return std::nullopt;
        // The search path often holds a link to the JDK's javap (/usr/bin/javap).
        auto javap = std::filesystem::canonical(PathFromHostText(directory + program), ec);
        if (ec)
            return std::nullopt;
        bin = javap.parent_path();
    }
    std::filesystem::path modules = bin / ".." / "lib" / "modules";
    if (!std::filesystem::is_regular_file(modules, ec))
        return std::nullopt;
    return modules;
}

// "a.jar::" gives the items a.jar, "." and "." in that order. Add drops the second "." because its
// canonical path is already in seen_.
ClassSources::ClassSources(std::unique_ptr<RuntimeImage> image, const std::string& classPath,
                           char listSeparator)
    : image_(std::move(image)) {
    // As javap splits it: every separator counts, the last one too, and an empty entry
    // is the current directory.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = classPath.find(listSeparator, start);
        std::string_view item(classPath.data() + start,
                              (end == std::string::npos ? classPath.size() : end) - start);
        Add(item.empty() ? std::filesystem::path(".") : PathFromHostText(item), 0);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// depth counts manifest hops. seen_, keyed by weakly canonical path, stops repeated entries and
// manifest cycles. A jar that cannot be opened stays in place as an unreadable entry.
void ClassSources::Add(const std::filesystem::path& path, int depth) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return; // javap passes over entries that do not exist
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec || std::find(seen_.begin(), seen_.end(), canonical) != seen_.end())
        return;
    seen_.push_back(canonical);
    Entry entry;
    entry.path = path;
    if (std::filesystem::is_directory(path, ec)) {
        entries_.push_back(std::move(entry));
        return;
    }
    entry.jar = JarFile::Open(FileSource::Open(path));
    entry.unreadable = !entry.jar;
    std::vector<std::string> manifestItems;
    if (entry.jar)
        manifestItems = entry.jar->ManifestClassPath();
    entries_.push_back(std::move(entry));
    // An index is used rather than a reference because the recursive Add calls push onto entries_,
    // and that may reallocate it.
    const std::size_t self = entries_.size() - 1;
    for (const std::string& item : manifestItems) {
        auto relative = ManifestItemPath(item);
        std::optional<std::filesystem::path> next;
        if (relative)
            next = PathFromUtf8(*relative);
        // The placeholder makes FindInternal stop at this position as Unreadable, so a class from
        // a later entry is never reported in its place.
        if (!next || depth >= kMaxManifestDepth) {
            // Followed by javap, not here: what is not found before it is javap's to find.
            Entry unknown;
            unknown.unreadable = true;
            entries_.push_back(std::move(unknown));
            continue;
        }
        // A relative manifest item is resolved against the jar's own folder, not the current
        // directory.
        if (next->is_relative())
            next = entries_[self].path.parent_path() / *next;
        Add(*next, depth + 1);
    }
}

// The runtime image is searched first, then the entries in order. The first unreadable entry ends
// the search as Unreadable. A directory is searched for the .class file, and a jar is searched for
// it as an entry. When every entry misses, result is returned untouched.
ClassBytes ClassSources::FindInternal(const std::string& internalName) {
    ClassBytes result;
    ImageResource fromImage;
    if (image_)
        fromImage = image_->ReadClass(internalName);
    if (fromImage.status == ImageLookup::Found) {
        result.status = ClassLookup::Found;
        result.bytes = std::move(fromImage.bytes);
        return result;
    }
    if (fromImage.status == ImageLookup::Unreadable) {
        result.status = ClassLookup::Unreadable;
        return result;
    }
    const std::string file = internalName + ".class";
    for (Entry& e : entries_) {
        if (e.unreadable) {
            result.status = ClassLookup::Unreadable;
            return result;
        }
        if (!e.jar) {
            std::error_code ec;
            // The name is ASCII: IsJavaBinaryName let nothing else through.
            const std::filesystem::path candidate = e.path / file;
            if (!std::filesystem::is_regular_file(candidate, ec))
                continue;
            auto bytes = kf::support::ReadWholeFile(candidate);
            result.status = bytes ? ClassLookup::Found : ClassLookup::Unreadable;
            if (bytes)
                result.bytes = std::move(*bytes);
            return result;
        }
        EntryResult entry = e.jar->Read(file);
        if (entry.status == EntryLookup::Absent)
            continue;
        result.status =
            entry.status == EntryLookup::Found ? ClassLookup::Found : ClassLookup::Unreadable;
        result.bytes = std::move(entry.bytes);
        return result;
    }
    return result;
}

// An unfound name is retried with its last remaining '/' turned into '$'. "a.b.C.D" tries a/b/C/D,
// then a/b/C$D, then a/b$C$D, then a$b$C$D, and the search stops when no slash is left.
ClassBytes ClassSources::Find(std::string_view javaName) {
    std::string internal(javaName);
    std::replace(internal.begin(), internal.end(), '.', '/');
    for (;;) {
        ClassBytes found = FindInternal(internal);
        if (found.status != ClassLookup::Absent)
            return found;
        const std::size_t slash = internal.rfind('/');
        if (slash == std::string::npos)
            return found;
        internal[slash] = '$';
    }
}

} // namespace kf::ejb
