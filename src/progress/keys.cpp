/*
 * Builds the preference keys for progress and settings as plain text, with no separators added and
 * no state. A key is a fixed literal, in some cases followed by a chapter name, a number or both;
 * the two Join overloads assemble the chapter keys. Reader and writer meet only because equal
 * arguments give equal text, so changing a literal leaves values saved under the old one unread.
 * The key functions take a chapter name as given, so FitsKeys has to be asked beforehand.
 */
#include "progress/keys.h"

namespace Kelvaro::Keys {

namespace {

// A key without a number: the literal, then the chapter name.
std::string Join(std::string_view literal, std::string_view chapterName = {}) {
    std::string key(literal);
    key += chapterName;
    return key;
}

// A key that ends in a number always carries it, so no value of the number
// can turn it into a key of another kind.
std::string Join(std::string_view literal, std::string_view chapterName,
                 std::string_view secondLiteral, int number) {
    std::string key = Join(literal, chapterName);
    key += secondLiteral;
    key += std::to_string(number);
    return key;
}

}  // namespace

// In keys such as EasyStars the number directly follows the name, so a final digit would blur the
// two: level 2 of "A1" and level 12 of "A" would both give "easyStarsA12". The empty test must
// come first, since back() needs a character.
bool FitsKeys(std::string_view chapterName) {
    return chapterName.empty() || chapterName.back() < '0' || chapterName.back() > '9';
}

std::string Money() { return "money"; }
std::string Tokens() { return "tokens"; }
std::string IsChapterBought(int chapterIndex) {
    return Join("isChapterBought", {}, {}, chapterIndex);
}
std::string Order(std::string_view chapterName) { return Join("order", chapterName); }
std::string Counter(std::string_view chapterName) { return Join("counter", chapterName); }
// The second literal parts name and number: "Farm" with 2 gives "chapterFarmLevels2".
std::string ChapterLevels(std::string_view chapterName, int pictureIndex) {
    return Join("chapter", chapterName, "Levels", pictureIndex);
}
std::string CurrentLevel(std::string_view chapterName) { return Join("currentLevel", chapterName); }
std::string EasyStars(std::string_view chapterName, int level) {
    return Join("easyStars", chapterName, {}, level);
}
std::string HardStars(std::string_view chapterName, int level) {
    return Join("hardStars", chapterName, {}, level);
}
std::string IsEasyCompleted(std::string_view chapterName, int level) {
    return Join("isEasyCompleted", chapterName, {}, level);
}
std::string IsHardCompleted(std::string_view chapterName, int level) {
    return Join("isHardCompleted", chapterName, {}, level);
}
std::string IsEasyChapterCompleted(std::string_view chapterName) {
    return Join("isEasyChapterCompleted", chapterName);
}
std::string IsHardChapterCompleted(std::string_view chapterName) {
    return Join("isHardChapterCompleted", chapterName);
}
std::string CurrentChapter() { return "currentChapter"; }
std::string ChallengeBest(std::string_view dealCode) {
    return "challengeBest" + std::string(dealCode);
}
// The day directly follows the literal, so day 20 gives "dailyStars20", "dailyMoves20" and
// "dailyOptimum20".
std::string DailyStars(int day) { return "dailyStars" + std::to_string(day); }
std::string DailyMoves(int day) { return "dailyMoves" + std::to_string(day); }
std::string DailyOptimum(int day) { return "dailyOptimum" + std::to_string(day); }
std::string DailyLastDay() { return "dailyLastDay"; }
std::string DailyStreak() { return "dailyStreak"; }
std::string StatsMoves() { return "statsMoves"; }
std::string StatsOptimum() { return "statsOptimum"; }
std::string StatsHints() { return "statsHints"; }
std::string StatsUndos() { return "statsUndos"; }
std::string CameraSensitivity() { return "cameraSensitivity"; }
std::string SoundVolume() { return "soundVolume"; }
std::string MusicVolume() { return "musicVolume"; }
std::string ReducedMotion() { return "reducedMotion"; }
std::string LeftHanded() { return "leftHanded"; }
std::string LargerText() { return "largerText"; }
std::string HighContrastRings() { return "highContrastRings"; }
std::string Haptics() { return "haptics"; }
// Matches the whole key exactly, case included; volumes and camera sensitivity give false. A new
// choice counts only once its key joins this list.
bool IsAccessibilityChoice(std::string_view key) {
    for (const std::string& choice :
         {ReducedMotion(), LeftHanded(), LargerText(), HighContrastRings(), Haptics()})
        if (key == choice) return true;
    return false;
}
std::string ResumeFormat() { return "resumeFormat"; }
std::string ResumeWords() { return "resumeWords"; }
std::string ResumeCheck() { return "resumeCheck"; }
// The index keeps these apart from "resumeWords": 0 gives "resumeWord0".
std::string ResumeWord(int index) { return Join("resumeWord", {}, {}, index); }

}  // namespace Kelvaro::Keys
