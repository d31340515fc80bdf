#pragma once
// The custom-event analytics service. The game sends and forgets: it never
// waits on a send and ignores whether the service kept the event.

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

using AnalyticsValue = std::variant<std::string, int>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // in the order they were added
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void SendCustomEvent(const AnalyticsEvent& event) = 0;
};

// Keeps every event in memory: the default until a backend is chosen, and
// the sink tests read.
class MemoryAnalytics final : public AnalyticsService {
public:
    void SendCustomEvent(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;
};

}  // namespace Engine
