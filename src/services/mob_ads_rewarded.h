#pragma once
// The newer rewarded-video offer: always loading or holding a video on its
// own rewarded-ad object; a tap shows the held one, each reward pays
// `coinsAmount`, and after a close or a failed load it loads again at once.

#include <memory>
#include <string>

#include "platform/ad_sdk.h"
#include "platform/engine/behaviour.h"
#include "progress/economy_manager.h"

class MobAdsRewarded final : public Engine::ComponentOf<MobAdsRewarded, Engine::Behaviour> {
public:
    static const char* KindName() { return "MobAdsRewarded"; }

    MobAdsRewarded() = default;
    // A copy makes its own rewarded-ad object when it starts.
    MobAdsRewarded(const MobAdsRewarded& other)
        : ComponentOf(other),
          coinsAmount(other.coinsAmount),
          economyManager(other.economyManager),
          rewardedUnitId(other.rewardedUnitId) {}

    int coinsAmount = 100;
    Engine::Ref<Kelvaro::EconomyManager> economyManager;
    std::unique_ptr<Engine::RewardedAd> rewardedAd;
    std::string rewardedUnitId;  // authored from the settings

    void OnStart() override;
    void OnDestroy() override;

    void RequestVideoAd();
    void ShowRewardedAd();
    Engine::AdRequest AdRequestBuild();

    void HandleRewardedAdClosed(Engine::RewardedAd* sender, const Engine::AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(Engine::RewardedAd* sender,
                                      const Engine::AdFailedToLoadArgs& args);
    void HandleUserEarnedReward(Engine::RewardedAd* sender, const Engine::AdReward& args);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Unsubscribe();
};
