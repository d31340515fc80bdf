// The level-end screen in the puzzle scenes: rewards, their counts, and the
// three ways out with what each one stores.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_fixture.h"
#include "progress/pause_menu.h"
#include "engine/store/memory_store.h"
#include "progress/keys.h"
#include "progress/level_finish.h"

namespace {

using BoardTest::GameManagerPuzzle;
using BoardTest::Level;
using BoardTest::PlacedRing;
using BoardTest::PuzzleBoard;
using Kelvaro::LevelFinish;
using Records = Kelvaro::MenuManagerPuzzleRecords;
namespace Keys = Kelvaro::Keys;
using Writes = std::vector<std::pair<std::string, int>>;

// A memory store that also lists every integer write in order.
class RecordingStore final : public Engine::PreferencesStore {
public:
    // Reads go straight to the memory store and leave no entry in the list.
    int GetInt(std::string_view key, int defaultValue) const override {
        return store_.GetInt(key, defaultValue);
    }
    // The list keeps the order of the calls and keeps repeats, including a write that stores the
    // value already there. That is why the tests can compare the whole sequence and not just the
    // final values.
    void SetInt(std::string_view key, int value) override {
        writes.emplace_back(std::string(key), value);
        store_.SetInt(key, value);
    }
    float GetFloat(std::string_view key, float defaultValue) const override {
        return store_.GetFloat(key, defaultValue);
    }
    // Floats are stored but not listed, so a test that finds `writes` empty has shown nothing
    // about them.
    void SetFloat(std::string_view key, float value) override { store_.SetFloat(key, value); }
    std::vector<Entry> Entries() const override { return store_.Entries(); }
    // Nothing to do, as the values live in memory.
    void Commit() override {}

