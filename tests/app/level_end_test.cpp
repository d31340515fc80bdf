// Leaving a won level through the executable: the save-and-return writes
// many keys, and they reach the disk together or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "engine/store/sqlite_store.h"
#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Ok;
using AppTest::ReachScene;
using AppTest::SceneIndex;
using AppTest::Session;
using AppTest::TempDir;

namespace {

using Values = std::map<std::string, int>;

// The saved level in progress shows as its format key alone (1 while the
// won board is kept, 0 once a way out has ended it); its words follow the
// board and are checked elsewhere.
bool RecordWord(const std::string& key) {
    return key.starts_with("resume") && key != "resumeFormat";
}

Values StoredInts(const std::string& file) {
    Engine::SqlitePreferencesStore store(file, [](bool, const std::string&) {});
    Values values;
    for (const auto& entry : store.Entries()) {
        if (entry.type == Engine::PreferencesStore::ValueType::Int && !RecordWord(entry.key))
            values[entry.key] = entry.intValue;
    }
    return values;
}

const Values kBefore{{"money", 1000}, {"resumeFormat", 1}, {"tokens", 5}};
// The statistics' moves and optimum (an optimal win of this deal) are saved with the rest.
const Values kSaved{{"currentChapter", 0},       {"currentLevelDogs", 0}, {"easyStarsDogs0", 3},
                    {"isEasyCompletedDogs0", 1}, {"money", 1070},         {"resumeFormat", 0},
                    {"statsMoves", 9},           {"statsOptimum", 9},     {"tokens", 7}};

// The process is killed right after the save button's release: once its
// answer has come (the frame has ended), and at a few moments before.
TEST(LevelEndSave, AKillRightAfterTheSaveLeavesAllOfItOrNone) {
    // -1 means wait for the tap's answer before the kill. The other values are microseconds slept
    // after the command was written, so the kill may fall before, during or after the save.
    for (int delayMicros : {-1, 0, 300, 1000, 3000}) {
        SCOPED_TRACE("kill after " + std::to_string(delayMicros) + " us");
        TempDir dir;
        // Every pass starts from a fresh folder with the same seed and puzzle, so only the moment
        // of the kill differs.
        Session game({"--headless", "--data-dir", dir / "data", "--seed", "7", "--puzzle",
                      "columns=3,colors=1,mechanics=1,angle=90,chapter=Dogs,level=0,money=1"},
                     dir / "stderr");
        ASSERT_TRUE(game.Send(R"({"cmd":"setpref","key":"money","int":1000})").value("ok", false));
        ASSERT_TRUE(game.Send(R"({"cmd":"setpref","key":"tokens","int":5})").value("ok", false));
        ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
        game.Send(R"({"cmd":"seconds","s":5})");

        // Write does not wait for the answer as Send does, which lets the kill come while the
        // frame is still running. The raw line needs its own newline to end the command.
        game.Write(R"({"cmd":"tap","path":"WinCanvas/WinScreen/Card/SaveButton"})"
                   "\n");
        if (delayMicros < 0) {
            // An answer means the frame has ended, so from here on the whole save must be on disk.
            ASSERT_TRUE(Json::parse(game.ReadLine()).value("ok", false));
        } else {
            usleep(static_cast<useconds_t>(delayMicros));
        }
        game.Kill();

        // Read only after the kill, so the map shows what outlived the process.
        const Values stored = StoredInts(dir / "data/prefs.db");
        if (delayMicros < 0) {
            EXPECT_EQ(stored, kSaved);
        } else {
            // Without an answer either state is right, but a mixture is not: money 1070 beside
            // tokens 5 equals neither map and fails.
            EXPECT_TRUE(stored == kSaved || stored == kBefore) << testing::PrintToString(stored);
        }
    }
}

}  // namespace

