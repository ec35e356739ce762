// Runs a program to its end for a benchmark, its output discarded, and tells how long it took,
// how much memory it used at most and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kf::bench {

struct ChildRun {
    bool started = false;
    double seconds = 0;
    long peakKiB = 0;  // the largest resident size seen (sampled every 2 ms)
    int exitCode = -1; // -1 when it did not start or did not exit normally
};

// argv[0] is looked up on PATH; dir, when given, is the program's working folder.
ChildRun RunChild(const std::vector<std::string>& argv, const std::filesystem::path& dir = {});

} // namespace kf::bench
