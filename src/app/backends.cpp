/*
 * Turns a run's options into the store, the analytics sink and the outside services that a runtime
 * works with. The store and the analytics outbox both open in the folder that DataDirectory
 * resolves, so one option moves them together. The answer of KeepsProgress is meant to be passed
 * to ChooseProgressBackends as `keeps`. That function hands the backends to the caller, who still
 * has to install them, while InstallOutsideServices installs into the runtime itself.
 */
#include "app/backends.h"

#include "content/service_settings.h"
#include "engine/store/analytics_outbox.h"
#include "engine/store/data_dir.h"
#include "engine/store/memory_store.h"
#include "platform/engine/engine.h"
#if defined(__EMSCRIPTEN__) && defined(RINGFOLIO_HAS_FRONTEND)
#include "frontend/web_page.h"
#endif

namespace App {

std::filesystem::path DataDirectory(const Options& options) {
    return options.dataDir.empty() ? Engine::DefaultDataDirectory()
                                   : std::filesystem::path(options.dataDir);
}

bool KeepsProgress(const Options& options, const std::string& start) {
    return start.empty() || !options.dataDir.empty();
}

std::unique_ptr<Engine::SqlitePreferencesStore> OpenDataFolderStore(const Options& options,
                                                                    Engine::StoreLog log) {
    return Engine::OpenPreferencesStore(DataDirectory(options), std::move(log));
}

// The callback holds `log` by reference, so the log must outlive the returned service.
std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(const Options& options, Engine::Log& log) {
    return OpenAnalytics(options, [&log](const std::string& message) { log.Error(message); });
}

std::unique_ptr<Engine::AnalyticsService> OpenAnalytics(
    const Options& options, std::function<void(const std::string&)> complain) {
    return Engine::OpenAnalyticsOutbox(DataDirectory(options), RINGFOLIO_VERSION,
                                       std::move(complain));
}

ProgressBackends ChooseProgressBackends(Engine::Runtime& runtime, const Options& options,
                                        bool keeps, Engine::StoreLog storeLog) {
    ProgressBackends chosen;
#if defined(__EMSCRIPTEN__) && defined(RINGFOLIO_HAS_FRONTEND)
    (void)options;
    (void)keeps;
    (void)storeLog;
    // The page always plays, and keeps its progress in the browser.
    chosen.store = Frontend::WebPage::OpenStore(runtime);
    // Only the progress persists on the page; the analytics sink there is in memory.
    chosen.analytics = std::make_unique<Engine::MemoryAnalytics>();
#else
    if (keeps) {
        chosen.store = OpenDataFolderStore(options, std::move(storeLog));
        chosen.analytics = OpenAnalytics(options, runtime.log);
    } else {
        // Store and sink are switched together, so a try-out cannot leave events in the outbox
        // while its progress is dropped. `storeLog` goes unused on this path.
        chosen.store = std::make_unique<Engine::MemoryPreferencesStore>();
        chosen.analytics = std::make_unique<Engine::MemoryAnalytics>();
    }
#endif
    return chosen;
}

Engine::SimulatedServices InstallOutsideServices(Engine::Runtime& runtime) {
    const Services::ServiceSettings& settings = Services::GameServiceSettings();
    Engine::SimulatedServiceOptions options;
    options.onScreen = true;
    options.loadSeconds = settings.loadSeconds;
    options.loadFailureRate = settings.loadFailureRate;
    options.videoSeconds = settings.videoSeconds;
    options.videoNetworkSupported = settings.videoNetworkSupported;
    for (const auto& product : settings.products)
        options.products.push_back({product.id, product.title, product.price});
    // An empty account list in the settings leaves the default of SimulatedServiceOptions in place
    // instead of clearing it.
    if (!settings.accounts.empty()) options.accounts = settings.accounts;
    return Engine::InstallSimulatedServices(runtime, std::move(options));
}

}  // namespace App
