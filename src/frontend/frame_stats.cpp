/*
 * Picks percentiles by rank from sorted samples; RollingTimes drops its oldest times beyond
 * capacity_ and sorts a copy at each Summary.
 */
#include "frontend/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace Frontend {

TimeSummary Summarise(std::vector<double> milliseconds) {
    if (milliseconds.empty()) return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    auto rank = [&](double fraction) {
        // For 60 samples, 0.5 gives rank 30 and 0.99 gives ceil(59.4) = 60, the slowest.
        const auto index = static_cast<size_t>(std::ceil(fraction * milliseconds.size()));
        return milliseconds[std::clamp<size_t>(index, 1, milliseconds.size()) - 1];
    };
    return {rank(0.5), rank(0.99)};
}

void RollingTimes::Add(double milliseconds) {
    samples_.push_back(milliseconds);
    while (samples_.size() > capacity_) samples_.pop_front();
}

TimeSummary RollingTimes::Summary() const { return Summarise({samples_.begin(), samples_.end()}); }

}  // namespace Frontend
