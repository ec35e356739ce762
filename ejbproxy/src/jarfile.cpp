// A zip reader for class files: the end record, the central directory, local headers,
// stored and deflated entries. Each size and offset is checked against the source.

#include "kf/ejb/jarfile.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "kf/support/littleendian.h"

namespace kf::ejb {
namespace {

using support::ReadLe16;
using support::ReadLe32;

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
// No class file or manifest comes near this; a larger entry is not read.
constexpr std::uint64_t kMaxEntrySize = std::uint64_t{64} << 20;
// Deflate never shrinks data by more than about 1:1032, so a larger claimed size is a lie
// that would only make the reader allocate for nothing.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

} // namespace

bool MemorySource::ReadAt(std::uint64_t offset, std::size_t n, std::string& out) {
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        return false;
    out.assign(bytes_.substr(static_cast<std::size_t>(offset), n));
    return true;
}

std::unique_ptr<FileSource> FileSource::Open(const std::filesystem::path& file) {
    auto source = std::make_unique<FileSource>();
    std::error_code ec;
    source->size_ = std::filesystem::file_size(file, ec);
    if (ec)
        return nullptr;
    source->file_.open(file, std::ios::binary);
    if (!source->file_)
        return nullptr;
    return source;
}

bool FileSource::ReadAt(std::uint64_t offset, std::size_t n, std::string& out) {
    if (offset > size_ || n > size_ - offset)
        return false;
    out.resize(n);
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file_.read(out.data(), static_cast<std::streamsize>(n)));
}

bool IsTraversalName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find(':') != std::string_view::npos)
        return true;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find_first_of("/\\", start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..")
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

std::unique_ptr<JarFile> JarFile::Open(std::unique_ptr<ByteSource> source) {
    if (!source || source->Size() < kEndSize)
        return nullptr;
    // The end record sits in the last 22 bytes plus at most a comment's length.
    const std::uint64_t size = source->Size();
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kMaxComment));
    std::string tail;
    if (!source->ReadAt(size - tailSize, tailSize, tail))
        return nullptr;
    std::size_t end = std::string::npos;
    for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
        if (ReadLe32(tail, at) == kEndSignature &&
            at + kEndSize + ReadLe16(tail, at + 20) == tailSize) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return nullptr;
    const std::uint16_t disk = ReadLe16(tail, end + 4);
    const std::uint16_t count = ReadLe16(tail, end + 10);
    const std::uint32_t directorySize = ReadLe32(tail, end + 12);
    const std::uint32_t directoryOffset = ReadLe32(tail, end + 16);
    // Split archives and zip64 (whose markers are all ones) are not read here.
    if (disk != 0 || count == 0xFFFF || directorySize == 0xFFFFFFFF ||
        directoryOffset == 0xFFFFFFFF)
        return nullptr;
    // The directory ends where the end record starts. Offsets count from the zip's own
    // start, which lies past whatever comes before it in the file (a jmod's 4-byte header,
    // a launcher in front of a jar): the difference is added to every offset, as Java's
    // zip readers do.
    // A zip64 end record and its locator may stand between the directory and the end record
    // even where the end record's own fields suffice: such an archive is read from its start.
    const bool zip64Trailer =
        end >= kLocatorSize && ReadLe32(tail, end - kLocatorSize) == kLocatorSignature;
    const std::uint64_t endAt = size - tailSize + end;
    if (directorySize > endAt || endAt - directorySize < directoryOffset)
        return nullptr;
    const std::uint64_t zipStart = zip64Trailer ? 0 : endAt - directorySize - directoryOffset;
    std::string directory;
    if (directorySize > kMaxEntrySize * 4 ||
        !source->ReadAt(zipStart + directoryOffset, directorySize, directory))
        return nullptr;

    auto jar = std::unique_ptr<JarFile>(new JarFile());
    std::size_t at = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (directory.size() - at < kCentralSize || ReadLe32(directory, at) != kCentralSignature)
            return nullptr;
        Entry e;
        e.flags = ReadLe16(directory, at + 8);
        e.method = ReadLe16(directory, at + 10);
        e.crc = ReadLe32(directory, at + 16);
        e.compressedSize = ReadLe32(directory, at + 20);
        e.size = ReadLe32(directory, at + 24);
        const std::size_t nameLength = ReadLe16(directory, at + 28);
        const std::size_t extraLength = ReadLe16(directory, at + 30);
        const std::size_t commentLength = ReadLe16(directory, at + 32);
        e.localHeader = zipStart + ReadLe32(directory, at + 42);
        const std::size_t record = kCentralSize + nameLength + extraLength + commentLength;
        if (directory.size() - at < record)
            return nullptr;
        std::string name = directory.substr(at + kCentralSize, nameLength);
        at += record;
        if (IsTraversalName(name)) {
            ++jar->refused_;
            continue;
        }
        if (!jar->entries_.emplace(name, e).second)
            jar->duplicates_.insert(std::move(name));
    }
    jar->source_ = std::move(source);
    return jar;
}

