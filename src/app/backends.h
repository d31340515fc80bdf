#pragma once
// Every backend a run uses is chosen here, whatever its mode: the progress
// store and the analytics sink (the data folder's, the page's, or in memory)
// and the outside services (simulated, on screen). Which front end runs,
// the window or the headless runner, is the mode itself (main.cpp).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/services/simulated_services.h"
#include "engine/store/sqlite_store.h"

namespace App {

// The data folder the options name, or the user's.
std::filesystem::path DataDirectory(const Options& options);
// False for a board opened straight from a level record (`start`, the
// --puzzle value in effect) with no --data-dir: a try-out that keeps
// nothing, so it runs on an in-memory store and sends no analytics.
bool KeepsProgress(const Options& options, const std::string& start);

// The data folder's store; its diagnostics go to `log` (stderr when empty).
std::unique_ptr<Engine::SqlitePreferencesStore> OpenDataFolderStore(const Options& options,
                                                                    Engine::StoreLog log = {});
// The analytics backend of a run that keeps progress: the outbox in the
// data folder. Its one complaint goes to `log` (or to `complain`, from
// another thread).
std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(const Options& options, Engine::Log& log);
std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(
    const Options& options, std::function<void(const std::string&)> complain);

// A run's store and analytics sink. One that `keeps` progress gets the data
// folder's (the store's diagnostics to `storeLog`, stderr when empty); on
// the web page, the page's store; otherwise both stay in memory.
struct ProgressBackends {
    std::unique_ptr<Engine::PreferencesStore> store;
    std::unique_ptr<Engine::AnalyticsService> analytics;
};
ProgressBackends ChooseProgressBackends(Engine::Runtime& runtime, const Options& options,
                                        bool keeps, Engine::StoreLog storeLog = {});

// The simulated outside services, on screen, configured from the service
// settings. Every mode that plays calls it.
Engine::SimulatedServices InstallOutsideServices(Engine::Runtime& runtime);

}  // namespace App
