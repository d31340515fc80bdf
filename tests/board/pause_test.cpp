// The pause overlay: what it blocks, what goes on under it, and its ways out.
#include "progress/pause_menu.h"
#include "board_fixture.h"
#include "progress/keys.h"

namespace BoardTest {
namespace {

using Kelvaro::PauseMenu;
using Records = Kelvaro::MenuManagerPuzzleRecords;

// Each test starts from a dealt board whose rings are replaced with a fixed layout, and drives it
// with taps and key events sent through the runner. The tests then read the menu's objects and the
// ring flags directly. Both `pause` and the rings belong to the loaded scene, so a test that loads
// another scene has to look them up again.
class Pause : public testing::Test {
protected:
    // Four towers: two rings, a full tower, an empty one, one ring.
    explicit Pause(LevelData level = Level(4, 2, 1, 90)) : game(level) {
        // Neither colour wins in this layout: tower 1 is full, but colour 0 is split between tower
        // 0 and tower 3. Tower 2 is empty, so it can take any top ring.
        game.Arrange({{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 2}}, {}, {{0, 2}}});
        pause = game.Scene().FindAll<PauseMenu>().at(0);
    }
    bool TapPauseButton() { return game.runner.Tap(*pause->pauseButton); }
    bool Paused() const { return pause->pauseMenuUI->ActiveSelf(); }
    void PressBack() {
        // The event is only queued here. The frame that follows lets the scene handle it, so a
        // caller can check the overlay as soon as this returns.
        game.runner.runtime.QueueInput({Engine::InputEvent::Type::Back, {0, 0}});
        game.runner.Frames(1);
    }
    // The name must be that of an object under the card, because the result of the lookup is
    // dereferenced at once.
    Engine::GameObject& OverlayButton(const char* name) {
        return *game.Scene().Find(std::string("PauseCanvas/PauseMenu/Card/") + name);
    }

    PuzzleBoard game;
    PauseMenu* pause = nullptr;
};

TEST_F(Pause, BlocksPressesOnRingsUntilResumed) {
    ASSERT_TRUE(TapPauseButton());
    EXPECT_TRUE(Paused());
    EXPECT_FALSE(pause->pauseButton->ActiveSelf());
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_TRUE(ring->isEnd);
    SelectablePuzzle& top = *game.Top(0);
    // The result of this tap is left unchecked. What counts is that three frames later neither the
    // ring nor the board reports anything lifted.
    game.runner.Tap(top.GetGameObject());
    game.runner.Frames(3);
    EXPECT_FALSE(top.isUp);
    EXPECT_FALSE(game.board->isSthUp);

    ASSERT_TRUE(game.runner.Tap(OverlayButton("ResumeButton")));
    EXPECT_FALSE(Paused());
    EXPECT_TRUE(pause->pauseButton->ActiveSelf());
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_FALSE(ring->isEnd);
    // A whole move shows that play really goes on, beyond the flags being cleared.
    EXPECT_TRUE(game.Move(0, 2));
}

// Markers are not in the grid: one pressed under the overlay still carries
// the lifted ring there, and the move finishes while paused.
TEST_F(Pause, AMarkerPressedUnderTheOverlayStillFinishesTheMove) {
    SelectablePuzzle& ring = *game.Top(0);
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    // The overlay must open after the markers appear, so that the ring is already lifted and
    // waiting for a destination when the pause comes.
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    ASSERT_TRUE(TapPauseButton());
    ASSERT_TRUE(game.runner.Tap(game.board->selectableT[2]->GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return !game.board->isSthUp; }));
    EXPECT_TRUE(Paused());
    // The marker pressed was that of tower 2, which was empty, so the ring lands in its bottom
    // slot, 0.
    EXPECT_EQ(game.Cell(2, 0), &ring);
    EXPECT_EQ(game.board->kladenie->PlayCount(), 1);
}

TEST_F(Pause, AMoveUnderWayFinishesWhilePaused) {
    SelectablePuzzle& ring = *game.Top(3);
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    ASSERT_TRUE(game.runner.Tap(game.board->selectableT[2]->GetGameObject()));
    // The order differs from the test above: the destination is chosen first and the pause falls
    // between that press and the landing.
    ASSERT_TRUE(TapPauseButton());
    ASSERT_TRUE(game.RunUntil([&] { return !game.board->isSthUp; }));
    EXPECT_TRUE(Paused());
    EXPECT_EQ(game.Cell(2, 0), &ring);
}