EntryResult JarFile::Read(std::string_view name) {
    EntryResult result;
    auto it = entries_.find(std::string(name));
    if (it == entries_.end())
        return result;
    result.status = EntryLookup::Unreadable;
    const Entry& e = it->second;
    // Two entries of one name, encryption, zip64 sizes or another method: javap's.
    if (duplicates_.count(it->first) || (e.flags & 1) || (e.method != 0 && e.method != 8) ||
        e.size > kMaxEntrySize || e.compressedSize > kMaxEntrySize ||
        (e.method == 0 && e.size != e.compressedSize) ||
        e.size > e.compressedSize * kMaxDeflateRatio + 64)
        return result;
    std::string local;
    if (!source_->ReadAt(e.localHeader, kLocalSize, local) || ReadLe32(local, 0) != kLocalSignature)
        return result;
    const std::uint64_t data =
        e.localHeader + kLocalSize + ReadLe16(local, 26) + ReadLe16(local, 28);
    std::string stored;
    if (!source_->ReadAt(data, static_cast<std::size_t>(e.compressedSize), stored))
        return result;
    std::string bytes;
    if (e.method == 0) {
        bytes = std::move(stored);
    } else {
        bytes.assign(static_cast<std::size_t>(e.size), '\0');
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return result;
        z.next_in = reinterpret_cast<Bytef*>(stored.data());
        z.avail_in = static_cast<uInt>(stored.size());
        z.next_out = reinterpret_cast<Bytef*>(bytes.data());
        z.avail_out = static_cast<uInt>(bytes.size());
        int rc = inflate(&z, Z_FINISH);
        // An empty entry has nowhere to write: its stream still has to end.
        const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!whole)
            return result;
    }
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    if (crc != e.crc)
        return result;
    result.status = EntryLookup::Found;
    result.bytes = std::move(bytes);
    return result;
}

std::vector<std::string> ManifestClassPathItems(std::string_view manifest) {
    // Lines end in CR LF, LF or CR; a line starting with a blank continues the one before.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < manifest.size()) {
        std::size_t end = manifest.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = manifest.size();
        std::string_view line = manifest.substr(at, end - at);
        if (!line.empty() && line.front() == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
        at = end;
        if (at < manifest.size() && manifest[at] == '\r')
            ++at;
        if (at < manifest.size() && manifest[at] == '\n')
            ++at;
        if (line.empty() && !lines.empty() && lines.back().empty())
            break; // the main section ends at the first blank line
    }
    std::vector<std::string> items;
    for (const std::string& line : lines) {
        constexpr std::string_view kKey = "class-path:";
        if (line.size() < kKey.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; k < kKey.size() && match; ++k)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[k]))) == kKey[k];
        if (!match)
            continue;
        std::string_view value = std::string_view(line).substr(kKey.size());
        std::size_t pos = 0;
        while (pos < value.size()) {
            std::size_t start = value.find_first_not_of(" \t", pos);
            if (start == std::string_view::npos)
                break;
            std::size_t stop = value.find_first_of(" \t", start);
            items.emplace_back(
                value.substr(start, stop == std::string_view::npos ? stop : stop - start));
            pos = stop == std::string_view::npos ? value.size() : stop;
        }
        break;
    }
    return items;
}

std::vector<std::string> JarFile::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_)
        names.push_back(name);
    return names;
}

std::vector<std::string> JarFile::ManifestClassPath() {
    EntryResult manifest = Read("META-INF/MANIFEST.MF");
    if (manifest.status != EntryLookup::Found)
        return {};
    return ManifestClassPathItems(manifest.bytes);
}

} // namespace kf::ejb
