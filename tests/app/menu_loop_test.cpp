// From the main screen to a dealt board by taps alone, through the headless
// executable on a fresh data folder.
#include <gtest/gtest.h>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

// A refused command is recorded with EXPECT, so the test goes on and the caller still gets the
// response. A command that is meant to fail has to go through game.Send instead.
Json Ok(Session& game, const Json& command) {
    const Json response = game.Send(command.dump());
    EXPECT_TRUE(response.value("ok", false)) << command.dump() << " -> " << response.dump();
    return response;
}

// Returns the answer to the tap, not to the wait after it. The wait matters to the next step: a
// panel or button still sliding may not be where the following tap needs it.
Json Tap(Session& game, const std::string& path) {
    Json response = Ok(game, {{"cmd", "tap"}, {"path", path}});
    Ok(game, {{"cmd", "seconds"}, {"s", 0.5}});  // the carousel slides
    return response;
}

// Gives -999 both for a key that was never stored and for one stored without an int, so a missing
// key cannot pass for 0 or 1.
int Pref(Session& game, const std::string& key) {
    const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
    return prefs.contains(key) ? prefs[key].value("int", -999) : -999;
}

// An unknown path counts as inactive too. A check that something is inactive therefore means more
// when the same path was found or tapped earlier in the test.
bool Active(Session& game, const std::string& path) {
    const Json response = game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
    return response.value("ok", false) && response["object"].value("activeInHierarchy", false);
}

}  // namespace

TEST(MenuLoop, BuyAChapterAndTwoLevelsThenStartTheSecondOnEasy) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
    // Three tokens for two levels (1 + 2); the shop that sells them is not
    // on this screen yet.
    Ok(game, {{"cmd", "setpref"}, {"key", "tokens"}, {"int", 3}});
    // The scene is asked for before each frame, so the loop stops as soon as the menu is there and
    // gives up after 20 frames. The two frames that follow let the menu run before its objects are
    // read.
    for (int i = 0; i < 20 && Ok(game, {{"cmd", "scene"}}).value("scene", -1) != 1; ++i)
        Ok(game, {{"cmd", "frames"}, {"n", 1}});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});

    // The carousel opens on "SprayPaints" with its price.
    const std::string main = "Canvas/MainScreen/";
    // The text is reached by position, as the third component of the price object, so reordering
    // that object's components breaks this check.
    EXPECT_EQ(
        Ok(game, {{"cmd", "object"},
                  {"path",
                   main + "BuyChapterButton/Price"}})["object"]["components"][2]["fields"]["text"],
        "1500");
    Tap(game, main + "BuyChapterButton");
    EXPECT_EQ(Pref(game, "isChapterBought1"), 1);
    // A fresh folder starts with 3000, and the chapter's price of 1500 leaves 1500.
    EXPECT_EQ(Pref(game, "money"), 1500);
    // Panel 0 ("Dogs") lies off screen now: a person cannot press it.
    const Json offScreen =
        game.Send(Json{{"cmd", "tap"}, {"path", main + "ChapterCarousel/ChapterPanel[0]"}}.dump());
    // Sent directly because Tap would report the refusal as a failure. The default of true makes
    // an answer without "ok" fail here.
    EXPECT_FALSE(offScreen.value("ok", true));
    EXPECT_NE(offScreen.value("error", "").find("not on screen"), std::string::npos)
        << offScreen.dump();

    // The phone's back gesture leaves the chapter's screen as its Back does.
    Tap(game, main + "ChapterCarousel/ChapterPanel[1]");
    ASSERT_TRUE(Active(game, "Canvas/LevelSelectionScreen[1]"));
    Ok(game, {{"cmd", "back"}});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});
    EXPECT_TRUE(Active(game, "Canvas/MainScreen"));
    EXPECT_FALSE(Active(game, "Canvas/LevelSelectionScreen[1]"));

    Tap(game, main + "ChapterCarousel/ChapterPanel[1]");
    const std::string screen = "Canvas/LevelSelectionScreen[1]/";
    ASSERT_TRUE(Active(game, "Canvas/LevelSelectionScreen[1]"));
    Tap(game, screen + "BuyLevelButton");
    // The carousel now shows the level just unlocked; the next panel is locked.
    EXPECT_FALSE(Active(game, screen + "BuyLevelButton"));
    // The buy button is hidden while an unlocked level is shown, so the carousel has to move on
    // before a second purchase.
    Tap(game, screen + "LevelCarouselNext");
    Tap(game, screen + "BuyLevelButton");
    EXPECT_EQ(Pref(game, "tokens"), 0);
    EXPECT_EQ(Pref(game, "orderSprayPaints"), 2);
    int second = -1;
    for (int i = 0; i < 11; ++i) {
        // Keys go by picture index, not by order of purchase. The one holding 1 is taken for the
        // second purchase, which the centred panel and the picture names below must confirm;
        // unwritten keys read -999 and cannot match.
        if (Pref(game, "chapterSprayPaintsLevels" + std::to_string(i)) == 1) second = i;
    }
    ASSERT_NE(second, -1);
    // The second purchase centred its panel, named by its picture index.
    const Json carousel =
        Ok(game, {{"cmd", "object"}, {"path", screen + "LevelCarousel"}})["object"];
    EXPECT_EQ(carousel["children"][1], std::to_string(second));

    Tap(game, screen + "EasyButton");
    // There is no waiting loop here: the half second that Tap runs must be enough for the switch
    // to scene 2.
    ASSERT_EQ(Ok(game, {{"cmd", "scene"}}).value("scene", -1), 2);
    const Json level = Ok(game, {{"cmd", "level"}})["level"];
    // This is the level's place in the chapter, 1 for the second level, and not the choice of easy
    // or hard, which isHard carries.
    EXPECT_EQ(level["difficulty"], 1);
    EXPECT_EQ(level["chapterName"], "SprayPaints");
    EXPECT_EQ(level["numberOfColumns"], 4);  // difficultyLevels[1] of the content
    EXPECT_EQ(level["numberOfColors"], 2);
    EXPECT_EQ(level["isHard"], false);
    EXPECT_EQ(level["mechanics"], 0);
    EXPECT_EQ(level["rotationAngle"], 180);
    EXPECT_EQ(level["ringPicture"], "SprayPaints/ringPicture" + std::to_string(second));
    EXPECT_EQ(level["wallPicture"], "SprayPaints/wall" + std::to_string(second));
    const Json board = Ok(game, {{"cmd", "object"}, {"path", "EasyBoard"}})["object"];
    const Json& fields = board["components"][1]["fields"];
    // The level's settings were checked above; this checks that the board built from them has the
    // same columns and colours.
    EXPECT_EQ(fields["numberOfColumns"], 4);
    EXPECT_EQ(fields["numberOfColors"], 2);
}

