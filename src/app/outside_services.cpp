/*
 * Copies the game's service settings into the options of the engine's simulated services and
 * installs those on the given runtime.
 */
#include "app/outside_services.h"

#include "platform/engine/engine.h"
#include "content/service_settings.h"

namespace App {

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
    // An empty list keeps the accounts that SimulatedServiceOptions starts with, instead of
    // replacing them with none.
    if (!settings.accounts.empty()) options.accounts = settings.accounts;
    return Engine::InstallSimulatedServices(runtime, std::move(options));
}

}  // namespace App
