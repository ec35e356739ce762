#pragma once
// Class files in zip archives (jars and zips of a class path), read through zlib: the
// central directory once, an entry when asked for. A zip behind a header (a jmod, a jar
// with a launcher in front) is read as Java reads it, its offsets counted from the zip's
// start. Archives this reader does not take (zip64, encryption) are reported so that the
// run can leave them to javap.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kf::ejb {

// Bytes at offsets: a file, or memory for tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly n bytes at offset, or false.
    virtual bool ReadAt(std::uint64_t offset, std::size_t n, std::string& out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::size_t n, std::string& out) override;

private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource {
public:
    static std::unique_ptr<FileSource> Open(const std::filesystem::path& file);
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::size_t n, std::string& out) override;

private:
    std::ifstream file_;
    std::uint64_t size_ = 0;
};

enum class EntryLookup { Found, Absent, Unreadable };

struct EntryResult {
    EntryLookup status = EntryLookup::Absent;
    std::string bytes;
};

class JarFile {
public:
    // nullptr when the source holds no zip this reader takes.
    static std::unique_ptr<JarFile> Open(std::unique_ptr<ByteSource> source);

    // The entry of this name ("a/b/C.class"), inflated and checked against its CRC.
    EntryResult Read(std::string_view name);

    // The names of the entries that can be asked for, in no particular order.
    std::vector<std::string> Names() const;

    // The items of the manifest's Class-Path attribute, as written (relative URLs).
    std::vector<std::string> ManifestClassPath();

    // Entries whose names could leave a folder they were unpacked in ("../x", "/x",
    // "a\\..\\x", "C:x"): never read, whatever is asked.
    std::size_t RefusedNames() const { return refused_; }

private:
    struct Entry {
        std::uint64_t localHeader = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
    };

    std::unique_ptr<ByteSource> source_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_set<std::string> duplicates_;
    std::size_t refused_ = 0;
};

// A name that would leave the folder an archive is unpacked in.
bool IsTraversalName(std::string_view name);

// The Class-Path items of a manifest's text (continuation lines joined, split at blanks).
std::vector<std::string> ManifestClassPathItems(std::string_view manifest);

} // namespace kf::ejb
