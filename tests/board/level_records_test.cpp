/*
 * Checks the plain records that carry a level's settings and the menu position, and the step that
 * turns a chapter name into an index when a level is left. That index goes to two places, the
 * static menu record and the preferences store, and the tests read both. As the records are static
 * they outlive a single test, so the shared fixture clears them around each one. The chapter table
 * runs on the same fixture with a name and its expected index as parameters.
 */
#include "board/level_records.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/store/memory_store.h"
#include "progress/keys.h"

namespace {

using Kelvaro::MenuManagerPuzzleRecords;

// GoogleTest builds a new fixture object for each test, so the store starts empty by itself, while
// the static records need the explicit reset.
class LevelRecords : public testing::Test {
protected:
    void SetUp() override {
        MenuManagerPuzzleRecords::levelData = {};
        MenuManagerPuzzleRecords::menuData = {};
    }
    // Resets again afterwards, so tests outside this fixture in the same process do not find a
    // leftover chapter.
    void TearDown() override { SetUp(); }
    Engine::MemoryPreferencesStore prefs;
};

TEST_F(LevelRecords, DefaultsAndFullConstructors) {
    const MenuManagerPuzzleRecords::LevelData fresh;
    EXPECT_EQ(fresh.difficulty, 0);
    EXPECT_EQ(fresh.chapterName, "");
    EXPECT_EQ(fresh.numberOfColumns, 0);
    EXPECT_EQ(fresh.numberOfColors, 0);
    EXPECT_EQ(fresh.ringMaterial, nullptr);
    EXPECT_EQ(fresh.ringPicture, nullptr);
    EXPECT_EQ(fresh.wallPicture, nullptr);
    EXPECT_EQ(fresh.money, 0.0f);
    EXPECT_FALSE(fresh.isHard);
    EXPECT_EQ(fresh.mechanics, 0);
    EXPECT_EQ(fresh.rotationAngle, 0);

    auto body = std::make_shared<Engine::Material>();
    auto face = std::make_shared<Engine::Material>();
    auto wall = std::make_shared<Engine::Texture>();
    // Neighbouring numbers differ, such as 5 columns and 4 colours, so two swapped arguments would
    // show.
    const MenuManagerPuzzleRecords::LevelData full(7, "Letters", 5, 4, body, face, wall, 1.5f, true,
                                                   1, 90);
    EXPECT_EQ(full.difficulty, 7);
    EXPECT_EQ(full.chapterName, "Letters");
    EXPECT_EQ(full.numberOfColumns, 5);
    EXPECT_EQ(full.numberOfColors, 4);
    // Comparing shared pointers compares addresses: the record must share the given material, not
    // hold a copy.
    EXPECT_EQ(full.ringMaterial, body);
    EXPECT_EQ(full.ringPicture, face);
    EXPECT_EQ(full.wallPicture, wall);
    EXPECT_EQ(full.money, 1.5f);
    EXPECT_TRUE(full.isHard);
    EXPECT_EQ(full.mechanics, 1);
    EXPECT_EQ(full.rotationAngle, 90);

    const MenuManagerPuzzleRecords::MenuData menu;
    // -1 means no chapter, because 0 is already the index of a real one.
    EXPECT_EQ(menu.currentChapter, -1);
    EXPECT_EQ(menu.currentLevel, 0);
    const MenuManagerPuzzleRecords::MenuData given(2, 3);
    EXPECT_EQ(given.currentChapter, 2);
    EXPECT_EQ(given.currentLevel, 3);
}

struct ChapterCase {
    const char* name;
    int index;  // -1: not in the table
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ChapterCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// The second base adds GetParam to the existing fixture, so each case also gets the reset records
// and an empty store.
class ChapterTable : public LevelRecords, public testing::WithParamInterface<ChapterCase> {};

// Leaving a level remembers its chapter only for the three known names,
// compared exactly; anything else leaves memory and store alone.
TEST_P(ChapterTable, ReturnPathRemembersOnlyKnownChapters) {
    const ChapterCase& param = GetParam();
    const auto index = Kelvaro::ChapterIndexOf(param.name);
    // An unknown name gives an empty optional, which is folded into the -1 used by the table.
    EXPECT_EQ(index.value_or(-1), param.index);

    MenuManagerPuzzleRecords::levelData.chapterName = param.name;
    Kelvaro::RememberReturnChapter(prefs);
    EXPECT_EQ(MenuManagerPuzzleRecords::menuData.currentChapter, param.index);
    // The second argument is what GetInt returns for a missing key, so -1 here fits a store that
    // was left alone.
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::CurrentChapter(), -1), param.index);
}

// Besides the three known names come near misses: other case, a trailing space, an empty name and
// a wholly different one.
INSTANTIATE_TEST_SUITE_P(Names, ChapterTable,
                         testing::Values(ChapterCase{"Dogs", 0}, ChapterCase{"SprayPaints", 1},
                                         ChapterCase{"Letters", 2}, ChapterCase{"dogs", -1},
                                         ChapterCase{"Letters ", -1}, ChapterCase{"", -1},
                                         ChapterCase{"Cats", -1}));

// The return position is kept for the rest of the process: an unknown
// chapter later does not reset it.
TEST_F(LevelRecords, ReturnChapterSurvivesAnUnknownChapter) {
    MenuManagerPuzzleRecords::levelData.chapterName = "SprayPaints";
    Kelvaro::RememberReturnChapter(prefs);
    // The second name has no index, so both places must still hold the 1 written for the first.
    MenuManagerPuzzleRecords::levelData.chapterName = "Cats";
    Kelvaro::RememberReturnChapter(prefs);
    EXPECT_EQ(MenuManagerPuzzleRecords::menuData.currentChapter, 1);
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::CurrentChapter(), -1), 1);
}

}  // namespace
