#include "progress/economy_manager.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

int SaturatedSum(int balance, long long change) {
    // A 32-bit balance and a change within 33 bits: the 64-bit sum is exact.
    return static_cast<int>(std::clamp<long long>(balance + change, INT_MIN, INT_MAX));
}

void EconomyManager::OnStart() {
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    // A missing balance is written at once, so the level-end screen finds
    // both keys. One already stored is not written again: every start would
    // otherwise pay a synced commit for nothing. (A key present with the
    // value just read reads back the same whatever the default.)
    money = prefs.GetInt(Keys::Money(), startMoney);
    if (prefs.GetInt(Keys::Money(), money ^ 1) != money) StoreMoney();
    tokens = prefs.GetInt(Keys::Tokens(), startTokens);
    if (prefs.GetInt(Keys::Tokens(), tokens ^ 1) != tokens) StoreTokens();
}

void EconomyManager::OnFrame() {
    // Every frame, so a label set by anything else is put right within one.
    const std::string moneyLabel = std::to_string(money);
    for (const auto& label : moneyText) {
        if (label) label->text = moneyLabel;
    }
    const std::string tokensLabel = std::to_string(tokens);
    for (const auto& label : tokenText) {
        if (label) label->text = tokensLabel;
    }
}

void EconomyManager::AddMoney(int moneyAmount) {
    money = SaturatedSum(money, moneyAmount);
    StoreMoney();
}

void EconomyManager::RemoveMoney(int moneyAmount) {
    money = SaturatedSum(money, -static_cast<long long>(moneyAmount));
    StoreMoney();
}

void EconomyManager::AddTokens(int tokensAmount) {
    tokens = SaturatedSum(tokens, tokensAmount);
    StoreTokens();
}

void EconomyManager::RemoveTokens(int tokensAmount) {
    tokens = SaturatedSum(tokens, -static_cast<long long>(tokensAmount));
    StoreTokens();
}

void EconomyManager::StoreMoney() { GetRuntime().Prefs().SetInt(Keys::Money(), money); }
void EconomyManager::StoreTokens() { GetRuntime().Prefs().SetInt(Keys::Tokens(), tokens); }

void EconomyManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("startMoney", startMoney);
    visitor("startTokens", startTokens);
    visitor("moneyText", moneyText);
    visitor("tokenText", tokenText);
    visitor("money", money);
    visitor("tokens", tokens);
}

}  // namespace Kelvaro
