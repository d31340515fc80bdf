// Token offers and coin packs.
#include <gtest/gtest.h>

#include "engine/core/headless.h"
#include "progress/economy_manager.h"
#include "progress/iap.h"
#include "progress/shop_manager.h"

namespace {

// A small scene with a wallet, a token offer and the coin packs, wired together as the tests need
// them. The pointers are null until the scene is built inside the constructor, and they belong to
// the scene, not to this struct. The registered builder captures this, so a Shop has to stay where
// it was made.
struct Shop {
    Engine::HeadlessRunner runner;
    Kelvaro::EconomyManager* wallet = nullptr;
    ShopManager* offer = nullptr;
    Engine::Button* button = nullptr;
    IAP* iap = nullptr;
    explicit Shop(int money) {
        // The balances are stored before the scene loads, so they are already in place when the
        // wallet comes to life.
        runner.runtime.Prefs().SetInt("money", money);
        runner.runtime.Prefs().SetInt("tokens", 2);
        runner.runtime.RegisterScene(0, [this](Engine::Scene& scene) {
            wallet = &scene.CreateObject("Wallet").AddComponent<Kelvaro::EconomyManager>();
            Engine::GameObject& object = scene.CreateObject("Offer");
            button = &object.AddComponent<Engine::Button>();
            offer = &object.AddComponent<ShopManager>();
            offer->amountTokens = 5;
            offer->costTokens = 1000;
            offer->button = *button;
            offer->economyManager = *wallet;
            iap = &scene.CreateObject("Packs").AddComponent<IAP>();
            iap->economyManager = *wallet;
        });
        runner.runtime.LoadSceneNow(0);
        // One frame passes before a test acts, which gives the new components their start-up.
        runner.Frames(1);
    }
    // The fallback of -1 keeps a missing entry apart from a balance of 0.
    int Stored(const char* key) { return runner.runtime.Prefs().GetInt(key, -1); }
};

}  // namespace

// The price is inclusive: 1000 - 1000 leaves 0 and 2 + 5 gives 7 tokens. The second click finds 0
// money and must change neither balance, so money cannot go negative.
TEST(TokenOffer, ExactlyThePriceBuysAndOneLessDoesNothing) {
    Shop enough(1000);
    enough.button->Click();
    EXPECT_EQ(enough.Stored("money"), 0);
    EXPECT_EQ(enough.Stored("tokens"), 7);
    enough.button->Click();  // now unaffordable
    EXPECT_EQ(enough.Stored("money"), 0);
    EXPECT_EQ(enough.Stored("tokens"), 7);

    Shop shortOfOne(999);
    shortOfOne.button->Click();
    EXPECT_EQ(shortOfOne.Stored("money"), 999);
    EXPECT_EQ(shortOfOne.Stored("tokens"), 2);
}

// The fields change after the scene has already run a frame. Had the offer kept its first values,
// the click would leave 2000 money and 7 tokens; the new ones give 3000 - 2000 = 1000 and 2 + 12 =
// 14.
TEST(TokenOffer, TheClickReadsTheFieldsWhenItHappens) {
    Shop shop(3000);
    shop.offer->costTokens = 2000;
    shop.offer->amountTokens = 12;
    shop.button->Click();
    EXPECT_EQ(shop.Stored("money"), 1000);
    EXPECT_EQ(shop.Stored("tokens"), 14);
}

// Matching is exact: a capital letter, a trailing space, an unlisted amount and an empty
// identifier each add nothing. Every case gets its own shop starting at 100, so one purchase
// cannot hide in the next one's total.
TEST(CoinPacks, OnlyTheSixExactIdentifiersAddMoney) {
    struct Case {
        const char* id;
        int added;
    };
    const Case cases[] = {{"coins_500", 500},     {"coins_1000", 1000},
                          {"coins_2000", 2000},   {"coins_5000", 5000},
                          {"coins_12000", 12000}, {"coins_25000", 25000},
                          {"Coins_12000", 0},     {"coins_12000 ", 0},
                          {"coins_100", 0},       {"", 0}};
    for (const Case& c : cases) {
        Shop shop(100);
        const Engine::Product product{c.id};
        shop.iap->OnPurchaseComplete(&product);
        EXPECT_EQ(shop.Stored("money"), 100 + c.added) << '"' << c.id << '"';
    }
    Shop shop(100);
    // A null product is accepted and leaves the balance alone.
    shop.iap->OnPurchaseComplete(nullptr);
    EXPECT_EQ(shop.Stored("money"), 100);
}
