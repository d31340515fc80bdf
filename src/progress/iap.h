#pragma once
// Coin packs: a completed purchase of one of the six catalogue products adds
// its money to the wallet; any other identifier adds nothing.

#include "platform/engine/behaviour.h"
#include "platform/purchases.h"
#include "progress/economy_manager.h"

class IAP final : public Engine::ComponentOf<IAP, Engine::Behaviour> {
public:
    static const char* KindName() { return "IAP"; }

    Engine::Ref<Kelvaro::EconomyManager> economyManager;

    // Money a pack adds, by exact (case-sensitive) identifier; 0 for none.
    static int CoinsFor(const std::string& productId);
    void OnPurchaseComplete(const Engine::Product* product);

    void VisitFields(Engine::FieldVisitor& visitor) override;
};
