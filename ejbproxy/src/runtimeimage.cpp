// The runtime image: a header, a perfect hash over resource names (a redirect table and
// a table of location offsets), the locations' attribute streams, a string table, then
// the resources. Numbers of the header and tables are in the byte order of the machine
// that built the image, told by the magic number.

#include "kf/ejb/runtimeimage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kf::ejb {
namespace {

constexpr std::uint32_t kImageMagic = 0xCAFEDADA;
constexpr std::uint32_t kCompressedMagic = 0xCAFEFAFA;
constexpr std::uint32_t kHashMultiplier = 0x01000193;
// Size of each compression layer's header; the layer's stored data begins right after it.
constexpr std::size_t kCompressedHeaderSize = 29;
// No class file comes near this; a larger size is a damaged or hostile image.
constexpr std::uint64_t kMaxResourceSize = std::uint64_t{64} << 20;
// Upper bound on the header plus hash tables, locations and strings that Open reads into memory.
constexpr std::uint64_t kMaxIndexSize = std::uint64_t{256} << 20;
// Deflate never shrinks data by more than about 1:1032: a larger claim is not believed.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Listed in the order of the kind numbers in a location's attribute stream, so kind indexes the
// values that Attributes returns. kEnd is 0.
enum Attribute { kEnd, kModule, kParent, kBase, kExtension, kOffset, kCompressed, kUncompressed };
constexpr int kAttributeCount = 8;

// Callers must ensure that at + 4 does not pass the end. bigEndian chooses whether the first byte
// is the most significant.
std::uint32_t Load32(std::string_view bytes, std::size_t at, bool bigEndian) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint8_t>(bytes[at + (bigEndian ? k : 3 - k)]);
        v = (v << 8) | b;
    }
    return v;
}

std::uint64_t Load64(std::string_view bytes, std::size_t at, bool bigEndian) {
    const std::uint64_t first = Load32(bytes, at, bigEndian);
    const std::uint64_t second = Load32(bytes, at + 4, bigEndian);
    // Joins the two 32-bit halves, with the half stored first being the high one only in
    // big-endian order.
    return bigEndian ? (first << 32) | second : (second << 32) | first;
}

// Each byte multiplies then XORs the running value. The result is masked to 31 bits, so it is
// never negative and Find's modulo gives a valid slot.
std::int32_t HashName(std::string_view name, std::uint32_t seed) {
    for (unsigned char c : name)
        seed = (seed * kHashMultiplier) ^ c;
    return static_cast<std::int32_t>(seed & 0x7FFFFFFF);
}

std::optional<bool> ByteOrderOf(std::string_view header) {
    if (header.size() < 4)
        return std::nullopt;
    // Tries little-endian first. The result says whether the image is big-endian, and nullopt
    // means the magic matches in neither order.
    if (Load32(header, 0, false) == kImageMagic)
        return false;
    if (Load32(header, 0, true) == kImageMagic)
        return true;
    return std::nullopt;
}

} // namespace

// Header words: version at 4 (major in the top 16 bits), table length at 16, locations size at 20
// and strings size at 24. With 1000 entries, 50000 location bytes and 30000 string bytes, size is
// kHeaderSize + 8000 + 80000. A zero table length is refused because Find divides by it.
std::optional<std::uint64_t> RuntimeImageIndex::IndexSize(std::string_view header) {
    if (header.size() < kHeaderSize)
        return std::nullopt;
    auto big = ByteOrderOf(header);
    if (!big || Load32(header, 4, *big) >> 16 != 1) // major version 1
        return std::nullopt;
    const std::uint64_t tableLength = Load32(header, 16, *big);
    const std::uint64_t size =
        kHeaderSize + tableLength * 8 + Load32(header, 20, *big) + Load32(header, 24, *big);
    if (tableLength == 0 || size > kMaxIndexSize)
        return std::nullopt;
    return size;
}

std::optional<RuntimeImageIndex> RuntimeImageIndex::Parse(std::string index) {
    auto size = IndexSize(index);
    // The buffer must hold exactly the header and tables, so a short or over-long read is refused.
    if (!size || *size != index.size())
        return std::nullopt;
    RuntimeImageIndex r;
    r.bigEndian_ = *ByteOrderOf(index);
    r.tableLength_ = Load32(index, 16, r.bigEndian_);
    r.locationsSize_ = Load32(index, 20, r.bigEndian_);
    r.stringsSize_ = Load32(index, 24, r.bigEndian_);
    // The sections follow one another: redirect table, offset table (4 bytes per entry each),
    // location streams, then strings.
    r.redirect_ = kHeaderSize;
    r.offsets_ = r.redirect_ + std::size_t{r.tableLength_} * 4;
    r.locations_ = r.offsets_ + std::size_t{r.tableLength_} * 4;
    r.strings_ = r.locations_ + r.locationsSize_;
    r.index_ = std::move(index);
    return r;
}

std::uint32_t RuntimeImageIndex::U4(std::size_t at) const {
    return Load32(index_, at, bigEndian_);
}

