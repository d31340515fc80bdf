// The data folder a run uses and its analytics outbox (the outside
// services themselves are chosen in outside_services.cpp).
#include <cstdio>
#include <iostream>

#include "app/options.h"
#include "engine/data_dir.h"

namespace App {

// The window, the outbox and --events all resolve the folder here, so they agree on it for the
// same options.
std::filesystem::path DataDirectory(const Options& options) {
    return options.dataDir.empty() ? Engine::DefaultDataDirectory()
                                   : std::filesystem::path(options.dataDir);
}

// RunWindow passes the puzzle text as start: a plain start keeps progress, a directly opened board
// only with an explicit --data-dir.
bool KeepsProgress(const Options& options, const std::string& start) {
    return start.empty() || !options.dataDir.empty();
}

// The callback holds log by reference, so log must outlive it.
std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(const Options& options, Engine::Log& log) {
    return OpenAnalytics(options, [&log](const std::string& message) { log.Error(message); });
}

// Takes a callback because RunWindow opens the outbox before the runtime's log exists.
std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(const Options& options,
                                                        std::function<void(const std::string&)> complain) {
    return Engine::OpenAnalyticsOutbox(DataDirectory(options), RINGFOLIO_VERSION, std::move(complain));
}

int PrintEvents(const Options& options) {
    std::vector<nlohmann::ordered_json> rows;
    const std::filesystem::path file = Engine::AnalyticsOutboxFile(DataDirectory(options));
    // Rows are collected before any is printed, so a read error leaves stdout empty.
    if (auto error = Engine::ReadAnalyticsOutbox(file, rows)) {
        std::fprintf(stderr, "ringfolio: %s\n", error->c_str());
        return 1;
    }
    for (const auto& row : rows) std::cout << row.dump() << "\n";
    return std::cout.good() ? 0 : 1;
}

}  // namespace App