TEST(MenuLoop, AChapterCompletionReachesTheOutboxAndTheDriver) {
    TempDir dir;
    {
        Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
        Ok(game, {{"cmd", "setpref"}, {"key", "isChapterBought0"}, {"int", 1}});
        Ok(game, {{"cmd", "setpref"}, {"key", "isEasyCompletedDogs0"}, {"int", 1}});
        Ok(game, {{"cmd", "frames"}, {"n", 5}});
        // Having the completion in the preferences is not enough to send the event: nothing is
        // reported until the chapter is opened below.
        EXPECT_EQ(Ok(game, {{"cmd", "events"}})["events"], Json::array());
        Tap(game, "Canvas/MainScreen/ChapterCarouselPrevious");
        Tap(game, "Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]");
        EXPECT_EQ(Ok(game, {{"cmd", "events"}})["events"].dump(),
                  R"([{"name":"ChapterEasyCompleted","parameters":{"ChapterName":"Dogs"}}])");
        // Reading the events empties the driver's list, so a second read finds none.
        EXPECT_EQ(Ok(game, {{"cmd", "events"}})["events"], Json::array());
        // Never in the preferences store.
        const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
        for (const auto& [key, value] : prefs.items())
            EXPECT_EQ(key.find("ChapterEasyCompleted"), std::string::npos);
        // The session ends with this block, before another process opens the same data folder.
        Ok(game, {{"cmd", "quit"}});
    }
    const std::string out = dir / "events.out";
    const std::string command =
        std::string(RINGFOLIO_EXE) + " --events --data-dir " + (dir / "data") + " > " + out;
    // A separate run prints the outbox, one JSON object a line. The event must still be there
    // although the driver has already read it.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream lines(out);
    std::string line;
    std::vector<Json> rows;
    while (std::getline(lines, line)) rows.push_back(Json::parse(line));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "ChapterEasyCompleted");
    EXPECT_EQ(rows[0]["parameters"].dump(), R"({"ChapterName":"Dogs"})");
    EXPECT_FALSE(rows[0]["build"].get<std::string>().empty());
    // Only a lower bound, as the exact time varies; a zero or a count of seconds since the
    // program's start would fail.
    EXPECT_GT(rows[0]["time"].get<double>(), 1.7e9);
}
