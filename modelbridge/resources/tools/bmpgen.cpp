// Turns the plug-in's picture source (bitmaps/glyphs.txt and bitmaps/strips.txt) into one
// 24-bit BMP file per strip, strip<id>.bmp, and one 16 x 16 icon per "icon" line,
// icon<id>.ico, for the resource script. A build-time tool of the
// build machine: plain C++, no library of the project.
//   bmpgen <glyphs.txt> <strips.txt> <output folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Glyphs are 16 x 16 characters; a strip may be 15 rows high, and then the glyphs' last row is not
// drawn.
constexpr int kSize = 16;
// The colour of '+' pixels, given as RGB, with the blue byte written first.
constexpr std::uint32_t kDark = 0x303030;

using Glyph = std::vector<std::string>;

// A glyph name together with the colour of its '#' pixels.
struct Image {
    std::string glyph;
    std::uint32_t colour = 0;
};

struct Icon {
    int id = 0;
    Image image;
};

struct Strip {
    int id = 0;
    int height = kSize;
    // The colour of strip pixels that are neither '#' nor '+'.
    std::uint32_t background = 0;
    std::vector<Image> images;
};

// Always returns false, so a caller can fail with a single return statement.
bool Fail(const std::string& message) {
    std::cerr << "bmpgen: " << message << "\n";
    return false;
}

bool ReadGlyphs(const char* path, std::map<std::string, Glyph>& glyphs) {
    std::ifstream in(path);
    if (!in)
        return Fail(std::string("cannot read ") + path);
    std::string line;
    Glyph* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("glyph ", 0) == 0) {
            // A "glyph <name>" line starts that glyph; a repeated name adds rows to the same entry
            // and then fails the row check once it has 16.
            current = &glyphs[line.substr(6)];
            continue;
        }
        // A row must follow a glyph line, be exactly 16 characters long, and not be a seventeenth
        // row.
        if (!current || line.size() != kSize || current->size() == kSize)
            return Fail("bad glyph row: " + line);
        current->push_back(line);
    }
    // A glyph with fewer than 16 rows is caught only here, after the whole file has been read.
    for (const auto& [name, rows] : glyphs)
        if (rows.size() != kSize)
            return Fail("glyph " + name + " is not 16 rows high");
    return true;
}

bool ReadStrips(const char* path, std::vector<Strip>& strips, std::vector<Icon>& icons) {
    std::ifstream in(path);
    if (!in)
        return Fail(std::string("cannot read ") + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first, second;
        words >> first;
        if (first == "strip") {
            Strip strip;
            std::string background;
            // The expected line is "strip <id> <height> <hex background>", and the height must be
            // 15 or 16.
            if (!(words >> strip.id >> strip.height >> background) ||
                (strip.height != 15 && strip.height != 16))
                return Fail("bad strip line: " + line);
            // Colours are hexadecimal RRGGBB: FF0000 is stored as the bytes 00 00 FF, which is red
            // in BMP order.
            strip.background = std::stoul(background, nullptr, 16);
            strips.push_back(strip);
        } else if (first == "icon") {
            Icon icon;
            std::string colour;
            if (!(words >> icon.id >> icon.image.glyph >> colour))
                return Fail("bad icon line: " + line);
            icon.image.colour = std::uint32_t(std::stoul(colour, nullptr, 16));
            icons.push_back(icon);
        } else if (!strips.empty() && (words >> second)) {
            strips.back().images.push_back({first, std::uint32_t(std::stoul(second, nullptr, 16))});
        } else {
            return Fail("bad image line: " + line);
        }
    }
    return true;
}

