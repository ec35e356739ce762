// A window's picture as a PNG file, for scenarios that show what the user sees.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace kf::kfhost {

// Draws the window as it is on screen and writes it as an 8-bit RGB PNG; false with `error`
// when it cannot be captured or written.
bool WriteScreenshot(HWND window, const std::filesystem::path& file, int& width, int& height,
                     std::string& error);

} // namespace kf::kfhost
