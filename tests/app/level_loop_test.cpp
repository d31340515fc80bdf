// The game's whole loop by taps on what shows, from a fresh data folder:
// buy "Dogs", unlock a level, win it on easy with three stars, save and
// return to the menu, which reopens that level with its stars and hard open.
#include <gtest/gtest.h>

#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Ok;
using AppTest::ReachScene;
using AppTest::SceneIndex;
using AppTest::Session;
using AppTest::TempDir;

namespace {

// Taps and lets a carousel settle.
bool TapAndSettle(Session& game, const std::string& path) {
    const bool tapped = AppTest::Tap(game, path);
    game.Send(R"({"cmd":"seconds","s":0.5})");
    return tapped;
}

int Pref(Session& game, const std::string& key) {
    const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
    return prefs.contains(key) ? prefs[key].value("int", -999) : -999;
}

}  // namespace

const std::string kMain = "Canvas/MainScreen/";
const std::string kDogs = "Canvas/LevelSelectionScreen[0]/";
const std::string kCard = "WinCanvas/WinScreen/Card/";

// From the first menu visit: buy "Dogs" and unlock its first level.
void UnlockADogsLevel(Session& game) {
    ASSERT_TRUE(ReachScene(game, 1, 60));
    // The carousel may open on any chapter: step back to the first, "Dogs".
    for (int i = 0; i < 5 && AppTest::ActiveObject(game, kMain + "ChapterCarouselPrevious"); ++i)
        ASSERT_TRUE(TapAndSettle(game, kMain + "ChapterCarouselPrevious"));
    ASSERT_TRUE(TapAndSettle(game, kMain + "BuyChapterButton"));
    ASSERT_EQ(Pref(game, "isChapterBought0"), 1);
    ASSERT_TRUE(TapAndSettle(game, kMain + "ChapterCarousel/ChapterPanel[0]"));
    ASSERT_TRUE(AppTest::ActiveObject(game, "Canvas/LevelSelectionScreen[0]"));
    ASSERT_TRUE(TapAndSettle(game, kDogs + "BuyLevelButton"));
    ASSERT_EQ(Pref(game, "orderDogs"), 1);
}

// Back on the chapter's screen, on its level: the easy stars shown and
// whether hard can be started.
void ExpectLevelScreen(Session& game, int easyStars, bool hardOpen) {
    EXPECT_TRUE(AppTest::ActiveObject(game, "Canvas/LevelSelectionScreen[0]"));
    EXPECT_FALSE(AppTest::ActiveObject(game, "Canvas/MainScreen"));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(AppTest::ActiveObject(game, kDogs + "EasyStar" + std::to_string(k)),
                  k < easyStars)
            << k;
        EXPECT_FALSE(AppTest::ActiveObject(game, kDogs + "HardStar" + std::to_string(k))) << k;
    }
    EXPECT_EQ(AppTest::Fields(game, kDogs + "HardButton", "Button").value("interactable", false),
              hardOpen);
    EXPECT_EQ(AppTest::ActiveObject(game, kDogs + "HardLock"), !hardOpen);
}

TEST(LevelLoop, UnlockADogsLevelWinItOnEasyWithThreeStarsAndReturn) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr");
    UnlockADogsLevel(game);
    if (HasFatalFailure()) return;
    const int moneyBefore = Pref(game, "money");
    const int tokensBefore = Pref(game, "tokens");
    Ok(game, {{"cmd", "events"}});  // only what the level sends counts below

    ASSERT_TRUE(AppTest::Tap(game, kDogs + "EasyButton"));
    ASSERT_TRUE(ReachScene(game, 2, 60));
    const Json level = Ok(game, {{"cmd", "level"}})["level"];
    ASSERT_EQ(level["chapterName"], "Dogs");
    ASSERT_EQ(level["difficulty"], 0);
    ASSERT_EQ(level["money"], 1.0);
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
    Ok(game, {{"cmd", "seconds"}, {"s", 5}});
    EXPECT_FALSE(AppTest::ActiveObject(game, "Hud/MoveCounter"));  // the card says the moves
    ASSERT_TRUE(AppTest::Tap(game, kCard + "SaveButton"));
    ASSERT_TRUE(ReachScene(game, 1, 60));

    // The menu reopens the chapter on that level: three easy stars, hard open.
    ExpectLevelScreen(game, 3, true);
    EXPECT_EQ(Pref(game, "money"), moneyBefore + 70);
    EXPECT_EQ(Pref(game, "tokens"), tokensBefore + 2);
    EXPECT_EQ(Pref(game, "isEasyCompletedDogs0"), 1);
    EXPECT_EQ(Pref(game, "easyStarsDogs0"), 3);

    const Json events = Ok(game, {{"cmd", "events"}})["events"];
    int completed = 0;
    for (const Json& event : events) {
        if (event["name"] != "LevelCompleted") continue;
        ++completed;
        EXPECT_EQ(
            event["parameters"],
            Json::parse(
                R"({"ChapterName":"Dogs","LevelNumber":0,"Difficulty":"easy","NumberOfStars":3})"));
    }
    EXPECT_EQ(completed, 1) << events.dump();
}

// Restart after a first win keeps the stars and the rewards but not the
// completion, so hard stays locked; Back from the pause overlay of the new
// deal and Back from a repeat win's screen keep nothing more.
TEST(LevelLoop, RestartThenPauseBackThenWinScreenBack) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr");
    UnlockADogsLevel(game);
    if (HasFatalFailure()) return;
    const int moneyBefore = Pref(game, "money");
    const int tokensBefore = Pref(game, "tokens");
    Ok(game, {{"cmd", "events"}});

    ASSERT_TRUE(AppTest::Tap(game, kDogs + "EasyButton"));
    ASSERT_TRUE(ReachScene(game, 2, 60));
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
    Ok(game, {{"cmd", "seconds"}, {"s", 5}});
    ASSERT_TRUE(AppTest::Tap(game, kCard + "RestartButton"));
    ASSERT_TRUE(AppTest::FramesUntil(
        game, [&] { return !AppTest::ActiveObject(game, "WinCanvas/WinScreen"); }, 10));
    ASSERT_EQ(SceneIndex(game), 2);
    EXPECT_TRUE(AppTest::ActiveObject(game, "Hud/MoveCounter"));
    ASSERT_TRUE(AppTest::Tap(game, "Hud/PauseButton"));
    ASSERT_TRUE(AppTest::Tap(game, "PauseCanvas/PauseMenu/Card/BackButton"));
    ASSERT_TRUE(ReachScene(game, 1, 60));
    ExpectLevelScreen(game, 3, false);
    EXPECT_EQ(Pref(game, "money"), moneyBefore + 70);
    EXPECT_EQ(Pref(game, "tokens"), tokensBefore + 2);
    EXPECT_EQ(Pref(game, "isEasyCompletedDogs0"), -999) << "never written";
    EXPECT_EQ(Ok(game, {{"cmd", "events"}})["events"], Json::array())
        << "a restart reports nothing";

    ASSERT_TRUE(AppTest::Tap(game, kDogs + "EasyButton"));
    ASSERT_TRUE(ReachScene(game, 2, 60));
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
    Ok(game, {{"cmd", "seconds"}, {"s", 3}});
    ASSERT_TRUE(AppTest::Tap(game, kCard + "BackButton"));
    ASSERT_TRUE(ReachScene(game, 1, 60));
    ExpectLevelScreen(game, 3, false);
    EXPECT_EQ(Pref(game, "money"), moneyBefore + 70) << "the repeat win's 35 are dropped";
    EXPECT_EQ(Pref(game, "tokens"), tokensBefore + 2);
}
