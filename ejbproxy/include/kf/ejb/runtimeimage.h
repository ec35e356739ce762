#pragma once
// The JDK's runtime image (lib/modules of JDK 9 and later): its index is read once, each
// class is read from its offset when asked for. Resources stored plainly or compressed
// with zip are read; any other compression leaves the class unreadable here.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf::ejb {

enum class ImageLookup {
    Found,
    Absent,     // the image holds no such class
    Unreadable, // the image holds it, in a form this reader does not read
};

struct ImageResource {
    ImageLookup status = ImageLookup::Absent;
    std::string bytes;
};

// The index of an image: header, hash tables, location attributes and strings, checked
// as a whole when built; every offset is checked again where it is used.
class RuntimeImageIndex {
public:
    // nullopt when the bytes do not start with a whole, consistent index.
    static std::optional<RuntimeImageIndex> Parse(std::string index);
    // The size of the index that the header in `header` (at least kHeaderSize bytes)
    // announces; nullopt when it is no image header.
    static std::optional<std::uint64_t> IndexSize(std::string_view header);
    static constexpr std::size_t kHeaderSize = 28;

    struct Location {
        std::uint64_t offset = 0;     // from the end of the index
        std::uint64_t compressed = 0; // 0: stored plainly
        std::uint64_t uncompressed = 0;
    };
    // The resource of this full name ("/java.base/java/lang/Object.class").
    std::optional<Location> Find(std::string_view name) const;
    // A string of the string table; empty when the offset is outside it.
    std::string_view String(std::uint32_t offset) const;
    // Every resource's full name, in table order (for tools and tests).
    std::vector<std::string> Names() const;
    std::uint64_t Size() const { return index_.size(); }
    bool BigEndian() const { return bigEndian_; }

private:
    std::uint32_t U4(std::size_t at) const;
    std::optional<std::vector<std::uint64_t>> Attributes(std::uint32_t offset) const;
    bool Matches(const std::vector<std::uint64_t>& attributes, std::string_view name) const;

    std::string index_;
    bool bigEndian_ = false;
    std::uint32_t tableLength_ = 0;
    std::size_t redirect_ = 0, offsets_ = 0, locations_ = 0, strings_ = 0;
    std::uint32_t locationsSize_ = 0, stringsSize_ = 0;
};

// Turns a compressed resource back into its bytes; nullopt when it is not zip-compressed
// (or not only), or is damaged.
std::optional<std::string> DecompressImageResource(std::string_view stored,
                                                   const RuntimeImageIndex& index,
                                                   std::uint64_t uncompressedSize);

class RuntimeImage {
public:
    // nullopt when the file cannot be opened or holds no readable index.
    static std::unique_ptr<RuntimeImage> Open(const std::filesystem::path& modules);

    // The class file of an internal name ("java/util/Map$Entry").
    ImageResource ReadClass(std::string_view internalName);
    const RuntimeImageIndex& Index() const { return *index_; }

private:
    std::optional<std::string> Read(const RuntimeImageIndex::Location& where);
    // The modules the package directory names as holding classes of a package
    // ("java/lang"); nullopt when the directory's entry cannot be read.
    std::optional<std::vector<std::string>> ModulesOf(std::string_view package);

    std::ifstream file_;
    std::uint64_t fileSize_ = 0;
    std::optional<RuntimeImageIndex> index_;
};

} // namespace kf::ejb