// Offsets point into the string table at NUL-terminated names. An offset outside it reads as
// empty.
std::string_view RuntimeImageIndex::String(std::uint32_t offset) const {
    if (offset >= stringsSize_)
        return {};
    std::string_view table(index_.data() + strings_, stringsSize_);
    std::size_t end = table.find('\0', offset);
    if (end == std::string_view::npos)
        return {}; // unterminated: read as nothing, which no name matches
    return table.substr(offset, end - offset);
}

// Each head byte gives kind = high five bits and length = low three bits + 1. 0x29 is kind 5
// (kOffset) with a 2-byte value. Values are big-endian whatever the image's order. A head byte of
// 0x7 or less ends the stream. Kinds that never appear stay 0.
std::optional<std::vector<std::uint64_t>>
RuntimeImageIndex::Attributes(std::uint32_t offset) const {
    std::vector<std::uint64_t> values(kAttributeCount, 0);
    std::size_t at = offset;
    for (;;) {
        if (at >= locationsSize_)
            return std::nullopt;
        const auto data = static_cast<std::uint8_t>(index_[locations_ + at]);
        if (data <= 0x7)
            return values;
        const int kind = data >> 3;
        const std::size_t length = (data & 0x7u) + 1;
        // Five bits allow kinds up to 31, and those past kUncompressed are refused, as is a value
        // running past the locations.
        if (kind >= kAttributeCount || length > locationsSize_ - at - 1)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t k = 1; k <= length; ++k)
            value = (value << 8) | static_cast<std::uint8_t>(index_[locations_ + at + k]);
        values[kind] = value;
        at += length + 1;
    }
}

