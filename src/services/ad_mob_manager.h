#pragma once
// The older rewarded-video offer: a tap loads a video on the SDK's shared
// object and shows it the moment it has loaded; each reward pays
// `coinsAmount`. A failed load leaves the button off until the scene is
// loaded again.

#include <string>

#include "platform/ad_sdk.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"
#include "progress/economy_manager.h"

namespace Kelvaro {

class AdMobManager final : public Engine::ComponentOf<AdMobManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "AdMobManager"; }

    int coinsAmount = 100;
    Engine::Ref<EconomyManager> economyManager;
    Engine::Ref<Engine::Button> btnReward;
    // Says so when no video could be loaded; the button can be pressed again.
    Engine::Ref<Engine::Text> unavailableNotice;
    static constexpr const char* kNoVideo = "No video available right now";
    Engine::SharedRewardedVideo* adReward = nullptr;
    std::string idApp;
    std::string idReward;

    void OnStart() override;
    void OnDestroy() override;

    void OnGetMorePointsClicked();
    void RequestRewardAd();
    void ShowRewardAd();
    Engine::AdRequest AdRequestBuild();

    void HandleOnRewardedAdLoaded(Engine::SharedRewardedVideo* sender,
                                  const Engine::AdEventArgs& args);
    void HandleOnAdFailedToLoad(Engine::SharedRewardedVideo* sender,
                                const Engine::AdFailedToLoadArgs& args);
    void HandleOnAdRewarded(Engine::SharedRewardedVideo* sender, const Engine::AdReward& args);
    void HandleOnRewardedAdClosed(Engine::SharedRewardedVideo* sender,
                                  const Engine::AdEventArgs& args);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Unsubscribe();
};

}  // namespace Kelvaro