void Put16(std::string& out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Write(const Strip& strip, const std::map<std::string, Glyph>& glyphs,
           const std::string& folder) {
    const int width = kSize * int(strip.images.size());
    // Each row is rounded up to a multiple of four bytes: 2 images give width 32 and 96 bytes per
    // row.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t pixels = std::uint32_t(rowBytes * strip.height);
    std::string out = "BM";
    // The size is the 54-byte header (14 for the file header plus 40 for the info header) plus the
    // pixels; next come the reserved field and the pixel offset of 54.
    Put32(out, 54 + pixels);
    Put32(out, 0);
    Put32(out, 54);
    // The info header follows: size 40, width, a positive height meaning bottom-up rows, 1 plane,
    // 24 bits, no compression, the image size, and 2835 pixels per metre (about 72 dpi) on both
    // axes.
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(strip.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixels);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // Rows are written bottom-up, so with height 15 the loop starts at glyph row 14 and row 15 is
    // never written.
    for (int y = strip.height - 1; y >= 0; --y) { // bottom-up
        std::string row;
        for (const Image& image : strip.images) {
            const auto glyph = glyphs.find(image.glyph);
            // An unknown glyph stops the strip before any file is opened.
            if (glyph == glyphs.end())
                return Fail("unknown glyph " + image.glyph);
            for (int x = 0; x < kSize; ++x) {
                const char c = glyph->second[std::size_t(y)][std::size_t(x)];
                const std::uint32_t rgb = c == '#'   ? image.colour
                                          : c == '+' ? kDark
                                                     : strip.background;
                row += char(rgb & 0xFF); // blue, green, red
                row += char((rgb >> 8) & 0xFF);
                row += char((rgb >> 16) & 0xFF);
            }
        }
        // Pads the row with zero bytes up to rowBytes.
        row.resize(std::size_t(rowBytes), '\0');
        out += row;
    }
    const std::string path = folder + "/strip" + std::to_string(strip.id) + ".bmp";
    std::ofstream file(path, std::ios::binary);
    file << out;
    return file.good() || Fail("cannot write " + path);
}

// A 32-bit icon with its mask: the glyph's background is transparent.
bool WriteIcon(const Icon& icon, const std::map<std::string, Glyph>& glyphs,
               const std::string& folder) {
    const auto glyph = glyphs.find(icon.image.glyph);
    if (glyph == glyphs.end())
        return Fail("unknown glyph " + icon.image.glyph);
    // The colour data is 16 x 16 x 4 = 1024 bytes; the AND mask uses one bit per pixel with rows
    // padded to 4 bytes, 16 x 4 = 64 bytes.
    const std::uint32_t pixels = kSize * kSize * 4, mask = kSize * 4;
    const std::uint32_t size = 40 + pixels + mask;
    std::string out;
    // The icon directory holds reserved 0, type 1 (icon) and count 1; the single entry holds 16 x
    // 16, no palette, 1 plane, 32 bits, the data size and offset 22 (6 + 16).
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += char(kSize);
    out += char(kSize);
    out += char(0);
    out += char(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, size);
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, kSize);
    // The height is doubled because the image data holds the colour rows followed by the mask
    // rows.
    Put32(out, kSize * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, pixels + mask);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    std::string andMask;
    for (int y = kSize - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < kSize; ++x) {
            const char c = glyph->second[std::size_t(y)][std::size_t(x)];
            // Every pixel that is not '#' gets kDark; '.' pixels are made transparent by alpha 0
            // and a set mask bit.
            const std::uint32_t rgb = c == '#' ? icon.image.colour : kDark;
            const bool clear = c == '.';
            out += char(rgb & 0xFF);
            out += char((rgb >> 8) & 0xFF);
            out += char((rgb >> 16) & 0xFF);
            out += char(clear ? 0 : 0xFF);
            if (clear)
                bits |= 0x80000000u >> x;
        }
        andMask += char(bits >> 24);
        andMask += char((bits >> 16) & 0xFF);
        andMask += char(0);
        andMask += char(0);
    }
    out += andMask;
    const std::string path = folder + "/icon" + std::to_string(icon.id) + ".ico";
    std::ofstream file(path, std::ios::binary);
    file << out;
    return file.good() || Fail("cannot write " + path);
}

} // namespace

// Exits with 2 for wrong arguments, 1 at the first failure to read input or write a file, and 0
// when every strip and icon has been written.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: bmpgen <glyphs.txt> <strips.txt> <output folder>\n";
        return 2;
    }
    std::map<std::string, Glyph> glyphs;
    std::vector<Strip> strips;
    std::vector<Icon> icons;
    if (!ReadGlyphs(argv[1], glyphs) || !ReadStrips(argv[2], strips, icons))
        return 1;
    for (const Strip& strip : strips)
        if (!Write(strip, glyphs, argv[3]))
            return 1;
    for (const Icon& icon : icons)
        if (!WriteIcon(icon, glyphs, argv[3]))
            return 1;
    return 0;
}
