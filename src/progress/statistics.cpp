/*
 * Keeps running totals in the preferences store and turns them into lines of text. The counting
 * functions add to the stored totals; GatherStatistics reads those back with every level's
 * completion and star keys into a Statistics, which StatisticsLines formats without touching the
 * store.
 */
#include "progress/statistics.h"

#include <climits>
#include <cstdio>

#include "board/daily_deal.h"
#include "progress/keys.h"

namespace Kelvaro {

namespace {

int Clamped(long long value) {
    return value > INT_MAX ? INT_MAX : value < 0 ? 0 : static_cast<int>(value);
}

// The sum is made in long long, so it cannot overflow int: 2147483640 plus 10 is stored as
// 2147483647, and a full counter stays there instead of wrapping to a negative.
void Add(Engine::PreferencesStore& prefs, const std::string& key, int amount) {
    prefs.SetInt(key, Clamped(static_cast<long long>(prefs.GetInt(key, 0)) + amount));
}

}  // namespace

Statistics GatherStatistics(Engine::PreferencesStore& prefs,
                            const std::vector<std::string>& chapters, int levelsPerChapter,
                            int today) {
    Statistics statistics;
    for (const std::string& chapter : chapters) {
        ChapterStatistics tally;
        tally.chapter = chapter;
        // An absent key reads as 0, so level numbers beyond a shorter chapter's end add nothing.
        for (int level = 0; level < levelsPerChapter; ++level) {
            tally.easyCompleted +=
                prefs.GetInt(Keys::IsEasyCompleted(chapter, level), 0) == 1 ? 1 : 0;
            tally.hardCompleted +=
                prefs.GetInt(Keys::IsHardCompleted(chapter, level), 0) == 1 ? 1 : 0;
            // Stars outside 0-3 are not the game's: counted as none.
            const int easy = prefs.GetInt(Keys::EasyStars(chapter, level), 0);
            const int hard = prefs.GetInt(Keys::HardStars(chapter, level), 0);
            tally.easyStars += easy >= 0 && easy <= 3 ? easy : 0;
            tally.hardStars += hard >= 0 && hard <= 3 ? hard : 0;
        }
        statistics.chapters.push_back(tally);
    }
    statistics.movesTotal = std::max(0, prefs.GetInt(Keys::StatsMoves(), 0));
    statistics.optimumTotal = std::max(0, prefs.GetInt(Keys::StatsOptimum(), 0));
    statistics.hints = std::max(0, prefs.GetInt(Keys::StatsHints(), 0));
    statistics.undos = std::max(0, prefs.GetInt(Keys::StatsUndos(), 0));
    statistics.dailyStreak = DailyStreak(prefs, today);
    return statistics;
}

void CountLevelWin(Engine::PreferencesStore& prefs, int moves, int best) {
    // A win in fewer moves than the optimum adds to neither total, so no counted win pulls the
    // ratio below 1: with best 20, 25 moves add 25 and 20, while 18 moves add nothing.
    if (best < 0 || moves < best) return;
    Add(prefs, Keys::StatsMoves(), moves);
    Add(prefs, Keys::StatsOptimum(), best);
}

void CountHints(Engine::PreferencesStore& prefs, int hints) {
    if (hints > 0) Add(prefs, Keys::StatsHints(), hints);
}

void CountUndos(Engine::PreferencesStore& prefs, int undos) {
    if (undos > 0) Add(prefs, Keys::StatsUndos(), undos);
}

std::vector<std::string> StatisticsLines(const Statistics& statistics) {
    std::vector<std::string> lines;
    for (const ChapterStatistics& chapter : statistics.chapters) {
        lines.push_back(chapter.chapter);
        lines.push_back("Easy " + std::to_string(chapter.easyCompleted) + " (" +
                        std::to_string(chapter.easyStars) + "\u2605) \u00B7 Hard " +
                        std::to_string(chapter.hardCompleted) + " (" +
                        std::to_string(chapter.hardStars) + "\u2605)");
    }
    std::string moves = "Moves " + std::to_string(statistics.movesTotal) + " \u00B7 best " +
                        std::to_string(statistics.optimumTotal);
    // Without an optimum there is nothing to divide by, so the ratio is left off; 150 moves over
    // 120 show as 1.25x.
    if (statistics.optimumTotal > 0) {
        // The longest ratio, 2147483647 over 1, needs 19 bytes with its terminator.
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, " \u00B7 %.2fx",
                      static_cast<double>(statistics.movesTotal) / statistics.optimumTotal);
        moves += ratio;
    }
    lines.push_back(moves);
    lines.push_back("Hints " + std::to_string(statistics.hints) + " \u00B7 undos " +
                    std::to_string(statistics.undos));
    lines.push_back("Daily streak " + std::to_string(statistics.dailyStreak) +
                    (statistics.dailyStreak == 1 ? " day" : " days"));
    return lines;
}

}  // namespace Kelvaro
