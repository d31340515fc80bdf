#pragma once
// The menu scene's places for outside services: the rewarded-video offer and
// the sign-in button on the main screen, and the shop's token offers, coin
// packs and video offers.

#include "platform/engine/engine.h"
#include "progress/economy_manager.h"

namespace Scenes {

void AddMainScreenServices(Engine::GameObject& mainScreen, Kelvaro::EconomyManager& wallet);
void BuildShop(Engine::GameObject& shopScreen, Kelvaro::EconomyManager& wallet);

}  // namespace Scenes
