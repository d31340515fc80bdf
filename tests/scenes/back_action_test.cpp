// The device's back action (Escape, a phone's back gesture) leaves every
// screen the way its Back button does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "classic/classic_fixture.h"
#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

using Engine::GameObject;

// A missing object and one hidden by itself or by a parent both give false. A mistyped path
// therefore looks just like a closed screen, so a test should see the screen shown before it
// expects it gone.
bool Shows(Engine::HeadlessRunner& runner, const std::string& path) {
    GameObject* object = runner.runtime.CurrentScene().Find(path);
    return object != nullptr && object->ActiveInHierarchy();
}

// Fails with the path when the object is missing or does not take the tap. The assertions return
// from this helper only, and the calling test goes on.
void Tap(Engine::HeadlessRunner& runner, const std::string& path) {
    GameObject* object = runner.runtime.CurrentScene().Find(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(runner.Tap(*object)) << path;
    runner.Frames(1);
}

// The action is queued, not carried out on the spot; the two frames let it be taken up and its
// effect appear.
void Back(Engine::HeadlessRunner& runner) {
    runner.runtime.QueueInput({Engine::InputEvent::Type::Back, Engine::Vec2(0)});
    runner.Frames(2);
}

// Waits for a scene change that may take several frames, with 120 as the limit so that a change
// that never comes is a failure and not an endless loop. Two more frames let the new scene settle
// before anything is tapped.
void RunUntilScene(Engine::HeadlessRunner& runner, int scene) {
    for (int frame = 0; frame < 120 && runner.runtime.CurrentScene().Index() != scene; ++frame)
        runner.Frames(1);
    ASSERT_EQ(runner.runtime.CurrentScene().Index(), scene);
    runner.Frames(2);
}

TEST(BackAction, LeavesEveryMenuScreenForTheMainScreen) {
    Engine::HeadlessRunner runner;
    // An empty store in memory gives the run no earlier progress. It is set before the first scene
    // loads, so nothing has read another store by then.
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kBootScene);
    RunUntilScene(runner, Scenes::kMenuScene);
    // A chapter is bought up front, ahead of the case that opens the level selection through the
    // play button.
    Tap(runner, "Canvas/MainScreen/BuyChapterButton");
    struct Case {
        std::vector<std::string> taps;
        std::string shown;
    };
    // The tutorial appears twice, once as opened and once a page further on. From there, too, a
    // single back action must leave the whole screen and not turn back one page.
    const Case cases[] = {
        {{"Canvas/MainScreen/ShopButton"}, "Canvas/ShopScreen"},
        {{"Canvas/MainScreen/SettingsButton"}, "Canvas/SettingsScreen"},
        {{"Canvas/MainScreen/TutorialButton"}, "Canvas/TutorialScreen"},
        {{"Canvas/MainScreen/TutorialButton", "Canvas/TutorialScreen/NextButton"},
         "Canvas/TutorialScreen"},
        {{"Canvas/MainScreen/PlayChapterButton"}, "Canvas/LevelSelectionScreen[1]"},
    };
    // All cases share one running menu, so each relies on the one before having returned to the
    // main screen. The screen is asserted as shown before the back action, which keeps the later
    // check for its absence from passing on a wrong path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        for (const std::string& tap : c.taps) Tap(runner, tap);
        ASSERT_TRUE(Shows(runner, c.shown));
        Back(runner);
        EXPECT_FALSE(Shows(runner, c.shown));
        EXPECT_TRUE(Shows(runner, "Canvas/MainScreen"));
    }
}

// The same action has three meanings by state: it opens the pause menu during play, closes it when
// it is open, and goes to the main menu from the win card.
TEST(BackAction, PausesResumesAndLeavesTheWinCard) {
    BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
    game.runner.Frames(2);
    Back(game.runner);
    EXPECT_TRUE(Shows(game.runner, "PauseCanvas/PauseMenu"));
    Back(game.runner);
    EXPECT_FALSE(Shows(game.runner, "PauseCanvas/PauseMenu"));
    game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                 false);
    game.board->VictoryCondition();
    // The win card does not have to appear at once; 240 frames leave time for what comes before
    // it.
    game.runner.Frames(240);
    ASSERT_TRUE(Shows(game.runner, "WinCanvas/WinScreen"));
    Back(game.runner);
    RunUntilScene(game.runner, Scenes::kMenuScene);
}

// Each back action climbs one level: from the classic board to the classic menu, and from there to
// the main menu.
TEST(BackAction, LeavesTheClassicBoardItsWinAndItsMenu) {
    ClassicTest::ClassicBoard game(3);
    Back(game.runner);
    RunUntilScene(game.runner, Scenes::kClassicMenuScene);
    Back(game.runner);
    RunUntilScene(game.runner, Scenes::kMenuScene);

    ClassicTest::ClassicBoard won(3);
    // These are the seven moves, 2^3 - 1, of the shortest solution for three rings, taking the
    // stack from the first peg to the third. The order matters, since each move relies on the ones
    // before it to free its ring.
    for (const auto& [from, to] : {std::pair{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}})
        won.MoveRing(from, to);
    // Confirms the win first; a board still in play also goes back to the classic menu, so the
    // last check alone would not show that the win was left.
    ASSERT_TRUE(won.Won());
    Back(won.runner);
    RunUntilScene(won.runner, Scenes::kClassicMenuScene);
}

}  // namespace
