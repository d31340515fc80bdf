#pragma once
// The second network's offer: a tap shows the "video" placement when it is
// ready; only a finished view pays `coinsAmount`.

#include "platform/engine/behaviour.h"
#include "platform/video_ad_network.h"
#include "progress/economy_manager.h"

namespace Kelvaro {

class AdsManager final : public Engine::ComponentOf<AdsManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "AdsManager"; }
    static constexpr const char* kPlacement = "video";

    int coinsAmount = 100;
    Engine::Ref<EconomyManager> economyManager;

    void OnStart() override;
    void ShowRewardedAd();
    void HandleShowResult(Engine::ShowResult result);

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
