/*
 * Runs one rewarded video per tap on the SDK's shared object: the button goes off, a load is
 * requested, the loaded event shows the video, the reward event pays, and the close or failure
 * event turns the button back on. The four handlers are subscribed for a single request and
 * dropped when it ends, because the video object is shared and outlives that request.
 */
#include "services/ad_mob_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "content/service_settings.h"

namespace Kelvaro {

// The ids from the service settings replace whatever the fields held. RequestRewardAd does nothing
// until adReward is set here.
void AdMobManager::OnStart() {
    const Services::ServiceSettings& settings = Services::GameServiceSettings();
    idApp = settings.adApplicationId;
    idReward = settings.rewardedVideoUnitId;
    adReward = &GetRuntime().Ads().SharedRewardedVideoObject();
    GetRuntime().Ads().Start(idApp);
}

void AdMobManager::OnGetMorePointsClicked() {
    // Off until the video closes or fails to load, so a second tap cannot subscribe the handlers
    // twice and pay one reward double.
    if (btnReward) btnReward->interactable = false;
    RequestRewardAd();
}

void AdMobManager::RequestRewardAd() {
    if (adReward == nullptr) return;
    const Engine::AdRequest request = AdRequestBuild();
    adReward->LoadAd(request, idReward);
    adReward->onAdLoaded.Subscribe(*this, &AdMobManager::HandleOnRewardedAdLoaded);
    adReward->onAdRewarded.Subscribe(*this, &AdMobManager::HandleOnAdRewarded);
    adReward->onAdClosed.Subscribe(*this, &AdMobManager::HandleOnRewardedAdClosed);
    adReward->onAdFailedToLoad.Subscribe(*this, &AdMobManager::HandleOnAdFailedToLoad);
}

void AdMobManager::ShowRewardAd() {
    if (adReward != nullptr && adReward->IsLoaded()) adReward->Show();
}

Engine::AdRequest AdMobManager::AdRequestBuild() { return Engine::AdRequest::Builder().Build(); }

void AdMobManager::HandleOnRewardedAdLoaded(Engine::SharedRewardedVideo*,
                                            const Engine::AdEventArgs&) {
    // Removes the notice a failed earlier attempt may have left.
    if (unavailableNotice) unavailableNotice->text.clear();
    ShowRewardAd();
}

void AdMobManager::HandleOnAdFailedToLoad(Engine::SharedRewardedVideo*,
                                          const Engine::AdFailedToLoadArgs&) {
    GetRuntime().log.Info("Failed to load ad");
    // Not greyed for good: the player hears why and may try again.
    if (unavailableNotice) unavailableNotice->text = kNoVideo;
    if (btnReward) btnReward->interactable = true;
    Unsubscribe();
}

void AdMobManager::HandleOnAdRewarded(Engine::SharedRewardedVideo*, const Engine::AdReward&) {
    // Payment hangs on the reward event alone; closing the video pays nothing.
    if (economyManager) economyManager->AddMoney(coinsAmount);
}

void AdMobManager::HandleOnRewardedAdClosed(Engine::SharedRewardedVideo*,
                                            const Engine::AdEventArgs&) {
    if (btnReward) btnReward->interactable = true;
    Unsubscribe();
}

void AdMobManager::Unsubscribe() {
    // adReward is still null if the object is destroyed before OnStart has run.
    if (adReward == nullptr) return;
    adReward->onAdLoaded.Unsubscribe(*this, &AdMobManager::HandleOnRewardedAdLoaded);
    adReward->onAdRewarded.Unsubscribe(*this, &AdMobManager::HandleOnAdRewarded);
    adReward->onAdClosed.Unsubscribe(*this, &AdMobManager::HandleOnRewardedAdClosed);
    adReward->onAdFailedToLoad.Unsubscribe(*this, &AdMobManager::HandleOnAdFailedToLoad);
}

// Destruction can come in the middle of a request, and the shared object must not keep handlers
// into a component that is gone.
void AdMobManager::OnDestroy() { Unsubscribe(); }

void AdMobManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("coinsAmount", coinsAmount);
    visitor("economyManager", economyManager);
    visitor("btnReward", btnReward);
    visitor("unavailableNotice", unavailableNotice);
    visitor("idApp", idApp);
    visitor("idReward", idReward);
}

}  // namespace Kelvaro