    // Also filled by the values set up before the win, so `LevelEnd` clears it just before the win
    // is set off.
    Writes writes;

private:
    Engine::MemoryPreferencesStore store_;
};

// Entry k holds the three rings whose first number is k, with the second running from 0 to 2. The
// entries are handed to the board as three separate groups.
const std::vector<PlacedRing> kColour[3] = {
    {{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}};

// The defaults are part of the expected numbers below: a reward of 70 on a balance of 500 is
// stored as 570, 2 tokens on 4 as 6, and the keys end in "Dogs2" from the chapter and level.
struct LevelSetup {
    bool hard = false;
    int stars = 3;       // 3, 2 or 1: how many colours stand on their own tower
    int bestBefore = 0;  // stored stars of the level before this result
    // Goes into the `money` field of the level record, which is not the balance; the balance is
    // `money` below.
    float coef = 1;
    std::string chapter = "Dogs";
    int level = 2;
    // Balances stored before the win, to which a save or a restart adds the reward.
    int money = 500;
    int tokens = 4;
};

// A puzzle scene of three colours played to a win with the given result.
class LevelEnd {
public:
    // Builds the scene and wins it at once, so a test starts at the moment of the win with the
    // reward worked out and the counting still to run. The steps depend on their order: the store
    // goes in first, then the rings and tower colours, then the list of writes is emptied, and the
    // win comes last.
    explicit LevelEnd(const LevelSetup& setup) {
        auto record = Level(3, 3, 1, 90, setup.hard);
        record.chapterName = setup.chapter;
        record.difficulty = setup.level;
        record.money = setup.coef;
        game = std::make_unique<PuzzleBoard>(record, Engine::HeadlessRunner::kDefaultSeed,
                                             [&](GameManagerPuzzle& board) {
                                                 auto owned = std::make_unique<RecordingStore>();
                                                 // The plain pointer is taken before the runtime
                                                 // becomes the owner, since `owned` is empty after
                                                 // the move.
                                                 store = owned.get();
                                                 board.GetRuntime().SetStore(std::move(owned));
                                                 Prefill(setup);
                                             });
        finish = game->Scene().FindAll<LevelFinish>().at(0);
        board = game->board;
        game->Arrange({kColour[0], kColour[1], kColour[2]}, false);
        // One star: one colour on its own tower; two: two; three: all.
        const int own = setup.stars == 3 ? 3 : setup.stars == 2 ? 2 : 1;
        // The result comes from which towers have their own colour. With 3 stars the towers get 0,
        // 1, 2; with 2 they get 0, 1, 0, so two match; with 1 they get 0, 2, 0, so just the first
        // matches.
        for (int k = 0; k < 3; ++k) board->towerColor[k] = k < own ? k : (k + 1) % 3;
        // Drops the writes made by `Prefill`, so that what is listed from here on comes from the
        // win and the buttons.
        store->writes.clear();
        // Read before the win is set off, so times are measured from the call itself.
        winAt = game->runner.runtime.time.time;
        board->VictoryCondition();
    }

    // The path is looked up again on each call and used without a check, so `row` must name a row
    // of the card, and the puzzle scene must still be loaded.
    Engine::Text& Label(const char* row) const {
        return *game->Scene()
                    .Find(std::string("WinCanvas/WinScreen/Card/") + row + "/Amount")
                    ->GetComponent<Engine::Text>();
    }
    double SinceWin() const { return game->runner.runtime.time.time - winAt; }
    // Runs to `until` seconds after the win; returns when each label value
    // first showed, in seconds after the win.
    std::map<std::string, double> TokenLabelTimes(double until) {
        // Starts with the value on show before a frame has run; otherwise a label that changes in
        // the first frame would lose its first value.
        std::map<std::string, double> shown{{Label("TokensRow").text, SinceWin()}};
        while (SinceWin() < until) {
            game->runner.Frames(1);
            // `emplace` leaves an existing key alone, so the first time stays. A label that goes
            // back to an earlier value leaves no trace here, which is why the hard count has a
            // test of its own further down.
            shown.emplace(Label("TokensRow").text, SinceWin());
        }
        return shown;
    }
    // False both when the button is not found and when the tap on it does not succeed.
    bool Tap(const char* button) {
        Engine::GameObject* object =
            game->Scene().Find(std::string("WinCanvas/WinScreen/Card/") + button);
        return object != nullptr && game->runner.Tap(*object);
    }
    const std::vector<Engine::AnalyticsEvent>& Events() {
        // The cast is not checked at run time, so it relies on the runtime using the in-memory
        // analytics.
        return static_cast<Engine::MemoryAnalytics&>(game->runner.runtime.Analytics()).events;
    }
    int SceneIndex() { return game->runner.runtime.CurrentScene().Index(); }

    std::unique_ptr<PuzzleBoard> game;
    // Owned by the runtime, not by this class, so it must not be used once `game` is gone.
    RecordingStore* store = nullptr;
    // Belongs to the puzzle scene, so the tests read it before they run the frames that change the
    // scene.
    LevelFinish* finish = nullptr;
    GameManagerPuzzle* board = nullptr;
    double winAt = 0;

private:
    void Prefill(const LevelSetup& setup) {
        store->SetInt(Keys::Money(), setup.money);
        store->SetInt(Keys::Tokens(), setup.tokens);
        // With 0 no star key is written at all, so the level looks as if it had no result yet,
        // which differs from a stored 0.
        if (setup.bestBefore != 0) {
            // Easy and hard stars have separate keys, so an earlier result counts for its own
            // difficulty.
            store->SetInt(setup.hard ? Keys::HardStars(setup.chapter, setup.level)
                                     : Keys::EasyStars(setup.chapter, setup.level),
                          setup.bestBefore);
        }
    }
};

constexpr double kFrame = Engine::HeadlessRunner::kFrameSeconds;

// --- The scenes link it ---

class BothScenes : public testing::TestWithParam<bool> {};

// Runs once for the easy scene and once for the hard one, so both must be linked the same way.
TEST_P(BothScenes, LinkTheLevelEndScreenAndThePauseOverlay) {
    PuzzleBoard game(Level(3, 2, 1, 90, GetParam()));
    const auto finishes = game.Scene().FindAll<LevelFinish>();
    // Ends the test when the count is off, because the next line takes the first one.
    ASSERT_EQ(finishes.size(), 1u);
    LevelFinish& finish = *finishes[0];
    EXPECT_TRUE(game.board->countUpRewards);
    EXPECT_EQ(finish.gameManagerPuzzle.Get(), game.board);
    EXPECT_TRUE(finish.analitycsComponent);
    EXPECT_TRUE(finish.moneyT && finish.tokenT);
    ASSERT_TRUE(finish.loadingScreen);
    EXPECT_FALSE(finish.loadingScreen->ActiveSelf());
    // The component has to be active before the win although the win screen, checked next, is
    // still hidden.
    EXPECT_TRUE(finish.GetGameObject().ActiveInHierarchy()) << "active before the win";
    EXPECT_FALSE(game.board->winScreen->ActiveInHierarchy());
    for (const char* name : {"SaveButton", "RestartButton", "BackButton"}) {
        auto* button = game.Scene().Find(std::string("WinCanvas/WinScreen/Card/") + name);
        ASSERT_TRUE(button) << name;
        // With no listener the button would do nothing, and with two a press would run twice and
        // could store its values twice.
        EXPECT_EQ(button->GetComponent<Engine::Button>()->ListenerCount(), 1u) << name;
    }

    const auto pauses = game.Scene().FindAll<Kelvaro::PauseMenu>();
    ASSERT_EQ(pauses.size(), 1u);
    Kelvaro::PauseMenu& pause = *pauses[0];
    EXPECT_EQ(pause.gameManagerPuzzle.Get(), game.board);
    // Both screens share one loading screen, so they must point to the same object and not to two
    // alike.
    EXPECT_EQ(pause.loadingScreen.Get(), finish.loadingScreen.Get());
    ASSERT_TRUE(pause.pauseButton && pause.pauseMenuUI);
    EXPECT_TRUE(pause.pauseButton->ActiveInHierarchy());
    EXPECT_FALSE(pause.pauseMenuUI->ActiveInHierarchy());
    // The first entry must be the pause button, which ties the board's list of buttons to hide to
    // the overlay.
    EXPECT_EQ(game.board->buttonsToHide.at(0).Get(), pause.pauseButton.Get());
}

INSTANTIATE_TEST_SUITE_P(Difficulty, BothScenes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "Hard" : "Easy";
                         });

// --- Rewards and their counts ---

struct RewardCase {
    const char* name;
    LevelSetup setup;
    // The reward of this result alone, not the balance after it.
    int money, tokens;
    // The token sockets filled at the win (tokens paid before) and once
    // the count is done (with this result's).
    std::vector<bool> markers, markersAfter;
    // When the token label first shows each value, in seconds after the win.
    std::vector<std::pair<std::string, double>> tokenTimes;
    // What the label shows when the count is over: the tokens of this result, without the 4
    // already in store.
    std::string finalTokens;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class Rewards : public testing::TestWithParam<RewardCase> {};

TEST_P(Rewards, AreWorkedOutAtTheWinAndCountedUp) {
    const RewardCase& param = GetParam();
    LevelEnd end(param.setup);
    // Both amounts are ready before the count has started, which is what lets an early press on a
    // button store the full reward.
    EXPECT_EQ(end.finish->moneyAmount, param.money);
    EXPECT_EQ(end.finish->tokensAmount, param.tokens) << "set at the win";
    EXPECT_EQ(end.game->LinesSaying("AddMoneyAndTokens"), 1);
    // At this point the sockets show what earlier results had paid. This result's tokens appear in
    // them during the count.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(end.board->sprays[i]->ActiveSelf(), param.markers[i]) << "marker " << i;
    EXPECT_EQ(end.Label("MoneyRow").text, "0");

    // Allows one count step for each coin and one more, plus a tenth of a second. A reward of 70
    // gives 71 steps.
    const double countEnds = (param.money + 1) * LevelFinish::kCountStepSeconds + 0.1;
    // At least 4 seconds even for a small reward, because the last token value in the cases is due
    // at 3.5 seconds.
    const auto times = end.TokenLabelTimes(std::max(4.0, countEnds));
    for (const auto& [text, at] : param.tokenTimes) {
        // Ends the test on a missing value, since the `at` calls below would throw.
        ASSERT_TRUE(times.count(text)) << "the token label never showed " << text;
        // The tiny allowance covers rounding in the sum of frame times. The upper limit adds one
        // count step and two frames, as a label can change only when a frame runs.
        EXPECT_GE(times.at(text), at - 1e-9) << text;
        EXPECT_LE(times.at(text), at + LevelFinish::kCountStepSeconds + 2 * kFrame) << text;
    }
    EXPECT_EQ(end.Label("TokensRow").text, param.finalTokens);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(end.board->sprays[i]->ActiveSelf(), param.markersAfter[i])
            << "marker " << i << " after the count";
    EXPECT_EQ(end.Label("MoneyRow").text, std::to_string(param.money));
    // The count changes the labels and leaves the amount itself as it was.
    EXPECT_EQ(end.finish->tokensAmount, param.tokens);
    EXPECT_TRUE(end.store->writes.empty()) << "nothing is stored before a button";
}

// Sets what the reward cases vary. Chapter, level and both balances keep their defaults, so the
// stored values expected below can be worked out from 500 and 4.
LevelSetup Result(bool hard, int stars, int bestBefore, float coef = 1) {
    LevelSetup setup;
    setup.hard = hard;
    setup.stars = stars;
    setup.bestBefore = bestBefore;
    setup.coef = coef;
    return setup;
}

// In each case the sockets filled at the win plus the tokens give the sockets filled after the
// count. An easy three after two starts with one, pays one and ends with two; a hard three after
// three starts full and pays none. An empty list of times leaves just the final label to check.
INSTANTIATE_TEST_SUITE_P(Cases, Rewards,
                         testing::Values(RewardCase{"FirstEasyThreeStars",
                                                    Result(false, 3, 0),
                                                    70,
                                                    2,
                                                    {false, false, false},
                                                    {true, true, false},
                                                    {{"0", 0}, {"1", 2.5}, {"2", 3.5}},
                                                    "2"},
                                         RewardCase{"EasyThreeAfterTwo",
                                                    Result(false, 3, 2),
                                                    55,
                                                    1,
                                                    {true, false, false},
                                                    {true, true, false},
                                                    {{"1", 3.0}},
                                                    "1"},
                                         RewardCase{"EasyTwoAfterTwo",
                                                    Result(false, 2, 2),
                                                    15,
                                                    0,
                                                    {true, false, false},
                                                    {true, false, false},
                                                    {{"0", 0}},
                                                    "0"},
                                         RewardCase{"EasyOneStar",
                                                    Result(false, 1, 0),
                                                    10,
                                                    0,
                                                    {false, false, false},
                                                    {false, false, false},
                                                    {},
                                                    "0"},
                                         RewardCase{"EasyCoefficient",
                                                    Result(false, 3, 1, 1.5f),
                                                    97,
                                                    2,
                                                    {false, false, false},
                                                    {true, true, false},
                                                    {{"1", 2.5}, {"2", 3.5}},
                                                    "2"},
                                         RewardCase{"HardThreeAfterThree",
                                                    Result(true, 3, 3),
                                                    45,
                                                    0,
                                                    {true, true, true},
                                                    {true, true, true},
                                                    {},
                                                    "0"},
                                         RewardCase{"FirstHardThreeStars",
                                                    Result(true, 3, 0),
                                                    100,
                                                    3,
                                                    {false, false, false},
                                                    {true, true, true},
                                                    {{"3", 0.0}},
                                                    "3"},
                                         RewardCase{"HardTwoStars",
                                                    Result(true, 2, 1),
                                                    36,
                                                    1,
                                                    {false, false, false},
                                                    {true, false, false},
                                                    {{"1", 2.5}},
                                                    "1"}),
                         [](const testing::TestParamInfo<RewardCase>& each) {
                             return each.param.name;
                         });

// The hard first three-star count shows 3 within a step, then 0, 1 from
// 2.5 s and 1, 2, 3 from 3.5 s.
TEST(RewardCounts, HardThreeStarsShowThreeAtOnceThenCountAgain) {
    // The hard three-star result shows some values twice, which a map of first times cannot tell
    // apart, so this test records the sequence.
    LevelEnd end(Result(true, 3, 0));
    std::vector<std::string> seen{end.Label("TokensRow").text};
    while (end.SinceWin() < 4) {
        end.game->runner.Frames(1);
        const std::string& text = end.Label("TokensRow").text;
        // Adds a value when it differs from the last one, so a value that returns later is listed
        // again.
        if (seen.empty() || seen.back() != text) seen.push_back(text);
    }
    // The 2 shown at once is overwritten by the 0 at once.
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "3", "0", "1", "2", "3"}));
}

