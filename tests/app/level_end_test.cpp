// Leaving a won level through the executable: the save-and-return writes
// many keys, and they reach the disk together or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "engine/sqlite_store.h"
#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

using Values = std::map<std::string, int>;

Values StoredInts(const std::string& file) {
    Engine::SqlitePreferencesStore store(file, [](bool, const std::string&) {});
    Values values;
    for (const auto& entry : store.Entries()) {
        if (entry.type == Engine::PreferencesStore::ValueType::Int)
            values[entry.key] = entry.intValue;
    }
    return values;
}

const Values kBefore{{"money", 1000}, {"tokens", 5}};
const Values kSaved{{"currentChapter", 0}, {"currentLevelDogs", 0}, {"easyStarsDogs0", 3},
                    {"isEasyCompletedDogs0", 1}, {"money", 1070}, {"tokens", 7}};

// The process is killed right after the save button's release: once its
// answer has come (the frame has ended), and at a few moments before.
TEST(LevelEndSave, AKillRightAfterTheSaveLeavesAllOfItOrNone) {
    for (int delayMicros : {-1, 0, 300, 1000, 3000}) {
        SCOPED_TRACE("kill after " + std::to_string(delayMicros) + " us");
        TempDir dir;
        Session game({"--headless", "--data-dir", dir / "data", "--seed", "7", "--puzzle",
                      "columns=3,colors=1,mechanics=1,angle=90,chapter=Dogs,level=0,money=1"},
                     dir / "stderr");
        ASSERT_TRUE(game.Send(R"({"cmd":"setpref","key":"money","int":1000})").value("ok", false));
        ASSERT_TRUE(game.Send(R"({"cmd":"setpref","key":"tokens","int":5})").value("ok", false));
        ASSERT_TRUE(AppTest::PlayToThreeStars(game, "EasyBoard"));
        game.Send(R"({"cmd":"seconds","s":5})");

        game.Write(R"({"cmd":"tap","path":"WinCanvas/WinScreen/Card/SaveButton"})" "\n");
        if (delayMicros < 0) {
            ASSERT_TRUE(Json::parse(game.ReadLine()).value("ok", false));
        } else {
            usleep(static_cast<useconds_t>(delayMicros));
        }
        game.Kill();

        const Values stored = StoredInts(dir / "data/prefs.db");
        if (delayMicros < 0) {
            EXPECT_EQ(stored, kSaved);
        } else {
            EXPECT_TRUE(stored == kSaved || stored == kBefore) << testing::PrintToString(stored);
        }
    }
}

}  // namespace
