#pragma once
// The one way outside services reach the game: callbacks and events are
// posted here, from any thread, and run on the main thread at one fixed
// point of the frame (Runtime::RunFrame, after the UI events and before the
// frame hooks). A delay is counted in unscaled time, so a paused game still
// gets its deliveries; simulated services use it for their "network" time.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace Engine {

class DeliveryQueue {
public:
    using Delivery = std::function<void()>;

    // Runs at the first delivery point at least `delaySeconds` of unscaled
    // time from the last one; never inside this call.
    void Post(Delivery delivery, double delaySeconds = 0);

    // Main thread, once per frame: everything due by `unscaledTime`, in order
    // of due time, then of posting. Deliveries posted meanwhile wait for the
    // next frame.
    void RunDue(double unscaledTime);

    size_t Pending() const;
    // The unscaled time the earliest pending delivery is due; infinity when
    // none is.
    double NextDue() const;
    // Called after every Post, on the posting thread: a loop asleep until
    // its next frame wakes to deliver.
    void SetWake(std::function<void()> wake);
    // Drops everything pending (the runtime's end).
    void Clear();

private:
    mutable std::mutex mutex_;
    double now_ = 0;
    std::uint64_t sequence_ = 0;
    std::map<std::pair<double, std::uint64_t>, Delivery> pending_;
    std::function<void()> wake_;
};

}  // namespace Engine
