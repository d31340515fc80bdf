/*
 * Starts the ad SDK on load and ignores the reported status.
 */
#include "services/mob_ads_initialize.h"

#include "platform/engine/engine.h"

void MobAdsInitialize::OnLoad() {
    GetRuntime().Ads().Start([](const Engine::AdStartStatus&) {});
}
