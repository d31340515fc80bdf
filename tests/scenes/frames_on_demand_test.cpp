// The game's own screens let a window sleep once nothing moves, keep it
// drawing while something does, and a window that sleeps whenever it may
// plays a level's end exactly as one that draws every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "board/board_fixture.h"
#include "board/puzzle_hint.h"
#include "engine/automation/automation_fields.h"
#include "engine/store/memory_store.h"

namespace {

using BoardTest::Level;
using BoardTest::PuzzleBoard;

constexpr double kFrame = Engine::HeadlessRunner::kFrameSeconds;

// A window that may sleep this long has nothing to draw (the music's
// track, which ends minutes later, still plays).
constexpr double kSettled = 1.0;

// Frames, drawn one after another, until the runtime would let a window
// sleep; the game time that took, or a negative number if it never settled
// within `mostSeconds`.
double SecondsToSettle(Engine::HeadlessRunner& runner, double mostSeconds) {
    Engine::Runtime& runtime = runner.runtime;
    const double start = runtime.time.time;
    while (runtime.time.time - start < mostSeconds) {
        runner.Frames(1);
        if (runtime.PlanFrames().secondsToNext >= kSettled) return runtime.time.time - start;
    }
    return -1;
}

// A window's loop: sleeps whenever it may (the time asleep passes on the
// clocks), runs a frame otherwise; the frames it would draw over `seconds`.
int RunAsAWindow(Engine::Runtime& runtime, double seconds) {
    const double end = runtime.time.unscaledTime + seconds;
    int drawn = 0;
    double wait = 0;
    while (runtime.time.unscaledTime < end) {
        if (wait > 0) {
            const double slept = std::min(wait, end - runtime.time.unscaledTime);
            runtime.SkipIdleTime(std::max(0.0, slept - kFrame));
        }
        runtime.RunFrame(kFrame);
        const Engine::Runtime::FramePlan plan = runtime.PlanFrames();
        drawn += plan.draw;
        wait = plan.secondsToNext;
    }
    return drawn;
}

}  // namespace

TEST(FramesOnDemand, TheMenuSettlesOnceOpen) {
    Engine::HeadlessRunner runner;
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kBootScene);
    const double settled = SecondsToSettle(runner, 5);
    EXPECT_GE(settled, 0) << "the menu never stops drawing";
    EXPECT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kMenuScene);
}

TEST(FramesOnDemand, ABoardSettlesAfterItsSearchAndALiftedRingPulsesUntilItLands) {
    // Where a window or a page measures the deal from the start, the loop
    // must not sleep before the answer is in.
    struct Placed {
        explicit Placed(Kelvaro::SearchPlace place) { Kelvaro::PuzzleHint::searchPlace = place; }
        ~Placed() { Kelvaro::PuzzleHint::searchPlace = before; }
        Kelvaro::SearchPlace before = Kelvaro::PuzzleHint::searchPlace;
    };
    std::vector<Kelvaro::SearchPlace> places = {Kelvaro::SearchPlace::InSlices};
#ifndef __EMSCRIPTEN__
    places.push_back(Kelvaro::SearchPlace::OnThread);  // the page has no threads
#endif
    for (const Kelvaro::SearchPlace place : places) {
        const Placed placed(place);
        PuzzleBoard searching(Level(4, 3, 1, 90));
        auto* measuring = searching.Scene().FindAll<Kelvaro::PuzzleHint>().at(0);
        ASSERT_GE(SecondsToSettle(searching.runner, 60), 0);
        EXPECT_GE(measuring->bestMoves, 0) << "it slept before the search was done";
    }

    PuzzleBoard game(Level(4, 3, 1, 90));
    Engine::Runtime& runtime = game.runner.runtime;
    ASSERT_GE(SecondsToSettle(game.runner, 60), 0);

    int from = 0;
    while (game.Top(from) == nullptr) ++from;
    ASSERT_TRUE(game.runner.Tap(game.Top(from)->GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    // The markers breathe on the clock: every frame differs.
    for (int frame = 0; frame < 120; ++frame) {
        game.runner.Frames(1);
        const Engine::Runtime::FramePlan plan = runtime.PlanFrames();
        ASSERT_TRUE(plan.draw && plan.secondsToNext == 0) << "frame " << frame;
    }
}

TEST(FramesOnDemand, AWindowThatSleepsWhenItMayPlaysTheWinAsOneThatDrawsEveryFrame) {
    auto win = [](PuzzleBoard& game) {
        game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                     false);
        for (int k = 0; k < 3; ++k) game.board->towerColor[k] = k;
        // The search for the deal's optimum has nothing to do with the card.
        game.Scene().FindAll<Kelvaro::PuzzleHint>().at(0)->SetEnabled(false);
        game.board->VictoryCondition();
        ASSERT_TRUE(game.board->isRowOk);
    };
    PuzzleBoard drawn(Level(3, 3, 1, 90)), sleeping(Level(3, 3, 1, 90));
    win(drawn);
    win(sleeping);
    constexpr double kSeconds = 12;
    drawn.runner.Seconds(kSeconds);
    const int framesDrawn = RunAsAWindow(sleeping.runner.runtime, kSeconds);

    EXPECT_EQ(Engine::Automation::StateHash(sleeping.runner.runtime, {}),
              Engine::Automation::StateHash(drawn.runner.runtime, {}));
    EXPECT_LT(framesDrawn, static_cast<int>(kSeconds * 60 / 2)) << "it drew most frames anyway";
    sleeping.runner.Frames(1);
    EXPECT_GE(sleeping.runner.runtime.PlanFrames().secondsToNext, kSettled)
        << "the card still draws";
}
