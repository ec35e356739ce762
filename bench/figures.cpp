/*
 * Turns timed runs into reported figures. Durations become milliseconds, and MedianOf takes the
 * median of the runs counted after the warm-ups. MedianMs wraps a prepare and run pair as
 * MedianOf's measure callback. Targets prints each figure against its target and counts a failed
 * figure or one above its target as a miss.
 */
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
    // An odd count takes the middle value; an even count averages the two middle ones, e.g. {1, 2,
    // 3, 10} gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianOf(int runs, int warmUps, const std::function<double(int run)>& measure) {
    std::vector<double> ms;
    for (int i = 0; i < warmUps + runs; ++i) {
        const double m = measure(i);
        // One failed run, warm-ups included, ends the whole series, so no median is taken of the
        // remaining runs.
        if (m < 0)
            return kFailedRun;
        if (i >= warmUps)
            ms.push_back(m);
    }
    return Median(ms);
}

double MedianMs(int runs, int warmUps, const std::function<void()>& prepare,
                const std::function<bool()>& run) {
    return MedianOf(runs, warmUps, [&](int) {
        // prepare runs before start is taken, so its time stays out of the figure.
        prepare();
        const auto start = std::chrono::steady_clock::now();
        if (!run())
            return kFailedRun;
        return Milliseconds(std::chrono::steady_clock::now() - start);
    });
}

void Targets::Report(const std::string& what, double milliseconds, double targetMilliseconds) {
    if (milliseconds < 0) {
        ++misses_;
        std::printf("  %-58s   failed (target <= %.0f ms)  MISSED\n", what.c_str(),
                    targetMilliseconds);
        return;
    }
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
