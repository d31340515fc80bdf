#pragma once
// Starts the ad SDK as soon as its object is loaded.

#include "platform/engine/behaviour.h"

class MobAdsInitialize final : public Engine::ComponentOf<MobAdsInitialize, Engine::Behaviour> {
public:
    static const char* KindName() { return "MobAdsInitialize"; }
    void OnLoad() override;
};