// --- The ways out ---

const Writes kFirstEasySave{{"currentChapter", 0}, {"isEasyCompletedDogs2", 1},
                            {"easyStarsDogs2", 3}, {"currentLevelDogs", 2},
                            {"money", 570},        {"tokens", 6}};

// The count is left to finish before the press. The stored balances are 500 plus 70 and 4 plus 2.
TEST(SaveAndReturn, StoresEverythingInOrderAndReportsTheImprovement) {
    LevelEnd end(Result(false, 3, 0));
    end.game->runner.Seconds(5);
    // The record is shared by the tests in this process, so it is set to a value the save must
    // replace. Otherwise a 0 left by an earlier test could pass for the result.
    Records::menuData.currentChapter = -1;
    ASSERT_TRUE(end.Tap("SaveButton"));
    // Compares order as well as content, so one extra, missing or swapped write fails.
    EXPECT_EQ(end.store->writes, kFirstEasySave);
    EXPECT_EQ(Records::menuData.currentChapter, 0);
    ASSERT_EQ(end.Events().size(), 1u);
    EXPECT_EQ(end.Events()[0], (Engine::AnalyticsEvent{"LevelCompleted",
                                                       {{"ChapterName", std::string("Dogs")},
                                                        {"LevelNumber", 2},
                                                        {"Difficulty", std::string("easy")},
                                                        {"NumberOfStars", 3}}}));
    // Read before more frames run, because the two frames that follow replace the scene this
    // screen belongs to.
    EXPECT_TRUE(end.finish->loadingScreen->ActiveSelf());
    end.game->runner.Frames(2);
    EXPECT_NE(end.SceneIndex(), Scenes::kEasyPuzzleScene) << "the boot scene took over";
}

