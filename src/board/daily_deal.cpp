/*
 * Turns a day number into a board, a date text and the records of a win. DailyBoard works from the
 * day alone, with no clock or stored state, so the same day gives the same board on another
 * machine. DateText and DayOfDate convert through CivilOf and DaysOf, which undo each other.
 * RecordDailyWin keeps the streak together with the last day won, and DailyStreak needs both to
 * tell whether the streak still stands.
 */
#include "board/daily_deal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "progress/keys.h"

namespace Kelvaro {

std::function<int()> DailyRecords::today = [] {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<hours>(system_clock::now().time_since_epoch()).count() /
                            24);
};
int DailyRecords::playing = -1;

namespace {

struct Civil {
    int year, month, day;
};

// The proleptic Gregorian calendar, from days since 1970-01-01 and back.
Civil CivilOf(int days) {
    // Counts from 1 March of year 0 instead, so that a leap day falls at the end of its year and
    // month lengths follow one formula. Day 0 gives z 719468, era 4, yoe 369, doy 306 and mp 10: 1
    // January, and as January belongs to the next civil year, 1970.
    const long z = static_cast<long>(days) + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

long DaysOf(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    const long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Monday first; towers, colours and the mechanic of each weekday.
struct DaySize {
    int columns, colours, mechanics, angle;
};
constexpr DaySize kWeek[7] = {{3, 2, 1, 90}, {3, 2, 0, 180}, {4, 2, 1, 90}, {4, 3, 0, 180},
                              {4, 3, 1, 90}, {5, 3, 1, 90},  {5, 4, 1, 90}};

std::uint32_t SeedOf(int day) {
    // A fixed mix of the day, the same on every machine.
    std::uint64_t x =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(day)) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    // The mask keeps 31 bits, so the seed stays nonnegative when it is cast to int.
    return static_cast<std::uint32_t>((x ^ (x >> 31)) & 0x7fffffff);
}

}  // namespace

ChallengeBoard DailyBoard(int day) {
    // Monday is 0, so day 0 gives 3. The second % 7 brings days before 1970 back into range, as
    // C++ remainders keep the sign.
    const int weekday =
        static_cast<int>(((static_cast<long>(day) + 3) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    const DaySize& size = kWeek[weekday];
    ChallengeBoard board;
    board.columns = size.columns;
    board.colours = size.colours;
    board.mechanics = size.mechanics;
    board.rotationAngle = size.angle;
    board.chapter = ((day % 3) + 3) % 3;
    board.picture = ((day % 10) + 10) % 10;
    board.seed = SeedOf(day);
    return board;
}

std::string DateText(int day) {
    const Civil date = CivilOf(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<int> DayOfDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // A character that is no digit makes number return -1, which the range checks below then
    // refuse.
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const long days = DaysOf(year, month, day);
    // DaysOf runs past the end of a month without complaint: 31 April becomes 1 May, whose day 1
    // differs from 31.
    if (CivilOf(static_cast<int>(days)).day != day) return std::nullopt;  // 31 April and the like
    return static_cast<int>(days);
}

void RecordDailyWin(Engine::PreferencesStore& prefs, int day, int stars, int moves, int best) {
    if (prefs.GetInt(Keys::DailyStars(day), 0) < stars) prefs.SetInt(Keys::DailyStars(day), stars);
    const int movesBefore = prefs.GetInt(Keys::DailyMoves(day), 0);
    if (movesBefore <= 0 || moves < movesBefore) prefs.SetInt(Keys::DailyMoves(day), moves);
    if (best >= 0) prefs.SetInt(Keys::DailyOptimum(day), best);
    const int last = prefs.GetInt(Keys::DailyLastDay(), -1);
    // Winning the same day again may improve its stars and moves but must not lengthen the streak.
    if (last == day) return;
    // With day 100 won last and a streak of 4, winning day 101 makes it 5, while winning day 103
    // starts again at 1.
    const int streak = last == day - 1 ? prefs.GetInt(Keys::DailyStreak(), 0) + 1 : 1;
    prefs.SetInt(Keys::DailyStreak(), streak);
    prefs.SetInt(Keys::DailyLastDay(), day);
}

int DailyStreak(Engine::PreferencesStore& prefs, int today) {
    const int last = prefs.GetInt(Keys::DailyLastDay(), -1);
    if (last < 0 || last < today - 1 || last > today) return 0;
    return std::max(0, prefs.GetInt(Keys::DailyStreak(), 0));
}

}  // namespace Kelvaro
