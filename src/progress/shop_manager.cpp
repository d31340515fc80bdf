#include "progress/shop_manager.h"

#include "platform/engine/fields.h"

void ShopManager::OnStart() {
    if (!button) return;
    // The fields are read at the click, so a changed price applies at once.
    button->AddListener([this] { BuyTokens(costTokens, amountTokens); });
}

void ShopManager::BuyTokens(int cost, int amount) {
    if (!economyManager || economyManager->money < cost) return;
    economyManager->RemoveMoney(cost);
    economyManager->AddTokens(amount);
}

void ShopManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("amountTokens", amountTokens);
    visitor("costTokens", costTokens);
    visitor("button", button);
    visitor("economyManager", economyManager);
}
