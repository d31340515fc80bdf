#pragma once
// The analytics backends chosen at start-up: the durable local outbox (its
// own SQLite file in the data folder, never the preferences store), which an
// uploader would send on; and a tap that remembers what was sent since it was
// last asked, for the automation driver's "events" command.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// One row a event: name, parameters in the order they were added, the time
// it was sent and the game's build. Sending never fails the game: a file
// that cannot be opened or written (full disk, not an outbox) loses the
// event and says so once through `logError`.
class SqliteAnalyticsOutbox final : public AnalyticsService {
public:
    using Clock = std::function<double()>;  // seconds since the Unix epoch
    SqliteAnalyticsOutbox(std::filesystem::path file, std::string build,
                          std::function<void(const std::string&)> logError, Clock clock = {});
    ~SqliteAnalyticsOutbox() override;
    SqliteAnalyticsOutbox(const SqliteAnalyticsOutbox&) = delete;
    SqliteAnalyticsOutbox& operator=(const SqliteAnalyticsOutbox&) = delete;

    void SendCustomEvent(const AnalyticsEvent& event) override;
    bool IsOpen() const { return db_ != nullptr; }

private:
    void Fail(const std::string& what);

    std::filesystem::path file_;
    std::string build_;
    std::function<void(const std::string&)> logError_;
    Clock clock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    bool reported_ = false;
};

// The event as an uploader would send it:
// {"name":...,"parameters":{...in order...},"time":...,"build":...}.
nlohmann::ordered_json EventJson(const AnalyticsEvent& event, double time,
                                 const std::string& build);

// Every row of the outbox file as JSON lines, oldest first; an error when
// the file exists but is not a readable outbox. A missing file holds none.
std::optional<std::string> ReadAnalyticsOutbox(const std::filesystem::path& file,
                                               std::vector<nlohmann::ordered_json>& rows);

// Passes every event on and keeps a copy until TakeSent.
class AnalyticsTap final : public AnalyticsService {
public:
    explicit AnalyticsTap(std::unique_ptr<AnalyticsService> inner) : inner_(std::move(inner)) {}
    void SendCustomEvent(const AnalyticsEvent& event) override;
    std::vector<AnalyticsEvent> TakeSent();

private:
    std::unique_ptr<AnalyticsService> inner_;
    std::vector<AnalyticsEvent> sent_;
};

}  // namespace Engine
