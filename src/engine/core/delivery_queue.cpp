/*
 * Keeps posted callbacks until the engine's clock reaches their due time, then runs them. Entries
 * sort by due time and then by posting number, so equal deadlines run in the order posted. One
 * mutex guards the entries, the clock and the wake hook; callbacks and hook run after it is
 * released, so either may post again without a deadlock.
 */
#include "platform/engine/delivery_queue.h"

#include <limits>
#include <vector>

namespace Engine {

void DeliveryQueue::Post(Delivery delivery, double delaySeconds) {
    if (!delivery) return;
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        // Counted from the time given to the last RunDue; a negative delay counts as none.
        const double due = now_ + (delaySeconds > 0 ? delaySeconds : 0);
        pending_.emplace(std::make_pair(due, sequence_++), std::move(delivery));
        wake = wake_;
    }
    if (wake) wake();
}

double DeliveryQueue::NextDue() const {
    std::lock_guard lock(mutex_);
    return pending_.empty() ? std::numeric_limits<double>::infinity()
                            : pending_.begin()->first.first;
}

void DeliveryQueue::SetWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void DeliveryQueue::RunDue(double unscaledTime) {
    std::vector<Delivery> due;
    {
        std::lock_guard lock(mutex_);
        now_ = unscaledTime;
        // A small tolerance so a delay of k frames is not lost to rounding.
        auto end = pending_.upper_bound({unscaledTime + 1e-9, UINT64_MAX});
        for (auto it = pending_.begin(); it != end; ++it) due.push_back(std::move(it->second));
        pending_.erase(pending_.begin(), end);
    }
    for (Delivery& delivery : due) delivery();
}

size_t DeliveryQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void DeliveryQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace Engine