// Pressed before the count ends, the save still stores the whole reward.
TEST(SaveAndReturn, EarlyPressStoresTheFullReward) {
    // No time passes between the win and the press, so the label has not counted up yet. The
    // amounts stored are still 500 plus 100 and 4 plus 3.
    LevelEnd end(Result(true, 3, 0));
    ASSERT_TRUE(end.Tap("SaveButton"));
    const Writes expected{{"currentChapter", 0}, {"isHardCompletedDogs2", 1},
                          {"hardStarsDogs2", 3}, {"currentLevelDogs", 2},
                          {"money", 600},        {"tokens", 7}};
    EXPECT_EQ(end.store->writes, expected);
    ASSERT_EQ(end.Events().size(), 1u);
    // Parameters are compared by position: the third is the difficulty, as in the full event
    // above.
    EXPECT_EQ(end.Events()[0].parameters.at(2).value, Engine::AnalyticsValue(std::string("hard")));
}

TEST(SaveAndReturn, NoImprovementKeepsTheStarsAndSendsNothing) {
    LevelEnd end(Result(false, 2, 2));
    end.game->runner.Seconds(1);
    ASSERT_TRUE(end.Tap("SaveButton"));
    // There is no star key, because two stars do not beat the stored two. Completion, position and
    // money are still written, and tokens are written although they stay at 4.
    const Writes expected{{"currentChapter", 0},
                          {"isEasyCompletedDogs2", 1},
                          {"currentLevelDogs", 2},
                          {"money", 515},
                          {"tokens", 4}};
    EXPECT_EQ(end.store->writes, expected);
    EXPECT_TRUE(end.Events().empty());
}

