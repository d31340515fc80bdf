// The daily deal's calendar, board and streak, with the day set by the test.
#include <gtest/gtest.h>

#include "board/daily_deal.h"
#include "engine/store/memory_store.h"
#include "progress/keys.h"

namespace {

using Kelvaro::DailyBoard;
using Kelvaro::DayOfDate;

// Days are counted from 1970-01-01 as day 0, and both directions are checked against the same
// table.
TEST(DailyDeal, DatesReadAndWriteAsUtcDays) {
    const struct {
        const char* text;
        int day;
    } dates[] = {
        {"1970-01-01", 0}, {"2000-02-29", 11016}, {"2027-01-03", 20821}, {"2027-12-31", 21183}};
    for (const auto& date : dates) {
        EXPECT_EQ(DayOfDate(date.text), date.day) << date.text;
        EXPECT_EQ(Kelvaro::DateText(date.day), date.text);
    }
    // Covers days the month does not have (2027 is no leap year), month 13, a short year, the
    // wrong separator, empty text, and the day before day 0.
    for (const char* bad :
         {"2027-02-29", "2027-04-31", "2027-13-01", "27-01-03", "2027/01/03", "", "1969-12-31"})
        EXPECT_FALSE(DayOfDate(bad)) << bad;
}

TEST(DailyDeal, OneBoardADayThatGrowsThroughTheWeek) {
    const int monday = *DayOfDate("2027-01-04");
    EXPECT_TRUE(DailyBoard(monday).SameDeal(DailyBoard(monday)));
    int size = 0;
    // Starts on a Monday, so the seven passes run through one week in order. The comparison with
    // the following day also covers the step from Sunday to the next Monday.
    for (int day = monday; day < monday + 7; ++day) {
        EXPECT_FALSE(DailyBoard(day).SameDeal(DailyBoard(day + 1))) << Kelvaro::DateText(day);
        EXPECT_NE(DailyBoard(day).seed, DailyBoard(day + 7).seed);
        // Ranks boards by columns first, then colours: 4 columns with 2 colours give 42, more than
        // the 32 of 3 columns with 2. The rank may stay level from one day to the next but must
        // not drop.
        const int grown = DailyBoard(day).columns * 10 + DailyBoard(day).colours;
        EXPECT_GE(grown, size) << Kelvaro::DateText(day);
        size = grown;
    }
    EXPECT_EQ(DailyBoard(monday).columns, 3);
    EXPECT_EQ(DailyBoard(monday + 6).columns, 5);
}

TEST(DailyDeal, TheStreakCountsDaysInARowAndEndsWithAMissedDay) {
    Engine::MemoryPreferencesStore prefs;
    const int day = 20000;
    // Stars keep the highest value and moves the lowest, each by itself: 2 stars in 14 moves and
    // then 3 stars in 16 leave 3 stars and 14 moves.
    Kelvaro::RecordDailyWin(prefs, day, 2, 14, 12);
    Kelvaro::RecordDailyWin(prefs, day, 3, 16,
                            12);  // again the same day: the best of each, one day
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::DailyStars(day), 0), 3);
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::DailyMoves(day), 0), 14);
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::DailyOptimum(day), 0), 12);
    EXPECT_EQ(Kelvaro::DailyStreak(prefs, day), 1);
    // A win counts for the streak with one star and with no known optimum (-1) as well.
    Kelvaro::RecordDailyWin(prefs, day + 1, 1, 30, -1);
    EXPECT_EQ(Kelvaro::DailyStreak(prefs, day + 1), 2);
    // The day asked about may still be unplayed without ending the streak, so it counts back from
    // the day before. At day + 3 that day before is unplayed too, which gives 0.
    EXPECT_EQ(Kelvaro::DailyStreak(prefs, day + 2), 2) << "today's is still to play";
    EXPECT_EQ(Kelvaro::DailyStreak(prefs, day + 3), 0) << "a day was missed";
    Kelvaro::RecordDailyWin(prefs, day + 3, 3, 20, 20);
    // The new win does not join up with the two days before the gap; the count starts again at 1.
    EXPECT_EQ(Kelvaro::DailyStreak(prefs, day + 3), 1);
}

}  // namespace
