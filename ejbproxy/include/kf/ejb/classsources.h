#pragma once
// Where class files are found, in javap's order: the JDK's runtime image, then the class
// path's folders and archives (each archive followed by its manifest's Class-Path). A name
// not found as given is tried with its last full stops turned into '$', one after another,
// as javap does ("a.b.C.D" as "a.b.C$D", then "a.b$C$D").

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/ejb/jarfile.h"
#include "kf/ejb/runtimeimage.h"

namespace kf::ejb {

enum class ClassLookup {
    Found,
    Absent,     // no source holds it, and every source could be searched
    Unreadable, // a source on the way could not be searched, or holds it in a form not read
};

struct ClassBytes {
    ClassLookup status = ClassLookup::Absent;
    std::string bytes;
};

// True for names javap looks up as classes: Java identifiers joined by full stops. The
// runner leaves anything else to javap, whose answer to it is its own.
bool IsJavaBinaryName(std::string_view javaName);

class ClassSources {
public:
    // image: the runtime image (null: no platform classes, for tests); classPath: entries
    // separated by listSeparator, an empty entry meaning the current directory.
    ClassSources(std::unique_ptr<RuntimeImage> image, const std::string& classPath,
                 char listSeparator);

    ClassBytes Find(std::string_view javaName);

private:
    struct Entry {
        std::filesystem::path path;
        std::unique_ptr<JarFile> jar; // null for a folder
        bool unreadable = false;      // a file that is no archive this reader takes
    };
    void Add(const std::filesystem::path& path, int depth);
    ClassBytes FindInternal(const std::string& internalName);

    std::unique_ptr<RuntimeImage> image_;
    std::vector<Entry> entries_;
    std::vector<std::filesystem::path> seen_;
};

// lib/modules of the JDK whose javap the settings lead to; nullopt without one (no javap
// found, or a JDK before 9).
std::optional<std::filesystem::path> RuntimeImageOf(const std::string& jdkToolDirectory);

// A path from text in UTF-8 (a manifest's Class-Path), the same on every host; nullopt
// where the host converts to UTF-16 and the text is no UTF-8.
std::optional<std::filesystem::path> PathFromUtf8(std::string_view text);

} // namespace kf::ejb
