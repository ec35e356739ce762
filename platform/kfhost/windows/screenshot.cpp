/*
 * Captures a window's on-screen pixels into a 32-bit top-down DIB section, turns them into PNG
 * scanlines of one filter byte plus RGB, deflates those with zlib and writes a minimal PNG of
 * IHDR, IDAT and IEND chunks. Put32 writes the big-endian integers PNG needs, and Chunk frames
 * each chunk with its length and CRC. WriteScreenshot runs the capture first and the encoding
 * after it.
 */
#include "screenshot.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace kf::kfhost {
namespace {

// Most significant byte first, so 13 becomes the bytes 00 00 00 0D.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& png, const char* type,
           const std::vector<unsigned char>& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers the four type bytes and the data but not the length, which is why `start` is
    // taken after the length is written.
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    Put32(png, static_cast<std::uint32_t>(crc));
}

} // namespace

bool WriteScreenshot(HWND window, const std::filesystem::path& file, int& width, int& height,
                     std::string& error) {
    RECT r{};
    // An empty or inverted rectangle is refused before any GDI object is made.
    if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) {
        error = "the window has no area";
        return false;
    }
    width = r.right - r.left;
    height = r.bottom - r.top;
    // RDW_UPDATENOW paints the window and its children at once, so the copy below sees current
    // content.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // GetWindowDC covers the whole window, title and border included, matching the GetWindowRect
    // size.
    HDC source = GetWindowDC(window);
    HDC canvas = CreateCompatibleDC(source);
    HBITMAP picture = CreateDIBSection(canvas, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (picture && bits) {
        HGDIOBJ old = SelectObject(canvas, picture);
        drawn = BitBlt(canvas, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // Finishes pending GDI work so the blit is in `bits` before they are read through the
        // pointer.
        GdiFlush();
        SelectObject(canvas, old);
    }
    std::vector<unsigned char> rows;
    if (drawn) {
        // Each row: filter type 0, then red, green, blue.
        const auto* bgra = static_cast<const unsigned char*>(bits);
        // For example, a 100x50 window needs 50 * (1 + 300) = 15050 bytes.
        rows.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
        for (int y = 0; y < height; ++y) {
            rows.push_back(0);
            for (int x = 0; x < width; ++x) {
                // 32-bit DIB rows have no padding, so the stride is width * 4; pixels are stored
                // B, G, R, A, so alpha is dropped and the order is reversed.
                const unsigned char* p = bgra + (static_cast<std::size_t>(y) * width + x) * 4;
                rows.insert(rows.end(), {p[2], p[1], p[0]});
            }
        }
    }
    // The GDI objects are released before the `drawn` check, so they are freed on failure too.
    if (picture)
        DeleteObject(picture);
    DeleteDC(canvas);
    ReleaseDC(window, source);
    if (!drawn) {
        error = "the window could not be drawn";
        return false;
    }

    // compressBound gives the worst-case size; the buffer is cut to the real size once compress2
    // reports it.
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_SPEED) != Z_OK) {
        error = "the picture could not be compressed";
        return false;
    }
    packed.resize(packedSize);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // One stream check after the write catches both a file that would not open and a write that
    // failed.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace kf::kfhost
