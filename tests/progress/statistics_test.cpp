// The statistics read back what the store holds, and count only what the
// game knows.
#include <gtest/gtest.h>

#include "engine/store/memory_store.h"
#include "progress/keys.h"
#include "progress/statistics.h"

namespace {

using Kelvaro::Keys::EasyStars;
using Kelvaro::Keys::HardStars;
using Kelvaro::Keys::IsEasyCompleted;
using Kelvaro::Keys::IsHardCompleted;

// Twenty levels per chapter are counted, on day 100. Dogs adds up 3 + 2 = 5 easy stars over two
// levels. In Letters only level 9 counts as completed: a star count of 7 adds no stars but does
// not undo the completion, a flag of 2 is not 1, and level 40 lies past the limit.
TEST(Statistics, LevelsAndStarsByChapterAndDifficulty) {
    Engine::MemoryPreferencesStore prefs;
    prefs.SetInt(IsEasyCompleted("Dogs", 0), 1);
    prefs.SetInt(IsEasyCompleted("Dogs", 3), 1);
    prefs.SetInt(EasyStars("Dogs", 0), 3);
    prefs.SetInt(EasyStars("Dogs", 3), 2);
    prefs.SetInt(IsHardCompleted("Dogs", 0), 1);
    prefs.SetInt(HardStars("Dogs", 0), 1);
    prefs.SetInt(IsEasyCompleted("Letters", 9), 1);
    prefs.SetInt(EasyStars("Letters", 9), 7);         // not a star count: none
    prefs.SetInt(IsEasyCompleted("Letters", 10), 2);  // not a completion flag
    prefs.SetInt(IsEasyCompleted("Letters", 40), 1);  // beyond the chapter's levels
    const auto statistics = Kelvaro::GatherStatistics(prefs, {"Dogs", "Letters"}, 20, 100);
    ASSERT_EQ(statistics.chapters.size(), 2u);
    const auto& dogs = statistics.chapters[0];
    EXPECT_EQ(dogs.easyCompleted, 2);
    EXPECT_EQ(dogs.easyStars, 5);
    EXPECT_EQ(dogs.hardCompleted, 1);
    EXPECT_EQ(dogs.hardStars, 1);
    const auto& letters = statistics.chapters[1];
    EXPECT_EQ(letters.easyCompleted, 1);
    EXPECT_EQ(letters.easyStars, 0);
    const auto lines = Kelvaro::StatisticsLines(statistics);
    EXPECT_EQ(lines.at(0), "Dogs");
    // Each number outside the brackets is completed levels and the one inside is stars. The
    // escapes are a star and a middle dot.
    EXPECT_EQ(lines.at(1), "Easy 2 (5\u2605) \u00B7 Hard 1 (1\u2605)");
}

// A win with an unknown optimum stays out of both totals, otherwise the ratio would compare moves
// with nothing. So 14 + 9 = 23 moves stand against 12 + 9 = 21, and 23 / 21 = 1.095 is shown as
// 1.10.
TEST(Statistics, MovesAgainstTheOptimumOnlyWhereTheOptimumIsKnown) {
    Engine::MemoryPreferencesStore prefs;
    Kelvaro::CountLevelWin(prefs, 14, 12);
    Kelvaro::CountLevelWin(prefs, 30, -1);  // the solver had given up
    Kelvaro::CountLevelWin(prefs, 9, 9);
    Kelvaro::CountHints(prefs, 1);
    Kelvaro::CountUndos(prefs, 2);
    Kelvaro::CountUndos(prefs, 0);
    // The last daily was played on day 99. Seen from day 100 the streak of 4 still stands, since
    // today's may yet be played; seen from day 102 it reads 0.
    prefs.SetInt(Kelvaro::Keys::DailyLastDay(), 99);
    prefs.SetInt(Kelvaro::Keys::DailyStreak(), 4);
    auto statistics = Kelvaro::GatherStatistics(prefs, {}, 0, 100);
    EXPECT_EQ(statistics.movesTotal, 23);
    EXPECT_EQ(statistics.optimumTotal, 21);
    EXPECT_EQ(statistics.hints, 1);
    EXPECT_EQ(statistics.undos, 2);
    EXPECT_EQ(statistics.dailyStreak, 4);
    // No chapters were asked for, so the totals start at the first line.
    const auto lines = Kelvaro::StatisticsLines(statistics);
    EXPECT_EQ(lines.at(0), "Moves 23 \u00B7 best 21 \u00B7 1.10x");
    EXPECT_EQ(lines.at(1), "Hints 1 \u00B7 undos 2");
    EXPECT_EQ(lines.at(2), "Daily streak 4 days");
    EXPECT_EQ(Kelvaro::GatherStatistics(prefs, {}, 0, 102).dailyStreak, 0) << "a missed day";
    // A total at the top of the range stays there.
    prefs.SetInt(Kelvaro::Keys::StatsMoves(), 2147483600);
    // 2147483600 + 100 would pass the largest int by 53, so the sum has to stop at 2147483647
    // instead of wrapping round.
    Kelvaro::CountLevelWin(prefs, 100, 90);
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::StatsMoves(), 0), 2147483647);
}

}  // namespace
