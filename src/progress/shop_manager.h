#pragma once
// One token offer of the shop: its button trades `costTokens` money for
// `amountTokens` tokens when the wallet holds enough.

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"
#include "progress/economy_manager.h"

class ShopManager final : public Engine::ComponentOf<ShopManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "ShopManager"; }

    int amountTokens = 0;
    int costTokens = 0;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Kelvaro::EconomyManager> economyManager;

    void OnStart() override;
    void BuyTokens(int cost, int amount);

    void VisitFields(Engine::FieldVisitor& visitor) override;
};
