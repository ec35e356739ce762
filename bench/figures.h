// What the benchmarks share to report a figure: milliseconds of a duration, the median of a
// run's figures (and of timed runs after a warm-up), and a report line per figure with its
// target that counts the misses.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kf::bench {

double Milliseconds(std::chrono::steady_clock::duration d);

double Median(std::vector<double> values);

// The figure of a series in which a run did not do its work: reported as failed, and a miss.
inline constexpr double kFailedRun = -1;

// The median of `runs` figures of `measure` after `warmUps` that are not counted. `measure`
// gets the run's number (warm-ups included) and returns milliseconds, or a negative figure
// when the run failed, which ends the series with kFailedRun.
double MedianOf(int runs, int warmUps, const std::function<double(int run)>& measure);

// The median milliseconds of `run` over `runs` runs after `warmUps`, each after an untimed
// `prepare`; kFailedRun as soon as a run returns false.
double MedianMs(int runs, int warmUps, const std::function<void()>& prepare,
                const std::function<bool()>& run);

class Targets {
public:
    // Prints "  <what>  <value> ms (target <= <target> ms)", marked MISSED above the target;
    // a negative figure (kFailedRun) prints as failed and is a miss.
    void Report(const std::string& what, double milliseconds, double targetMilliseconds);
    // The same for a figure of another unit ("MB", ...).
    void ReportValue(const std::string& what, double value, double target, const char* unit);
    int Misses() const { return misses_; }

private:
    int misses_ = 0;
};

} // namespace kf::bench
