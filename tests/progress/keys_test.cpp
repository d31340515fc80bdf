/*
 * Pins the exact text of the preference keys, since a changed key would no longer find values
 * saved under the old one. One table compares formed keys with literal strings; the other tests
 * cover the rule that keeps keys apart. Chapter names and numbers are joined without a separator,
 * so a name must not end in a digit, and the last test forms many keys from fitting names to show
 * that none coincide.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "progress/keys.h"

namespace Keys = Kelvaro::Keys;

namespace {

struct KeyCase {
    std::string formed;
    std::string expected;
};

}  // namespace

TEST(Keys, EveryKeyIsFormedExactly) {
    const KeyCase cases[] = {
        {Keys::Money(), "money"},
        {Keys::Tokens(), "tokens"},
        {Keys::IsChapterBought(0), "isChapterBought0"},
        {Keys::IsChapterBought(12), "isChapterBought12"},
        {Keys::Order("Dogs"), "orderDogs"},
        {Keys::Counter("SprayPaints"), "counterSprayPaints"},
        // Picture 3 of "Dogs" and the best easy stars of level 2 of "SprayPaints".
        {Keys::ChapterLevels("Dogs", 3), "chapterDogsLevels3"},
        {Keys::EasyStars("SprayPaints", 2), "easyStarsSprayPaints2"},
        {Keys::ChapterLevels("Letters", 10), "chapterLettersLevels10"},
        {Keys::CurrentLevel("Letters"), "currentLevelLetters"},
        {Keys::HardStars("Dogs", 0), "hardStarsDogs0"},
        {Keys::IsEasyCompleted("Dogs", 9), "isEasyCompletedDogs9"},
        {Keys::IsHardCompleted("Letters", 11), "isHardCompletedLetters11"},
        {Keys::IsEasyChapterCompleted("SprayPaints"), "isEasyChapterCompletedSprayPaints"},
        {Keys::IsHardChapterCompleted("Dogs"), "isHardChapterCompletedDogs"},
        {Keys::CurrentChapter(), "currentChapter"},
        {Keys::CameraSensitivity(), "cameraSensitivity"},
        {Keys::SoundVolume(), "soundVolume"},
        {Keys::MusicVolume(), "musicVolume"},
        // Names are used exactly as authored, case and all.
        {Keys::Order("dogs"), "orderdogs"},
    };
    for (const KeyCase& each : cases) EXPECT_EQ(each.formed, each.expected);
}

TEST(Keys, NumberedKeysAlwaysCarryTheirNumber) {
    // Without the number, a stray value would read another key's slot.
    EXPECT_NE(Keys::IsChapterBought(-1), "isChapterBought");
    EXPECT_NE(Keys::EasyStars("Dogs", -1), "easyStarsDogs");
}

TEST(Keys, ChapterNamesEndingInADigitAreRefused) {
    // The collision the rule prevents: level 0 of "A1" against level 10 of "A".
    EXPECT_EQ(Keys::EasyStars("A1", 0), Keys::EasyStars("A", 10));
    EXPECT_FALSE(Keys::FitsKeys("A1"));
    EXPECT_FALSE(Keys::FitsKeys("Letters0"));
    EXPECT_TRUE(Keys::FitsKeys("Dogs"));
    // Digits inside a name are fine, because the last character, here a letter, marks where the
    // number begins.
    EXPECT_TRUE(Keys::FitsKeys("Route 66 Signs"));
}

TEST(Keys, FittingNamesNeverShareAKey) {
    // Names that differ only around the number boundary.
    const std::string names[] = {"A", "AB", "BA", "ALevels", "A Levels"};
    std::set<std::string> seen;
    size_t formed = 0;
    for (const std::string& name : names) {
        // These numbers begin with one another's digits, as 1, 10 and 101 do, which is where a
        // blurred boundary would make two keys equal.
        for (int number : {0, 1, 10, 11, 101}) {
            for (const std::string& key :
                 {Keys::EasyStars(name, number), Keys::HardStars(name, number),
                  Keys::IsEasyCompleted(name, number), Keys::IsHardCompleted(name, number),
                  Keys::ChapterLevels(name, number)}) {
                seen.insert(key);
                ++formed;
            }
        }
        for (const std::string& key :
             {Keys::Order(name), Keys::Counter(name), Keys::CurrentLevel(name),
              Keys::IsEasyChapterCompleted(name), Keys::IsHardChapterCompleted(name)}) {
            seen.insert(key);
            ++formed;
        }
    }
    // A set keeps one copy of equal keys, so any collision leaves it smaller than the count. Each
    // of the 5 names forms 5 x 5 numbered keys and 5 plain ones, so both sides should be 150.
    EXPECT_EQ(seen.size(), formed);
}
