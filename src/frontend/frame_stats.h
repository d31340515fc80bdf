#pragma once
// Frame-time bookkeeping for the overlay and the benchmark mode.

#include <cstddef>
#include <deque>
#include <vector>

namespace Frontend {

struct TimeSummary {
    double median = 0;
    double p99 = 0;
};

// Nearest-rank percentiles of milliseconds; zeros for no samples.
TimeSummary Summarise(std::vector<double> milliseconds);

// The last few frames' times, for a steady read-out.
class RollingTimes {
public:
    explicit RollingTimes(size_t capacity = 60) : capacity_(capacity) {}
    void Add(double milliseconds);
    TimeSummary Summary() const;

private:
    size_t capacity_;
    std::deque<double> samples_;
};

}  // namespace Frontend
