/*
 * Checks that the wallet's balances, the preferences store and the on-screen labels agree. The
 * fixture keeps construction and loading apart: a test may write balances to the store first, and
 * Load() then builds the scene and runs the frame in which the wallet takes them up. After that,
 * tests call the add and remove methods and read both the fields and the store, since each change
 * must reach both. Labels are checked after a further frame.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/headless.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"

using Engine::HeadlessRunner;
using Engine::PreferencesStore;
using Kelvaro::EconomyManager;
namespace Keys = Kelvaro::Keys;

namespace {

// A wallet with two money labels and one token label; the store is filled
// before the scene starts.
struct Wallet {
    HeadlessRunner runner;
    EconomyManager* wallet = nullptr;
    std::vector<Engine::Text*> moneyLabels;
    Engine::Text* tokenLabel = nullptr;

    PreferencesStore& Prefs() { return runner.runtime.Prefs(); }

    // Anything a test puts in the store must be there before this call, because the wallet picks
    // its opening balances while the scene starts.
    void Load() {
        runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
            Engine::GameObject& object = scene.CreateObject("Wallet");
            wallet = &object.AddComponent<EconomyManager>();
            for (const char* name : {"Money", "MoneyToo"}) {
                moneyLabels.push_back(&object.AddChild(name).AddComponent<Engine::Text>());
                wallet->moneyText.emplace_back(moneyLabels.back());
            }
            tokenLabel = &object.AddChild("Tokens").AddComponent<Engine::Text>();
            wallet->tokenText.emplace_back(tokenLabel);
        });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
};

}  // namespace

TEST(Wallet, EmptyStoreStartsFromTheStartBalancesAndStoresThemAtOnce) {
    Wallet fixture;
    fixture.Load();
    EXPECT_EQ(fixture.wallet->money, 3000);
    EXPECT_EQ(fixture.wallet->tokens, 1);
    const std::vector<PreferencesStore::Entry> entries = fixture.Prefs().Entries();
    // An assertion that ends the test, as the lines below index the entries and would read past
    // the end of a shorter list. Exactly two also means that loading stores nothing else.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "money");
    EXPECT_EQ(entries[0].type, PreferencesStore::ValueType::Int);
    EXPECT_EQ(entries[0].intValue, 3000);
    EXPECT_EQ(entries[1].key, "tokens");
    EXPECT_EQ(entries[1].intValue, 1);
}

TEST(Wallet, StoredBalancesWinOverTheStartBalances) {
    Wallet fixture;
    fixture.Prefs().SetInt(Keys::Money(), 120);
    // Zero is a real stored balance: it must not be taken for a missing key and replaced by the
    // start value of 1.
    fixture.Prefs().SetInt(Keys::Tokens(), 0);
    fixture.Load();
    EXPECT_EQ(fixture.wallet->money, 120);
    EXPECT_EQ(fixture.wallet->tokens, 0);
    EXPECT_EQ(fixture.Prefs().GetInt(Keys::Money()), 120);
    EXPECT_EQ(fixture.Prefs().GetInt(Keys::Tokens()), 0);
}

TEST(Wallet, EveryOperationChangesTheBalanceAndStoresIt) {
    struct Case {
        void (EconomyManager::*operation)(int);
        int amount;
        int money;
        int tokens;
    };
    // Each row starts from 3000 money and 1 token and gives both balances afterwards, so a change
    // to the wrong one shows too. Removing 3 tokens gives 1 - 3 = -2, and adding -200 money gives
    // 2800: neither the sign of the amount nor that of the result is checked.
    const Case cases[] = {
        {&EconomyManager::AddMoney, 500, 3500, 1},
        {&EconomyManager::RemoveMoney, 3000, 0, 1},  // a price equal to the balance leaves 0
        {&EconomyManager::AddTokens, 5, 3000, 6},
        {&EconomyManager::RemoveTokens, 3, 3000, -2},  // callers test first; the wallet does not
        {&EconomyManager::AddMoney, -200, 2800, 1},
        {&EconomyManager::RemoveTokens, 0, 3000, 1},
    };
    for (const Case& each : cases) {
        // A fresh wallet and store for each row, so that no result depends on the row before.
        Wallet fixture;
        fixture.Load();
        (fixture.wallet->*each.operation)(each.amount);
        EXPECT_EQ(fixture.wallet->money, each.money);
        EXPECT_EQ(fixture.wallet->tokens, each.tokens);
        EXPECT_EQ(fixture.Prefs().GetInt(Keys::Money()), each.money);
        EXPECT_EQ(fixture.Prefs().GetInt(Keys::Tokens()), each.tokens);
    }
}

TEST(Wallet, BalancesStopAtTheIntsLimitsInsteadOfWrapping) {
    struct Case {
        void (EconomyManager::*operation)(int);
        int before, amount, after;
    };
    // The first sum, 2147483670, is 23 above INT_MAX and stops there; the third falls 5 below
    // INT_MIN. Removing INT_MIN from 0 would give 2147483648, one too many, and negating that
    // amount as an int would itself overflow. The last row shows that a balance at the limit can
    // still go down.
    const Case cases[] = {
        {&EconomyManager::AddMoney, 2147483600, 70, INT_MAX},
        {&EconomyManager::AddMoney, INT_MAX, INT_MAX, INT_MAX},
        {&EconomyManager::RemoveMoney, INT_MIN + 5, 10, INT_MIN},
        {&EconomyManager::RemoveMoney, 0, INT_MIN, INT_MAX},
        {&EconomyManager::AddMoney, INT_MAX, -1, INT_MAX - 1},
    };
    for (const Case& each : cases) {
        Wallet fixture;
        fixture.Prefs().SetInt(Keys::Money(), each.before);
        fixture.Load();
        (fixture.wallet->*each.operation)(each.amount);
        EXPECT_EQ(fixture.wallet->money, each.after) << each.before << " " << each.amount;
        EXPECT_EQ(fixture.Prefs().GetInt(Keys::Money()), each.after);
    }
    Wallet tokens;
    // Tokens follow the same rule: INT_MAX - 1 plus 5 would pass the limit by 4. Removing INT_MIN
    // from the full balance would raise it further, so it stays put.
    tokens.Prefs().SetInt(Keys::Tokens(), INT_MAX - 1);
    tokens.Load();
    tokens.wallet->AddTokens(5);
    EXPECT_EQ(tokens.Prefs().GetInt(Keys::Tokens()), INT_MAX);
    tokens.wallet->RemoveTokens(INT_MIN);
    EXPECT_EQ(tokens.wallet->tokens, INT_MAX);
}

TEST(Wallet, LabelsShowTheBalancesWithinOneFrame) {
    Wallet fixture;
    fixture.Load();
    EXPECT_EQ(fixture.moneyLabels[0]->text, "3000");
    EXPECT_EQ(fixture.moneyLabels[1]->text, "3000");
    EXPECT_EQ(fixture.tokenLabel->text, "1");

    fixture.wallet->AddMoney(500);
    fixture.wallet->AddTokens(9999);
    // Overwriting one label after the balance has changed shows that the next frame writes the
    // text again, whatever the label held.
    fixture.moneyLabels[1]->text = "something else";
    fixture.runner.Frames(1);
    EXPECT_EQ(fixture.moneyLabels[0]->text, "3500");
    EXPECT_EQ(fixture.moneyLabels[1]->text, "3500");
    EXPECT_EQ(fixture.tokenLabel->text, "10000");  // no grouping separator
}

TEST(Wallet, NoLabelsIsFine) {
    HeadlessRunner runner;
    EconomyManager* wallet = nullptr;
    runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
        wallet = &scene.CreateObject("Wallet").AddComponent<EconomyManager>();
        // Set after the component is added but before its first frame; the stored 50 and 7 show
        // that the start balances are not read any earlier.
        wallet->startMoney = 50;
        wallet->startTokens = 7;
    });
    runner.runtime.LoadSceneNow(0);
    // The second frame runs the wallet once more after its start, still with both label lists
    // empty.
    runner.Frames(2);
    EXPECT_EQ(runner.runtime.Prefs().GetInt(Keys::Money()), 50);
    EXPECT_EQ(runner.runtime.Prefs().GetInt(Keys::Tokens()), 7);
}
