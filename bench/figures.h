// What the benchmarks share to report a figure: milliseconds of a duration, the median of a
// run's figures, and a report line per figure with its target that counts the misses.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kf::bench {

double Milliseconds(std::chrono::steady_clock::duration d);

double Median(std::vector<double> values);

class Targets {
public:
    // Prints "  <what>  <value> ms (target <= <target> ms)", marked MISSED above the target.
    void Report(const std::string& what, double milliseconds, double targetMilliseconds);
    // The same for a figure of another unit ("MB", ...).
    void ReportValue(const std::string& what, double value, double target, const char* unit);
    int Misses() const { return misses_; }

private:
    int misses_ = 0;
};

} // namespace kf::bench
