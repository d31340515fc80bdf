// Two copies of the game on one data folder: only one writes. The second
// says so and writes nothing until the player presses "Play here"; then the
// first stops writing, and the second carries on from what the first saved.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

const std::string kMain = "Canvas/MainScreen/";
const std::string kOverlay = "SaveNoticeCanvas/OtherWindow";

Json Ok(Session& game, const Json& command) {
    const Json response = game.Send(command.dump());
    EXPECT_TRUE(response.value("ok", false)) << command.dump() << " -> " << response.dump();
    return response;
}

bool Active(Session& game, const std::string& path) {
    const Json response = game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
    return response.value("ok", false) && response["object"].value("activeInHierarchy", false);
}

int Pref(Session& game, const std::string& key) {
    const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
    return prefs.contains(key) ? prefs[key].value("int", -999) : -999;
}

// Presses Settings on the main screen; true when its screen opened.
bool SettingsOpen(Session& game) {
    Ok(game, {{"cmd", "tap"}, {"path", kMain + "SettingsButton"}});
    Ok(game, {{"cmd", "frames"}, {"n", 3}});
    return Active(game, "Canvas/SettingsScreen");
}

void ToMenu(Session& game) {
    for (int i = 0; i < 40 && Ok(game, {{"cmd", "scene"}}).value("scene", -1) != 1; ++i)
        Ok(game, {{"cmd", "frames"}, {"n", 1}});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});
}

void Tap(Session& game, const std::string& path) {
    Ok(game, {{"cmd", "tap"}, {"path", path}});
    Ok(game, {{"cmd", "seconds"}, {"s", 0.5}});
}

// Buys the chapter the main screen offers; returns what it cost.
int BuyShownChapter(Session& game) {
    const Json price =
        Ok(game, {{"cmd", "object"}, {"path", kMain + "BuyChapterButton/Price"}})["object"];
    const int cost = std::stoi(price["components"][2]["fields"]["text"].get<std::string>());
    Tap(game, kMain + "BuyChapterButton");
    return cost;
}

std::string Files(const TempDir& dir) {
    std::string bytes;
    for (const char* name : {"prefs.db", "prefs.db-wal"})
        bytes += AppTest::ReadFile(dir / (std::string("data/") + name)) + "|";
    return bytes;
}

}  // namespace

TEST(TwoCopies, TheSecondWritesNothingUntilPlayHereThenTheFirstStops) {
    TempDir dir;
    const std::vector<std::string> args = {"--headless", "--data-dir", dir / "data"};
    Session first(args, dir / "first.stderr");
    ToMenu(first);
    const int firstCost = BuyShownChapter(first);
    ASSERT_EQ(Pref(first, "money"), 3000 - firstCost);
    EXPECT_FALSE(Active(first, kOverlay));

    Session second(args, dir / "second.stderr");
    ToMenu(second);
    const std::string before = Files(dir);
    ASSERT_TRUE(Active(second, kOverlay));
    EXPECT_EQ(Ok(second, {{"cmd", "object"}, {"path", kOverlay + "/Label"}})["object"]["components"]
                  .back()["fields"]["text"],
              "Ringfolio is open in another window");
    EXPECT_EQ(Pref(second, "money"), 3000 - firstCost) << "it shows what the first saved";
    // The menu lies under the notice: nothing there can be pressed.
    EXPECT_FALSE(SettingsOpen(second));
    const Json unsaved = second.Send(R"({"cmd":"setpref","key":"money","int":99999})");
    EXPECT_FALSE(unsaved.value("ok", true)) << "a write here is never saved: " << unsaved.dump();
    Ok(second, {{"cmd", "seconds"}, {"s", 2}});
    EXPECT_EQ(Files(dir), before) << "the second copy wrote nothing";

    Ok(second, {{"cmd", "tap"}, {"path", kOverlay + "/PlayHere"}});
    // The first lets go at its next check, the second takes over at its own.
    for (int i = 0; i < 50 && Active(second, kOverlay); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Ok(first, {{"cmd", "frames"}, {"n", 1}});
        Ok(second, {{"cmd", "frames"}, {"n", 1}});
    }
    Ok(second, {{"cmd", "frames"}, {"n", 3}});
    ASSERT_FALSE(Active(second, kOverlay));
    EXPECT_TRUE(Active(first, kOverlay)) << "the first copy tells its player too";

    // The second buys a level of the first's chapter with a token: from
    // what the first saved, and it is saved.
    const int tokens = Pref(second, "tokens");
    ASSERT_GE(tokens, 1);
    Tap(second, kMain + "ChapterCarousel/ChapterPanel[1]");
    Tap(second, "Canvas/LevelSelectionScreen[1]/BuyLevelButton");
    EXPECT_EQ(Pref(second, "tokens"), tokens - 1);
    EXPECT_EQ(Pref(second, "money"), 3000 - firstCost);
    EXPECT_FALSE(SettingsOpen(first)) << "the first copy's menu is covered";
    Ok(first, {{"cmd", "seconds"}, {"s", 1}});
    first.Write("{\"cmd\":\"quit\"}\n");
    first.ReadLine();
    EXPECT_EQ(first.Wait(), 0);
    second.Write("{\"cmd\":\"quit\"}\n");
    second.ReadLine();
    EXPECT_EQ(second.Wait(), 0);

    std::string out;
    AppTest::Run(args, "{\"cmd\":\"prefs\"}\n", &out, nullptr);
    const Json prefs = Json::parse(out).at("prefs");
    EXPECT_EQ(prefs["money"]["int"], 3000 - firstCost) << prefs.dump();
    EXPECT_EQ(prefs["isChapterBought1"]["int"], 1);
    EXPECT_EQ(prefs["tokens"]["int"], tokens - 1);
    EXPECT_EQ(prefs["orderSprayPaints"]["int"], 1);
}
