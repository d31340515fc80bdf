// The level-end bonus video: a watched video doubles the money reward and
// adds a token; the button and the preloads around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_fixture.h"
#include "engine/services/simulated_services.h"
#include "progress/keys.h"
#include "progress/level_finish.h"

namespace {

using BoardTest::GameManagerPuzzle;
using BoardTest::PlacedRing;
using Kelvaro::LevelFinish;
namespace Keys = Kelvaro::Keys;

const std::vector<PlacedRing> kColour[3] = {
    {{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}};

// An easy "Dogs" level 2 won with `stars` after `bestBefore`, on the
// instant simulated services; money 500 and tokens 4 before unless given.
struct BonusLevel {
    // `finish` points into the scene that `game` owns, so it is valid only while the board lives
    // and until its object is destroyed, as the last test does.
    std::unique_ptr<BoardTest::PuzzleBoard> game;
    Engine::SimulatedServices services;
    LevelFinish* finish = nullptr;

    // Builds the board, lets the first preload arrive, then fills the towers and calls
    // VictoryCondition, so a test begins right at the level end. Three stars over a best of 2 earn
    // 55 money and 1 token, three stars on a first win 70 and 2, one star on a first win 10 and 0.
    BonusLevel(int stars, int bestBefore, int moneyBefore = 500, int tokensBefore = 4) {
        auto record = BoardTest::Level(3, 3, 1, 90, false);
        record.chapterName = "Dogs";
        record.difficulty = 2;
        record.money = 1;
        game = std::make_unique<BoardTest::PuzzleBoard>(
            record, Engine::HeadlessRunner::kDefaultSeed, [&](GameManagerPuzzle& board) {
                Engine::Runtime& runtime = board.GetRuntime();
                Engine::SimulatedServiceOptions instant;
                instant.onScreen = false;
                instant.loadSeconds = 0;
                services = Engine::InstallSimulatedServices(runtime, instant);
                runtime.Prefs().SetInt(Keys::Money(), moneyBefore);
                runtime.Prefs().SetInt(Keys::Tokens(), tokensBefore);
                // A best of 0 writes no key, so the level looks never won rather than won with 0
                // stars.
                if (bestBefore > 0) runtime.Prefs().SetInt(Keys::EasyStars("Dogs", 2), bestBefore);
            });
        finish = game->Scene().FindAll<LevelFinish>().at(0);
        game->runner.Frames(2);  // the first preload has arrived
        game->Arrange({kColour[0], kColour[1], kColour[2]}, false);
        GameManagerPuzzle& board = *game->board;
        // The first `stars` towers get their own index and the others the next one round, so
        // exactly `stars` of them match: 3 gives 0, 1, 2 and 1 gives 0, 2, 0.
        for (int k = 0; k < 3; ++k) board.towerColor[k] = k < stars ? k : (k + 1) % 3;
        board.VictoryCondition();
    }
    std::string Label(const char* row) {
        return game->Scene()
            .Find(std::string("WinCanvas/WinScreen/Card/") + row + "/Amount")
            ->GetComponent<Engine::Text>()
            ->text;
    }
    Engine::GameObject& Button(const char* name) {
        return *game->Scene().Find(std::string("WinCanvas/WinScreen/Card/") + name);
    }
    bool Interactable() {
        return Button("BonusButton").GetComponent<Engine::Button>()->interactable;
    }
    // The fallback of -1 keeps a key that was never written apart from a stored 0.
    int Stored(const std::string& key) { return game->runner.runtime.Prefs().GetInt(key, -1); }
};

}  // namespace

TEST(BonusVideo, PreloadsAtStartAndAuthoredItsUnit) {
    BonusLevel level(3, 2);
    EXPECT_EQ(level.finish->rewardedUnitId, "ca-app-pub-0000000000000000/0000000002");
    ASSERT_TRUE(level.finish->rewardedAd);
    EXPECT_TRUE(level.finish->rewardedAd->IsLoaded());
    EXPECT_TRUE(level.Interactable());
}

TEST(BonusVideo, DoublesFiftyFiveAndOneAndSaveStoresThem) {
    // Watched after the counts, and while checkTokens still waits to set
    // the table value: the bonus token is kept either way.
    for (double watchAt : {4.0, 0.3}) {
        BonusLevel level(3, 2);
        level.game->runner.Seconds(watchAt);
        std::vector<std::string> moneyShown;
        ASSERT_TRUE(level.game->runner.Tap(level.Button("BonusButton")));
        EXPECT_FALSE(level.Interactable());
        for (int i = 0; i < 400; ++i) {
            level.game->runner.Frames(1);
            if (moneyShown.empty() || moneyShown.back() != level.Label("MoneyRow"))
                moneyShown.push_back(level.Label("MoneyRow"));
        }
        EXPECT_EQ(level.finish->moneyAmount, 110) << watchAt;
        EXPECT_EQ(level.finish->tokensAmount, 2) << watchAt;
        EXPECT_EQ(level.Label("MoneyRow"), "110") << watchAt;
        EXPECT_EQ(level.Label("TokensRow"), "2") << watchAt;
        // Only the late press starts from a settled 55; after 0.3 seconds the first count may
        // still be running, so its starting label is not fixed. From 55 to 110 inclusive is 110 -
        // 55 + 1 = 56 values, so a skipped one changes the size.
        if (watchAt > 1) {
            EXPECT_EQ(moneyShown.front(), "55");
            EXPECT_EQ(moneyShown.size(), 56u) << "55 … 110, one value per step";
        }
        EXPECT_FALSE(level.Interactable()) << "one watched bonus turns the button off";
        EXPECT_TRUE(level.finish->rewardedAd->IsLoaded()) << "the next one is preloaded";
        ASSERT_TRUE(level.game->runner.Tap(level.Button("SaveButton")));
        EXPECT_EQ(level.Stored(Keys::Money()), 610);
        EXPECT_EQ(level.Stored(Keys::Tokens()), 6);
    }
}

// After a video closed early, a failed preload turns the button on again. After a paid bonus it
// must not, or the same reward could be doubled twice.
TEST(BonusVideo, AfterABonusAFailedPreloadLeavesTheButtonOff) {
    BonusLevel level(3, 2);
    level.game->runner.Seconds(4);
    // The script applies to the next load only, so it is set after the constructor's preload has
    // arrived and before the tap; the retry then succeeds.
    level.services.ads->ScriptNextLoad(false);  // the preload after the close
    ASSERT_TRUE(level.game->runner.Tap(level.Button("BonusButton")));
    level.game->runner.Seconds(4);
    ASSERT_EQ(level.finish->moneyAmount, 110);
    ASSERT_TRUE(level.finish->rewardedAd->IsLoaded()) << "the retry has loaded one";
    EXPECT_FALSE(level.Interactable());
    // The result of this tap is ignored because the button is off; the amounts below tell whether
    // it had an effect.
    level.game->runner.Tap(level.Button("BonusButton"));
    level.game->runner.Seconds(4);
    EXPECT_EQ(level.finish->moneyAmount, 110) << "doubled once per level end";
    EXPECT_EQ(level.finish->tokensAmount, 2);
    ASSERT_TRUE(level.game->runner.Tap(level.Button("SaveButton")));
    EXPECT_EQ(level.Stored(Keys::Money()), 610);
    EXPECT_EQ(level.Stored(Keys::Tokens()), 6);
}

// Balances near the int's limit stay at it, as the scaled reward does,
// instead of wrapping round to a negative balance.
TEST(BonusVideo, SavedBalancesStopAtTheLargestInt) {
    struct Case {
        bool bonus;
        int moneyBefore, tokensBefore;
    };
    // Without the bonus, 2147483600 + 70 passes the limit of 2147483647 by 23, and 2 tokens are
    // added to a balance already at it. With the bonus, 140 money and 3 tokens are added, and
    // 2147483646 + 3 passes the limit by 2.
    for (const Case& c :
         {Case{false, 2147483600, 2147483647}, Case{true, 2147483600, 2147483646}}) {
        BonusLevel level(3, 0, c.moneyBefore, c.tokensBefore);  // 70 money, 2 tokens
        level.game->runner.Seconds(4);
        if (c.bonus) {
            ASSERT_TRUE(level.game->runner.Tap(level.Button("BonusButton")));
        }
        level.game->runner.Seconds(4);
        ASSERT_TRUE(level.game->runner.Tap(level.Button("SaveButton")));
        EXPECT_EQ(level.Stored(Keys::Money()), 2147483647) << c.bonus;
        EXPECT_EQ(level.Stored(Keys::Tokens()), 2147483647) << c.bonus;
    }
}

// The bonus token is added, not doubled: twice 0 would stay 0, while the 10 money does become 20.
TEST(BonusVideo, AResultWithoutTokensStillGetsOne) {
    BonusLevel level(1, 0);  // 10 money, no tokens
    level.game->runner.Seconds(4);
    level.finish->ShowRewardedAd();
    level.game->runner.Seconds(2);
    EXPECT_EQ(level.finish->moneyAmount, 20);
    EXPECT_EQ(level.finish->tokensAmount, 1);
    EXPECT_EQ(level.Label("TokensRow"), "1");
}

TEST(BonusVideo, AClosedVideoPaysNothingAndAFailedPreloadTurnsTheButtonOnAgain) {
    BonusLevel level(3, 2);
    level.game->runner.Seconds(4);
    level.services.ads->instantViewer = Engine::ViewerAction::Close;
    level.services.ads->ScriptNextLoad(false);  // the preload after the close
    level.finish->ShowRewardedAd();
    // Two frames are enough for the close but not for the retry, so the button is first seen off
    // and three frames later on.
    level.game->runner.Frames(2);
    EXPECT_EQ(level.finish->moneyAmount, 55);
    EXPECT_FALSE(level.Interactable());
    level.game->runner.Frames(3);
    EXPECT_TRUE(level.Interactable());
    EXPECT_TRUE(level.finish->rewardedAd->IsLoaded()) << "retried at once";

    // A second bonus doubles again.
    level.services.ads->instantViewer = Engine::ViewerAction::Watch;
    level.finish->ShowRewardedAd();
    level.game->runner.Seconds(4);
    EXPECT_EQ(level.finish->moneyAmount, 110);
}

TEST(BonusVideo, APressWithNothingLoadedDoesNothing) {
    BonusLevel level(3, 2);
    level.game->runner.Seconds(4);
    level.finish->ShowRewardedAd();
    // One frame puts the loaded ad on show and leaves none ready, so the second call finds nothing
    // to show. Had both videos paid, the amount would be above 110.
    level.game->runner.Frames(1);
    ASSERT_FALSE(level.finish->rewardedAd->IsLoaded());  // showing now
    level.finish->ShowRewardedAd();
    level.game->runner.Seconds(1);
    EXPECT_EQ(level.finish->moneyAmount, 110) << "only the one shown video paid";
}

TEST(BonusVideo, TheDestroyHookLeavesNoSubscriptionAndStartsNoLoad) {
    BonusLevel level(3, 2);
    // This copy keeps the ad alive after the LevelFinish is gone, so its subscription counts can
    // still be read.
    std::shared_ptr<Engine::RewardedAd> ad = level.finish->rewardedAd;
    // Emptying the queue first means that whatever is pending afterwards was put there by the
    // destroy or the frame that follows it.
    level.game->runner.runtime.Deliveries().Clear();
    level.game->Scene().Destroy(level.finish->GetGameObject());
    level.game->runner.Frames(1);
    EXPECT_EQ(ad->onAdLoaded.SubscriptionCount() + ad->onAdFailedToLoad.SubscriptionCount() +
                  ad->onUserEarnedReward.SubscriptionCount() + ad->onAdClosed.SubscriptionCount(),
              0u);
    EXPECT_EQ(level.game->runner.runtime.Deliveries().Pending(), 0u);
}
