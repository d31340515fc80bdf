#pragma once
// The menu scene's wallet: money and tokens, loaded once at start, every
// change written straight back, shown on any number of labels.

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

// A balance after a change, held at the int's limits instead of wrapping
// round to the other sign: the wallet and the level-end screen both store
// their sums through this.
int SaturatedSum(int balance, long long change);

class EconomyManager final : public Engine::ComponentOf<EconomyManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "EconomyManager"; }

    static constexpr int kStartMoney = 3000;
    static constexpr int kStartTokens = 1;
    int startMoney = kStartMoney;    // used when the store has no "money"
    int startTokens = kStartTokens;  // used when the store has no "tokens"
    std::vector<Engine::Ref<Engine::Text>> moneyText;
    std::vector<Engine::Ref<Engine::Text>> tokenText;
    int money = 0;
    int tokens = 0;

    // Callers test the balance first; these accept any amount.
    void AddMoney(int moneyAmount);
    void RemoveMoney(int moneyAmount);
    void AddTokens(int tokensAmount);
    void RemoveTokens(int tokensAmount);

    void OnStart() override;
    void OnFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void StoreMoney();
    void StoreTokens();
};

}  // namespace Kelvaro