namespace {

Values Ints(Session& game) {
    Values values;
    const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
    for (const auto& [key, value] : prefs.items()) {
        if (value.contains("int") && !RecordWord(key)) values[key] = value["int"];
    }
    return values;
}

std::string LabelText(Session& game, const std::string& path) {
    return AppTest::Fields(game, path, "Text").value("text", "");
}

const std::string kCard = "WinCanvas/WinScreen/Card/";
// Chapter "Dogs" and level 0 here are what give the stored keys their endings, as in
// easyStarsDogs0.
const std::string kPuzzle = "columns=3,colors=2,mechanics=1,angle=90,chapter=Dogs,level=0,money=1";

}  // namespace

// By taps on what shows: a first three-star win, Restart (stars and
// balances kept, no completion), Back from the pause overlay of the new
// deal (only the return position), then in a later session a repeat win
// left through the win screen's Back (nothing of it kept).
TEST(LevelEndFlow, RestartThenBackFromThePauseOverlayThenBackFromTheWinScreen) {
    TempDir dir;
    {
        Session game({"--headless", "--data-dir", dir / "data", "--seed", "7", "--puzzle", kPuzzle},
                     dir / "stderr");
        Ok(game, {{"cmd", "setpref"}, {"key", "money"}, {"int", 3000}});
        Ok(game, {{"cmd", "setpref"}, {"key", "tokens"}, {"int", 1}});
        ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
        Ok(game, {{"cmd", "seconds"}, {"s", 5}});
        EXPECT_EQ(LabelText(game, kCard + "MoneyRow/Amount"), "70");
        EXPECT_EQ(LabelText(game, kCard + "TokensRow/Amount"), "2");

        ASSERT_TRUE(AppTest::Tap(game, kCard + "RestartButton"));
        ASSERT_TRUE(ReachScene(game, 2, 30));
        EXPECT_FALSE(AppTest::ActiveObject(game, "WinCanvas/WinScreen")) << "a fresh deal";
        EXPECT_EQ(Ints(game), (Values{{"easyStarsDogs0", 3},
                                      {"money", 3070},
                                      {"resumeFormat", 0},
                                      {"statsMoves", 20},
                                      {"statsOptimum", 20},
                                      {"tokens", 3}}));

        ASSERT_TRUE(AppTest::Tap(game, "Hud/PauseButton"));
        ASSERT_TRUE(AppTest::ActiveObject(game, "PauseCanvas/PauseMenu"));
        ASSERT_TRUE(AppTest::Tap(game, "PauseCanvas/PauseMenu/Card/BackButton"));
        ASSERT_TRUE(ReachScene(game, 1, 30));
        EXPECT_EQ(Ints(game), (Values{{"currentChapter", 0},
                                      {"currentLevelDogs", 0},
                                      {"easyStarsDogs0", 3},
                                      {"money", 3070},
                                      {"resumeFormat", 0},
                                      {"statsMoves", 20},
                                      {"statsOptimum", 20},
                                      {"tokens", 3}}));
        Ok(game, {{"cmd", "quit"}});
    }
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "8", "--puzzle", kPuzzle},
                 dir / "stderr2");
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
    Ok(game, {{"cmd", "seconds"}, {"s", 3}});
    EXPECT_EQ(LabelText(game, kCard + "MoneyRow/Amount"), "35") << "three stars again";
    EXPECT_EQ(LabelText(game, kCard + "TokensRow/Amount"), "0");
    EXPECT_TRUE(AppTest::ActiveObject(game, kCard + "TokensRow/Spray0"))
        << "both tokens paid before, filled";
    EXPECT_TRUE(AppTest::ActiveObject(game, kCard + "TokensRow/Spray1"));
    EXPECT_FALSE(AppTest::ActiveObject(game, kCard + "TokensRow/SpraySlot2"))
        << "an easy level pays two";
    ASSERT_TRUE(AppTest::Tap(game, kCard + "BackButton"));
    ASSERT_TRUE(ReachScene(game, 1, 30));
    EXPECT_EQ(Ints(game), (Values{{"currentChapter", 0},
                                  {"currentLevelDogs", 0},
                                  {"easyStarsDogs0", 3},
                                  {"money", 3070},
                                  {"resumeFormat", 0},
                                  {"statsMoves", 20},
                                  {"statsOptimum", 20},
                                  {"tokens", 3}}));
}
