/*
 * Starts the video network where it is supported and shows its placement on request. The result
 * comes back through a callback to HandleShowResult, which logs each outcome and pays for a
 * finished view.
 */
#include "services/ads_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "content/service_settings.h"

namespace Kelvaro {

void AdsManager::OnStart() {
    Engine::VideoAdNetwork& network = GetRuntime().VideoAds();
    if (network.IsSupported()) {
        network.Initialize(Services::GameServiceSettings().videoNetworkGameId, false);
    }
}

void AdsManager::ShowRewardedAd() {
    Engine::VideoAdNetwork& network = GetRuntime().VideoAds();
    // Nothing is queued: a tap before the placement is ready has no effect, and the player has to
    // tap again.
    if (!network.IsReady(kPlacement)) return;
    Engine::ShowOptions options;
    // The lambda captures this, so it is wrapped with the component as its owner.
    options.resultCallback =
        Engine::OwnedBy(*this, [this](Engine::ShowResult result) { HandleShowResult(result); });
    network.Show(kPlacement, std::move(options));
}

void AdsManager::HandleShowResult(Engine::ShowResult result) {
    switch (result) {
        case Engine::ShowResult::Failed:
            GetRuntime().log.Error("The ad failed to be shown.");
            break;
        case Engine::ShowResult::Skipped:
            GetRuntime().log.Info("The ad was skipped before reaching the end.");
            break;
        case Engine::ShowResult::Finished:
            GetRuntime().log.Info("The ad was successfully shown.");
            // With the default of 100, a finished view adds 100; a skipped or failed one adds
            // nothing.
            if (economyManager) economyManager->AddMoney(coinsAmount);
            break;
    }
}

void AdsManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("coinsAmount", coinsAmount);
    visitor("economyManager", economyManager);
}

}  // namespace Kelvaro
