/*
 * Keeps one rewarded-ad object going through a cycle of load, show, reward and reload. OnStart
 * creates the object, RequestVideoAd loads and subscribes, and the close and failure handlers
 * unsubscribe and request again.
 */
#include "services/mob_ads_rewarded.h"

#include "platform/engine/engine.h"
#include "platform/engine/fields.h"

void MobAdsRewarded::OnStart() {
    rewardedAd = GetRuntime().Ads().CreateRewardedAd(rewardedUnitId);
    RequestVideoAd();
}

void MobAdsRewarded::RequestVideoAd() {
    if (!rewardedAd) return;
    rewardedAd->LoadAd(AdRequestBuild());
    rewardedAd->onAdFailedToLoad.Subscribe(*this, &MobAdsRewarded::HandleRewardedAdFailedToLoad);
    rewardedAd->onUserEarnedReward.Subscribe(*this, &MobAdsRewarded::HandleUserEarnedReward);
    rewardedAd->onAdClosed.Subscribe(*this, &MobAdsRewarded::HandleRewardedAdClosed);
}

void MobAdsRewarded::ShowRewardedAd() {
    // A tap before the video has loaded does nothing.
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

Engine::AdRequest MobAdsRewarded::AdRequestBuild() { return Engine::AdRequest::Builder().Build(); }

void MobAdsRewarded::HandleUserEarnedReward(Engine::RewardedAd*, const Engine::AdReward&) {
    if (economyManager) economyManager->AddMoney(coinsAmount);
}

void MobAdsRewarded::HandleRewardedAdClosed(Engine::RewardedAd*, const Engine::AdEventArgs&) {
    // RequestVideoAd subscribes all three handlers again, so they are removed first. This keeps
    // each registered once, and one earned reward pays coinsAmount once.
    Unsubscribe();
    RequestVideoAd();
}

void MobAdsRewarded::HandleRewardedAdFailedToLoad(Engine::RewardedAd*,
                                                  const Engine::AdFailedToLoadArgs&) {
    Unsubscribe();
    RequestVideoAd();
}

void MobAdsRewarded::Unsubscribe() {
    // The ad object doesn't exist until OnStart has run, so destroying a component that never
    // started ends here.
    if (!rewardedAd) return;
    rewardedAd->onAdFailedToLoad.Unsubscribe(*this, &MobAdsRewarded::HandleRewardedAdFailedToLoad);
    rewardedAd->onUserEarnedReward.Unsubscribe(*this, &MobAdsRewarded::HandleUserEarnedReward);
    rewardedAd->onAdClosed.Unsubscribe(*this, &MobAdsRewarded::HandleRewardedAdClosed);
}

void MobAdsRewarded::OnDestroy() { Unsubscribe(); }

void MobAdsRewarded::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("coinsAmount", coinsAmount);
    visitor("economyManager", economyManager);
    visitor("rewardedUnitId", rewardedUnitId);
}
