/*
 * Puts the component under test on the same object as a button, in a runtime whose simulated
 * services answer without a load delay. The constructor's order matters: settings and services are
 * in place and the balance is stored before the scene is loaded, and one frame then runs the start
 * hooks. Tests act through the public pointers and read the outcome with `Money` and `Lines`.
 */
#pragma once
// A scene with a wallet, a button and one offer, on the instant simulated
// services, with the settings' test identifiers.

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/headless.h"
#include "engine/services/simulated_services.h"
#include "platform/engine/engine.h"
#include "progress/economy_manager.h"
#include "content/service_settings.h"

namespace ServicesTest {

// The two unit identifiers end in different digits, so a test can tell which one an offer took.
inline Services::ServiceSettings TestSettings() {
    Services::ServiceSettings settings;
    settings.adApplicationId = "ca-app-pub-0000000000000000~0000000000";
    settings.rewardedVideoUnitId = "ca-app-pub-0000000000000000/0000000001";
    settings.rewardedAdUnitId = "ca-app-pub-0000000000000000/0000000002";
    settings.videoNetworkGameId = "0000000";
    return settings;
}

template <class Offer>
struct OfferScene {
    Engine::HeadlessRunner runner;
    Engine::SimulatedServices services;
    Kelvaro::EconomyManager* wallet = nullptr;
    Engine::Button* button = nullptr;
    Offer* offer = nullptr;
    Engine::GameObject* offerObject = nullptr;

    // `setup` authors the offer's fields before its start hook.
    explicit OfferScene(std::function<void(OfferScene&)> setup = {},
                        Engine::SimulatedServiceOptions options = Instant()) {
        Services::SetGameServiceSettings(TestSettings());
        services = Engine::InstallSimulatedServices(runner.runtime, options);
        runner.runtime.Prefs().SetInt("money", 1000);
        // Captures `this`, so the fixture must stay where it was built. `setup` is copied, so
        // loading the scene again authors the new objects and refreshes the pointers.
        runner.runtime.RegisterScene(0, [this, setup](Engine::Scene& scene) {
            wallet = &scene.CreateObject("Wallet").AddComponent<Kelvaro::EconomyManager>();
            offerObject = &scene.CreateObject("Offer");
            button = &offerObject->AddComponent<Engine::Button>();
            offer = &offerObject->AddComponent<Offer>();
            if (setup) setup(*this);
        });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
    static Engine::SimulatedServiceOptions Instant() {
        Engine::SimulatedServiceOptions options;
        options.onScreen = false;
        options.loadSeconds = 0;
        return options;
    }
    // The fallback of -1 keeps a missing balance apart from an empty one.
    int Money() { return runner.runtime.Prefs().GetInt("money", -1); }
    // Counts lines whose whole text is equal; a line that merely contains the text is not counted.
    int Lines(const std::string& text) {
        const auto& lines = runner.runtime.log.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const auto& line) { return line.text == text; }));
    }
};

}  // namespace ServicesTest
