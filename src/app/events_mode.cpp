// --events: the analytics outbox of the data folder as JSON lines.
#include <cstdio>
#include <iostream>

#include "app/backends.h"
#include "engine/store/analytics_outbox.h"
#include "engine/store/data_dir.h"

namespace App {

int PrintEvents(const Options& options) {
    std::vector<nlohmann::ordered_json> rows;
    const std::filesystem::path file = Engine::AnalyticsOutboxFile(DataDirectory(options));
    if (auto error = Engine::ReadAnalyticsOutbox(file, rows)) {
        std::fprintf(stderr, "ringfolio: %s\n", error->c_str());
        return 1;
    }
    for (const auto& row : rows) std::cout << row.dump() << "\n";
    return std::cout.good() ? 0 : 1;
}

}  // namespace App