TEST(SaveAndReturn, AChapterOutsideTheTableLeavesTheReturnChapterAlone) {
    LevelSetup setup = Result(false, 3, 0);
    setup.chapter = "Cats";
    LevelEnd end(setup);
    // Set to something other than 0, the index "Dogs" is stored under, so a save that wrongly fell
    // back to the first chapter would show.
    Records::menuData.currentChapter = 1;
    ASSERT_TRUE(end.Tap("SaveButton"));
    // The `currentChapter` write is missing, as the name has no place in the table. The other keys
    // are built from the name itself, so stars, level and reward are stored as usual.
    const Writes expected{{"isEasyCompletedCats2", 1},
                          {"easyStarsCats2", 3},
                          {"currentLevelCats", 2},
                          {"money", 570},
                          {"tokens", 6}};
    EXPECT_EQ(end.store->writes, expected);
    EXPECT_EQ(Records::menuData.currentChapter, 1);
}

class Restart : public testing::TestWithParam<bool> {};

// The player stays in the level, so neither the completion key nor the return position is written,
// though the stars and the reward are.
TEST_P(Restart, StoresStarsAndBalancesButNoCompletion) {
    const bool hard = GetParam();
    LevelEnd end(Result(hard, 3, 0));
    ASSERT_TRUE(end.Tap("RestartButton"));
    const std::string stars = hard ? "hardStarsDogs2" : "easyStarsDogs2";
    const Writes expected{{stars, 3}, {"money", hard ? 600 : 570}, {"tokens", hard ? 7 : 6}};
    EXPECT_EQ(end.store->writes, expected);
    // No event is sent even though three stars improve on none; with the same easy result, saving
    // sends one.
    EXPECT_TRUE(end.Events().empty());
    EXPECT_TRUE(end.finish->loadingScreen->ActiveSelf());
    end.game->runner.Frames(2);
    // The same scene index alone does not show that the level is the same one, so the shared level
    // record is checked as well.
    EXPECT_EQ(end.SceneIndex(), hard ? Scenes::kHardPuzzleScene : Scenes::kEasyPuzzleScene);
    const auto& level = Records::levelData;
    EXPECT_EQ(level.difficulty, 2);
    EXPECT_EQ(level.isHard, hard);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, Restart, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "Hard" : "Easy";
                         });

// Leaving this way gives up the result: after a win worth 70 coins and 2 tokens, no star,
// completion or balance key is written.
TEST(Back, StoresOnlyTheReturnPosition) {
    LevelEnd end(Result(false, 3, 0));
    // The count has run to its end by now, which shows that finishing it does not store the reward
    // either.
    end.game->runner.Seconds(5);
    ASSERT_TRUE(end.Tap("BackButton"));
    const Writes expected{{"currentChapter", 0}, {"currentLevelDogs", 2}};
    EXPECT_EQ(end.store->writes, expected);
    EXPECT_TRUE(end.Events().empty());
    end.game->runner.Frames(2);
    EXPECT_NE(end.SceneIndex(), Scenes::kEasyPuzzleScene);
}

}  // namespace
