#pragma once
// Every key of the preferences store is spelled here and nowhere else.
// A key is a literal, optionally the chapter name, optionally a second
// literal and a decimal number, run together with no separator.

#include <string>
#include <string_view>

namespace Kelvaro::Keys {

// A chapter name must not end in a decimal digit: the star key of level 0 of
// "A1" would be the star key of level 10 of "A".
bool FitsKeys(std::string_view chapterName);

std::string Money();
std::string Tokens();
// `chapterIndex`: the chapter's place in the chapter carousel.
std::string IsChapterBought(int chapterIndex);
std::string Order(std::string_view chapterName);
std::string Counter(std::string_view chapterName);
// `pictureIndex`: the picture's place in the chapter's picture list.
std::string ChapterLevels(std::string_view chapterName, int pictureIndex);
std::string CurrentLevel(std::string_view chapterName);
// `level`: the level number, the order in which the level was unlocked.
std::string EasyStars(std::string_view chapterName, int level);
std::string HardStars(std::string_view chapterName, int level);
std::string IsEasyCompleted(std::string_view chapterName, int level);
std::string IsHardCompleted(std::string_view chapterName, int level);
std::string IsEasyChapterCompleted(std::string_view chapterName);
std::string IsHardChapterCompleted(std::string_view chapterName);
std::string CurrentChapter();
// The fewest moves a challenge board was solved in, by the code of its
// deal (the code without moves).
std::string ChallengeBest(std::string_view dealCode);
// The daily deal, by day (days since 1970-01-01, UTC): the best stars, the
// fewest moves and the optimum of that day's board; the last day won and
// the days won in a row up to it.
std::string DailyStars(int day);
std::string DailyMoves(int day);
std::string DailyOptimum(int day);
std::string DailyLastDay();
std::string DailyStreak();
// Statistics of ordinary levels: moves and the optimum summed over wins whose
// optimum was known, hints shown and moves undone.
std::string StatsMoves();
std::string StatsOptimum();
std::string StatsHints();
std::string StatsUndos();
std::string CameraSensitivity();  // float
std::string SoundVolume();        // float
std::string MusicVolume();        // float
// Accessibility choices, 1 on and 0 off (services/accessibility.h).
std::string ReducedMotion();
std::string LeftHanded();
std::string LargerText();
std::string HighContrastRings();
std::string Haptics();
// One of those: a setting, not progress, though its value is an integer.
bool IsAccessibilityChoice(std::string_view key);
// The level in progress (board/saved_position.h): its format version (0 or
// absent: none), its word count, its checksum and its words by index.
std::string ResumeFormat();
std::string ResumeWords();
std::string ResumeCheck();
std::string ResumeWord(int index);

}  // namespace Kelvaro::Keys
