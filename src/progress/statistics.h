#pragma once
// The player's statistics, read from the store: levels completed and stars
// per chapter and difficulty, moves against the optimum, hints and undos
// used, and the daily deal. Counted on ordinary levels only: challenge and
// daily boards leave them alone (the daily deal keeps its own keys).

#include <string>
#include <vector>

#include "platform/engine/store.h"

namespace Kelvaro {

struct ChapterStatistics {
    std::string chapter;
    int easyCompleted = 0;
    int hardCompleted = 0;
    int easyStars = 0;
    int hardStars = 0;
};

struct Statistics {
    std::vector<ChapterStatistics> chapters;
    int movesTotal = 0;    // over the wins whose optimum was known
    int optimumTotal = 0;  // the optimum of those wins
    int hints = 0;
    int undos = 0;
    int dailyStreak = 0;
};

// `levelsPerChapter`: the most level numbers a chapter can have.
Statistics GatherStatistics(Engine::PreferencesStore& prefs,
                            const std::vector<std::string>& chapters, int levelsPerChapter,
                            int today);

// A won level's moves beside the optimum (`best` < 0: not known, not counted).
void CountLevelWin(Engine::PreferencesStore& prefs, int moves, int best);
void CountHints(Engine::PreferencesStore& prefs, int hints);
void CountUndos(Engine::PreferencesStore& prefs, int undos);

// The screen's lines: two per chapter (its name, then easy and hard levels
// completed and their stars), then moves, help and the daily streak.
std::vector<std::string> StatisticsLines(const Statistics& statistics);

}  // namespace Kelvaro
