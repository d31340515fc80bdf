#pragma once
// The daily deal: one board a day, the same for everyone, its seed from the
// UTC date and its size growing through the week (Monday smallest). It is
// played as a challenge board; a win records the day's stars and moves
// against the optimum, and the streak of days in a row.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board/challenge.h"
#include "platform/engine/store.h"

namespace Kelvaro {

struct DailyRecords {
    // Days since 1970-01-01 (UTC) now: the system clock unless a test or
    // --date sets another.
    static std::function<int()> today;
    // The day of the daily deal being played, or -1.
    static int playing;
};

// The board of day `day` (days since 1970-01-01).
ChallengeBoard DailyBoard(int day);
// "2027-01-03"; and back (nullopt for anything else).
std::string DateText(int day);
std::optional<int> DayOfDate(std::string_view text);

// A win of day `day`'s deal: the best stars and fewest moves of that day,
// the optimum when known (`best` >= 0), the last day won and the streak.
void RecordDailyWin(Engine::PreferencesStore& prefs, int day, int stars, int moves, int best);
// Days won in a row up to `today` or yesterday; 0 once a day was missed.
int DailyStreak(Engine::PreferencesStore& prefs, int today);

}  // namespace Kelvaro
