// The game's whole loop by taps on what shows, from a fresh data folder:
// buy "Dogs", unlock a level, win it on easy with three stars, save and
// return to the menu, which reopens that level with its stars and hard open.
#include <gtest/gtest.h>

#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

Json Ok(Session& game, const Json& command) {
    const Json response = game.Send(command.dump());
    EXPECT_TRUE(response.value("ok", false)) << command.dump() << " -> " << response.dump();
    return response;
}

int SceneIndex(Session& game) {
    return game.Send(R"({"cmd":"scene"})").value("scene", -1);
}

bool ReachScene(Session& game, int index) {
    const bool reached = AppTest::FramesUntil(game, [&] { return SceneIndex(game) == index; }, 60);
    game.Send(R"({"cmd":"frames","n":2})");
    return reached;
}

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

TEST(LevelLoop, UnlockADogsLevelWinItOnEasyWithThreeStarsAndReturn) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr");
    ASSERT_TRUE(ReachScene(game, 1));
    const std::string main = "Canvas/MainScreen/";
    // The carousel may open on any chapter: step back to the first, "Dogs".
    for (int i = 0; i < 5 && AppTest::ActiveObject(game, main + "ChapterCarouselPrevious"); ++i)
        ASSERT_TRUE(TapAndSettle(game, main + "ChapterCarouselPrevious"));
    ASSERT_TRUE(TapAndSettle(game, main + "BuyChapterButton"));
    ASSERT_EQ(Pref(game, "isChapterBought0"), 1);
    ASSERT_TRUE(TapAndSettle(game, main + "ChapterCarousel/ChapterPanel[0]"));
    const std::string screen = "Canvas/LevelSelectionScreen[0]/";
    ASSERT_TRUE(AppTest::ActiveObject(game, "Canvas/LevelSelectionScreen[0]"));
    ASSERT_TRUE(TapAndSettle(game, screen + "BuyLevelButton"));
    ASSERT_EQ(Pref(game, "orderDogs"), 1);
    const int moneyBefore = Pref(game, "money");
    const int tokensBefore = Pref(game, "tokens");
    Ok(game, {{"cmd", "events"}});  // only what the level sends counts below

    ASSERT_TRUE(AppTest::Tap(game, screen + "EasyButton"));
    ASSERT_TRUE(ReachScene(game, 2));
    const Json level = Ok(game, {{"cmd", "level"}})["level"];
    ASSERT_EQ(level["chapterName"], "Dogs");
    ASSERT_EQ(level["difficulty"], 0);
    ASSERT_EQ(level["money"], 1.0);
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
    Ok(game, {{"cmd", "seconds"}, {"s", 5}});
    ASSERT_TRUE(AppTest::Tap(game, "WinCanvas/WinScreen/Card/SaveButton"));
    ASSERT_TRUE(ReachScene(game, 1));

    // The menu reopens the chapter on that level: three easy stars, hard open.
    EXPECT_TRUE(AppTest::ActiveObject(game, "Canvas/LevelSelectionScreen[0]"));
    EXPECT_FALSE(AppTest::ActiveObject(game, "Canvas/MainScreen"));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(AppTest::ActiveObject(game, screen + "EasyStar" + std::to_string(k))) << k;
        EXPECT_FALSE(AppTest::ActiveObject(game, screen + "HardStar" + std::to_string(k))) << k;
    }
    EXPECT_TRUE(AppTest::Fields(game, screen + "HardButton", "Button").value("interactable", false));
    EXPECT_FALSE(AppTest::ActiveObject(game, screen + "HardLock"));
    EXPECT_EQ(Pref(game, "money"), moneyBefore + 70);
    EXPECT_EQ(Pref(game, "tokens"), tokensBefore + 2);
    EXPECT_EQ(Pref(game, "isEasyCompletedDogs0"), 1);
    EXPECT_EQ(Pref(game, "easyStarsDogs0"), 3);

    const Json events = Ok(game, {{"cmd", "events"}})["events"];
    int completed = 0;
    for (const Json& event : events) {
        if (event["name"] != "LevelCompleted") continue;
        ++completed;
        EXPECT_EQ(event["parameters"],
                  Json::parse(R"({"ChapterName":"Dogs","LevelNumber":0,"Difficulty":"easy","NumberOfStars":3})"));
    }
    EXPECT_EQ(completed, 1) << events.dump();
}