// Rebuilds "/module/parent/base.extension" from the attributes, leaving out parts that are 0. A
// perfect hash sends any name, even one not in the image, to some entry, so the entry must be
// checked against the name.
bool RuntimeImageIndex::Matches(const std::vector<std::uint64_t>& a, std::string_view name) const {
    auto part = [&](int kind) -> std::optional<std::string_view> {
        if (a[kind] == 0 || a[kind] > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return String(static_cast<std::uint32_t>(a[kind]));
    };
    std::string expected;
    if (auto module = part(kModule)) {
        expected += '/';
        expected += *module;
        expected += '/';
    }
    if (auto parent = part(kParent)) {
        expected += *parent;
        expected += '/';
    }
    if (auto base = part(kBase))
        expected += *base;
    if (auto extension = part(kExtension)) {
        expected += '.';
        expected += *extension;
    }
    return expected == name;
}

// Builds every entry's name the same way Matches does, skipping entries whose attributes cannot be
// read.
std::vector<std::string> RuntimeImageIndex::Names() const {
    std::vector<std::string> names;
    for (std::uint32_t k = 0; k < tableLength_; ++k) {
        auto attributes = Attributes(U4(offsets_ + std::size_t(k) * 4));
        if (!attributes)
            continue;
        std::string name;
        auto part = [&](int kind, std::string_view before, std::string_view after) {
            if ((*attributes)[kind] == 0 || (*attributes)[kind] >= stringsSize_)
                return;
            name += before;
            name += String(static_cast<std::uint32_t>((*attributes)[kind]));
            name += after;
        };
        part(kModule, "/", "/");
        part(kParent, "", "/");
        part(kBase, "", "");
        part(kExtension, ".", "");
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<RuntimeImageIndex::Location> RuntimeImageIndex::Find(std::string_view name) const {
    const std::int32_t slot =
        HashName(name, kHashMultiplier) % static_cast<std::int32_t>(tableLength_);
    const auto redirect = static_cast<std::int32_t>(U4(redirect_ + std::size_t(slot) * 4));
    std::int64_t index;
    if (redirect < 0)
        index = -std::int64_t{redirect} - 1;
    else if (redirect > 0)
        index = HashName(name, static_cast<std::uint32_t>(redirect)) %
                static_cast<std::int32_t>(tableLength_);
    else
        return std::nullopt;
    // Guards the offset table against an index taken from a redirect word.
    if (index >= tableLength_)
        return std::nullopt;
    auto attributes = Attributes(U4(offsets_ + std::size_t(index) * 4));
    if (!attributes || !Matches(*attributes, name))
        return std::nullopt;
    Location where;
    where.offset = (*attributes)[kOffset];
    where.compressed = (*attributes)[kCompressed];
    where.uncompressed = (*attributes)[kUncompressed];
    return where;
}

std::optional<std::string> DecompressImageResource(std::string_view stored,
                                                   const RuntimeImageIndex& index,
                                                   std::uint64_t uncompressedSize) {
    std::string content(stored);
    // Compressions may be stacked: each layer has a header naming its decompressor.
    for (int layer = 0;; ++layer) {
        // Data without the compressed magic is the finished resource, so a resource that was never
        // compressed skips the loop entirely.
        if (content.size() < kCompressedHeaderSize ||
            Load32(content, 0, index.BigEndian()) != kCompressedMagic)
            break;
        // At most five layers are unwrapped; a sixth header fails.
        if (layer > 4)
            return std::nullopt;
        // A layer's header holds the uncompressed size at 12 and the decompressor name's string
        // offset at 20.
        const std::uint64_t size = Load64(content, 12, index.BigEndian());
        const std::uint32_t decompressor = Load32(content, 20, index.BigEndian());
        // The claimed size is bounded before the output buffer is allocated.
        if (index.String(decompressor) != "zip" || size > kMaxResourceSize ||
            size > content.size() * kMaxDeflateRatio + 64)
            return std::nullopt; // string sharing and any other form: left to javap
        std::string out(static_cast<std::size_t>(size), '\0');
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return std::nullopt;
        z.next_in = reinterpret_cast<Bytef*>(content.data() + kCompressedHeaderSize);
        z.avail_in = static_cast<uInt>(content.size() - kCompressedHeaderSize);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&z, Z_FINISH);
        // Success requires the deflate stream to end and the buffer to be filled exactly. A short
        // or over-long stream fails.
        const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!whole)
            return std::nullopt;
        content = std::move(out);
    }
    // The last layer must match the size recorded in the location.
    if (content.size() != uncompressedSize)
        return std::nullopt;
    return content;
}

// Reads the header to learn the index size, then rereads from offset 0 so the index includes the
// header. The file stays open for later calls to Read.
std::unique_ptr<RuntimeImage> RuntimeImage::Open(const std::filesystem::path& modules) {
    auto image = std::make_unique<RuntimeImage>();
    std::error_code ec;
    image->fileSize_ = std::filesystem::file_size(modules, ec);
    if (ec)
        return nullptr;
    image->file_.open(modules, std::ios::binary);
    if (!image->file_)
        return nullptr;
    std::string header(RuntimeImageIndex::kHeaderSize, '\0');
    if (!image->file_.read(header.data(), static_cast<std::streamsize>(header.size())))
        return nullptr;
    auto size = RuntimeImageIndex::IndexSize(header);
    if (!size || *size > image->fileSize_)
        return nullptr;
    std::string index(static_cast<std::size_t>(*size), '\0');
    image->file_.seekg(0);
    if (!image->file_.read(index.data(), static_cast<std::streamsize>(index.size())))
        return nullptr;
    image->index_ = RuntimeImageIndex::Parse(std::move(index));
    if (!image->index_)
        return nullptr;
    return image;
}

std::optional<std::string> RuntimeImage::Read(const RuntimeImageIndex::Location& where) {
    const std::uint64_t stored = where.compressed ? where.compressed : where.uncompressed;
    // Resource offsets count from the end of the index. A compressed size of 0 means the resource
    // is stored as is.
    const std::uint64_t start = index_->Size() + where.offset;
    // The checks compare stored with fileSize_ - start instead of adding them, so a huge offset
    // cannot wrap past the test.
    if (stored > kMaxResourceSize || where.uncompressed > kMaxResourceSize ||
        where.offset > fileSize_ || start > fileSize_ || stored > fileSize_ - start)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(stored), '\0');
    // Clears eof or fail flags left by an earlier read, which would otherwise make this seek and
    // read fail.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(start));
    if (!file_.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    if (!where.compressed)
        return bytes;
    return DecompressImageResource(bytes, *index_, where.uncompressed);
}

std::optional<std::vector<std::string>> RuntimeImage::ModulesOf(std::string_view package) {
    std::vector<std::string> modules;
    std::string dotted(package);
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    // Packages are looked up dotted, as "/packages/a.b". A missing entry means no module holds the
    // package, which gives an empty list, not an error.
    auto where = index_->Find("/packages/" + dotted);
    if (!where)
        return modules;
    auto content = Read(*where);
    if (!content)
        return std::nullopt;
    // Pairs of numbers in the image's byte order: whether the module holds no class of
    // the package, and the offset of the module's name.
    const bool big = index_->BigEndian();
    // Reads whole 8-byte records; a partial trailing record is ignored.
    for (std::size_t at = 0; at + 8 <= content->size(); at += 8) {
        if (Load32(*content, at, big) != 0)
            continue;
        std::string_view module = index_->String(Load32(*content, at + 4, big));
        if (!module.empty())
            modules.emplace_back(module);
    }
    return modules;
}

// "a/b/C" looks up package "a/b", then tries "/m/a/b/C.class" in each listed module m. The first
// entry found wins. A read failure gives Unreadable, and a class found nowhere keeps the result's
// default status.
ImageResource RuntimeImage::ReadClass(std::string_view internalName) {
    ImageResource result;
    const std::size_t slash = internalName.rfind('/');
    if (slash == std::string_view::npos)
        return result; // the image holds no class of the unnamed package
    auto modules = ModulesOf(internalName.substr(0, slash));
    if (!modules) {
        result.status = ImageLookup::Unreadable;
        return result;
    }
    for (const std::string& module : *modules) {
        std::string name = "/" + module + "/" + std::string(internalName) + ".class";
        auto where = index_->Find(name);
        if (!where)
            continue;
        auto bytes = Read(*where);
        if (!bytes) {
            result.status = ImageLookup::Unreadable;
            return result;
        }
        result.status = ImageLookup::Found;
        result.bytes = std::move(*bytes);
        return result;
    }
    return result;
}

} // namespace kf::ejb
