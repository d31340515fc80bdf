/*
 * Converts a completed purchase into money through a fixed table and adds it to the wallet.
 */
#include "progress/iap.h"

#include "platform/engine/fields.h"

namespace {

constexpr struct {
    const char* id;
    int coins;
} kCoinPacks[] = {
    {"coins_500", 500},   {"coins_1000", 1000},   {"coins_2000", 2000},
    {"coins_5000", 5000}, {"coins_12000", 12000}, {"coins_25000", 25000},
};

}  // namespace

int IAP::CoinsFor(const std::string& productId) {
    // Whole strings are compared, so "coins_500" cannot match "coins_5000"; the 0 for an unlisted
    // identifier makes OnPurchaseComplete skip the wallet.
    for (const auto& pack : kCoinPacks)
        if (productId == pack.id) return pack.coins;
    return 0;
}

void IAP::OnPurchaseComplete(const Engine::Product* product) {
    if (product == nullptr || product->id.empty()) return;
    const int coins = CoinsFor(product->id);
    if (coins > 0 && economyManager) economyManager->AddMoney(coins);
}

void IAP::VisitFields(Engine::FieldVisitor& visitor) { visitor("economyManager", economyManager); }
