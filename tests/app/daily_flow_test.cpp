// The daily deal by taps on the main screen, with the date set on the
// command line: one board for everyone on a date, another the next day, and
// a streak that survives a restart and ends with a missed day.
#include <gtest/gtest.h>

#include <string>

#include "board/daily_deal.h"
#include "headless_session.h"
#include "level_play.h"

namespace AppTest {
namespace {

constexpr const char* kDaily = "Canvas/MainScreen/DailyButton";

std::string Caption(Session& game) {
    return Fields(game, kDaily + std::string("/Label"), "Text").value("text", "");
}

// Opens the game on `date`, presses Daily and returns the board's seed; wins it when asked.
int OpenDaily(const TempDir& dir, const std::string& data, const std::string& date,
              const std::string& seed, bool win, std::string* captionBefore = nullptr,
              std::string* captionAfter = nullptr) {
    // Each call is a full run of the game: the session ends on return, so calling again with the
    // same data folder acts as a restart.
    Session game({"--headless", "--data-dir", dir / data, "--seed", seed, "--date", date},
                 dir / (data + ".log"));
    EXPECT_TRUE(ReachScene(game, 1, 600));
    // Read before Daily is pressed, so it shows what the stored days alone give on this date.
    if (captionBefore != nullptr) *captionBefore = Caption(game);
    EXPECT_TRUE(Tap(game, kDaily));
    EXPECT_TRUE(ReachScene(game, 2, 600));
    // A missing field gives -1, which cannot pass for the seed computed in the first test unless
    // that is -1 too.
    const int dealt = Fields(game, "EasyBoard", "GameManagerPuzzle").value("dealSeed", -1);
    if (win) {
        EXPECT_TRUE(PlayToThreeStars(game, "EasyBoard"));
        EXPECT_TRUE(FramesUntil(
            game, [&] { return ActiveObject(game, "WinCanvas/WinScreen/Card/SaveButton"); }, 600,
            10));
        game.Send(R"({"cmd":"frames","n":200})");
        EXPECT_EQ(Fields(game, "WinCanvas/WinScreen/Card/Ribbon/Title", "Text").value("text", ""),
                  "Daily deal complete!");
        EXPECT_TRUE(Tap(game, "WinCanvas/WinScreen/Card/SaveButton"));
        EXPECT_TRUE(ReachScene(game, 1, 600));
        // Filled only when the board was won and the menu reached again; otherwise the caller's
        // string keeps its old value.
        if (captionAfter != nullptr) *captionAfter = Caption(game);
    }
    return dealt;
}

TEST(DailyFlow, TheSameBoardForEveryoneOnADateAndAnotherTheNextDay) {
    TempDir dir;
    const int monday = OpenDaily(dir, "one", "2027-01-04", "1", false);
    // The expected seed is computed here from the date alone, then cast to int because dealSeed is
    // read as one.
    EXPECT_EQ(monday,
              static_cast<int>(Kelvaro::DailyBoard(*Kelvaro::DayOfDate("2027-01-04")).seed));
    // Both the data folder and the --seed value differ from the first call, so only the shared
    // date can make the boards agree.
    EXPECT_EQ(OpenDaily(dir, "other", "2027-01-04", "77", false), monday)
        << "another machine, the same board";
    // Folder and seed are those of the first call again, which leaves the date as the only
    // difference.
    EXPECT_NE(OpenDaily(dir, "one", "2027-01-05", "1", false), monday);
}

// The 4th and 5th are won in a row, the 6th is skipped and the 7th is only looked at: the captions
// go from no streak to 1 day, 2 days and back to none.
TEST(DailyFlow, TheStreakSurvivesARestartAndEndsAfterAMissedDay) {
    TempDir dir;
    std::string before, after;
    OpenDaily(dir, "data", "2027-01-04", "1", true, &before, &after);
    EXPECT_EQ(before, "Daily deal");
    EXPECT_EQ(after, "Daily done \u00B7 1 day");
    OpenDaily(dir, "data", "2027-01-05", "2", true, &before, &after);
    EXPECT_EQ(before, "Daily deal \u00B7 1 day")
        << "kept across the restart, today's still to play";
    EXPECT_EQ(after, "Daily done \u00B7 2 days");
    Session game({"--headless", "--data-dir", dir / "data", "--date", "2027-01-07"},
                 dir / "late.log");
    ASSERT_TRUE(ReachScene(game, 1, 600));
    EXPECT_EQ(Caption(game), "Daily deal") << "a missed day ends the streak";
    const Json prefs = game.Send(R"({"cmd":"prefs"})")["prefs"];
    // Results are stored under the day's number, not its date text, so the keys are built through
    // DayOfDate.
    const int monday = *Kelvaro::DayOfDate("2027-01-04");
    EXPECT_EQ(prefs["dailyStars" + std::to_string(monday)]["int"], 3);
    EXPECT_TRUE(prefs.contains("dailyMoves" + std::to_string(monday)));
    EXPECT_FALSE(prefs.contains("currentChapter")) << "the daily deal leaves progress alone";
}

}  // namespace
}  // namespace AppTest
