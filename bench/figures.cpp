#include "figures.h"

#include <algorithm>
#include <cstdio>

namespace kf::bench {

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Targets::Report(const std::string& what, double milliseconds, double targetMilliseconds) {
    const bool met = milliseconds <= targetMilliseconds;
    if (!met)
        ++misses_;
    std::printf("  %-58s %8.2f ms (target <= %.0f ms)%s\n", what.c_str(), milliseconds,
                targetMilliseconds, met ? "" : "  MISSED");
}

void Targets::ReportValue(const std::string& what, double value, double target, const char* unit) {
    const bool met = value <= target;
    if (!met)
        ++misses_;
    std::printf("  %-58s %8.2f %s (target <= %.0f %s)%s\n", what.c_str(), value, unit, target, unit,
                met ? "" : "  MISSED");
}

} // namespace kf::bench