TEST_F(Pause, ResumeClearsTheBlockOnEveryRingEvenAfterAWin) {
    game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {}, {}}, false);
    game.board->VictoryCondition();
    ASSERT_TRUE(game.board->isRowOk);
    // Resume is called directly because the overlay was never opened here, so there is no button
    // to tap.
    pause->Resume();
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_FALSE(ring->isEnd);
}

TEST_F(Pause, TheBackKeyPausesAndResumesButNotAfterAWin) {
    PressBack();
    EXPECT_TRUE(Paused());
    PressBack();
    EXPECT_FALSE(Paused());
    EXPECT_TRUE(pause->pauseButton->ActiveSelf());

    // Both colours now fill a tower each, so the next Back press meets a finished level instead of
    // one in play.
    game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {}, {}}, false);
    game.board->VictoryCondition();
    ASSERT_FALSE(pause->pauseButton->ActiveSelf()) << "the win hides the pause button";
    PressBack();
    EXPECT_FALSE(Paused());
}

class PauseWaysOut : public Pause {
protected:
    // Static because the constructor calls it for the base class's argument, before this object's
    // own part exists.
    static LevelData Letters(bool hard) {
        LevelData level = Level(4, 2, 1, 90, hard);
        level.chapterName = "Letters";
        level.difficulty = 4;
        return level;
    }
    PauseWaysOut() : Pause(Letters(false)) {}
};

TEST_F(PauseWaysOut, BackStoresTheReturnPositionBeforeTheMenuLoads) {
    Engine::PreferencesStore& prefs = game.runner.runtime.Prefs();
    // This entry is one of the three counted at the end; the current chapter and the current level
    // of "Letters" are the other two.
    prefs.SetInt("money", 900);
    ASSERT_TRUE(TapPauseButton());
    ASSERT_TRUE(game.runner.Tap(OverlayButton("BackButton")));
    EXPECT_EQ(Records::menuData.currentChapter, 2);
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::CurrentChapter(), -1), 2);
    // The 4 is the difficulty set in Letters(). The default of -1 tells a missing key from a
    // stored value.
    EXPECT_EQ(prefs.GetInt(Kelvaro::Keys::CurrentLevel("Letters"), -1), 4);
    EXPECT_TRUE(pause->loadingScreen->ActiveSelf());
    EXPECT_EQ(game.runner.runtime.CurrentScene().Index(), Scenes::kEasyPuzzleScene)
        << "the load is asynchronous";
    // The checks above ran while the puzzle scene was still current, which proves that the
    // position is stored before the menu comes up. Two frames are enough for the load to finish.
    game.runner.Frames(2);
    EXPECT_NE(game.runner.runtime.CurrentScene().Index(), Scenes::kEasyPuzzleScene);
    EXPECT_EQ(prefs.Entries().size(), 3u) << "nothing else is written";
}

TEST_F(PauseWaysOut, RestartDealsTheSameLevelAfresh) {
    for (bool hard : {false, true}) {
        // The flag decides which scene is loaded, not the scene being left: the second pass
        // restarts from the easy scene with the flag set and must arrive in the hard one.
        Records::levelData.isHard = hard;
        ASSERT_TRUE(TapPauseButton());
        ASSERT_TRUE(game.runner.Tap(OverlayButton("RestartButton")));
        game.runner.Frames(2);
        EXPECT_EQ(game.runner.runtime.CurrentScene().Index(),
                  hard ? Scenes::kHardPuzzleScene : Scenes::kEasyPuzzleScene);
        EXPECT_TRUE(game.runner.runtime.Prefs().Entries().empty());
        game.runner.Frames(1);
        // The old menu went with its scene, so the pointer has to be fetched again before Paused()
        // or the next pass uses it.
        pause = game.Scene().FindAll<PauseMenu>().at(0);
        EXPECT_FALSE(Paused()) << "a fresh scene starts unpaused";
    }
}

}  // namespace
}  // namespace BoardTest
