// Motion that is only for the look: a screen fades in as it opens and a
// bought chapter's card pops open, both ending so the window sleeps again,
// and neither plays when the player asks for less motion; the win card's
// rewards fly into its purse as they count, then the card rests.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "board/board_fixture.h"
#include "board/puzzle_hint.h"
#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "progress/keys.h"
#include "progress/level_finish.h"
#include "scenes/content.h"
#include "scenes/reward_flight.h"
#include "services/accessibility.h"
#include "scenes/scene_table.h"

namespace {

// The menu scene on a headless runner with its own in-memory preferences, so each test pass starts
// from the same progress and differs only in the motion setting.
struct Menu {
    Engine::HeadlessRunner runner;

    explicit Menu(bool reduceMotion) {
        runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
        // The setting is stored before any scene is registered or loaded, so code that reads it
        // while a scene starts already finds it.
        runner.runtime.Prefs().SetInt(Kelvaro::Keys::ReducedMotion(), reduceMotion ? 1 : 0);
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        runner.runtime.LoadSceneNow(Scenes::kBootScene);
        // The wait for the boot scene is capped at 60 frames, so a start that never reaches the
        // menu ends in failed lookups and not in a hang.
        for (int frame = 0; frame < 60 && Scene().Index() != Scenes::kMenuScene; ++frame)
            runner.Frames(1);
        runner.Frames(30);
    }

    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }

    // A path that is not found records a failure and yields a new object, so callers can use the
    // reference at once without a null check of their own.
    Engine::GameObject& Object(const std::string& path) {
        Engine::GameObject* object = Scene().Find(path);
        if (object == nullptr) ADD_FAILURE() << "no " << path;
        return object != nullptr ? *object : Scene().CreateObject("missing");
    }

    // An empty string means the animator is in no state. A lack of the component gives a different
    // text, so a test that expects "" cannot pass on an object that has no animator.
    std::string StateOf(const std::string& path) {
        const auto* animator = Object(path).GetComponent<Engine::Animator>();
        return animator != nullptr ? animator->currentState : "(no animator)";
    }

    // Seconds of frames until the runtime would let a window sleep a second.
    double SecondsToSettle() {
        const double start = runner.runtime.time.time;
        // Steps one frame at a time and asks for the frame plan after each, giving the game time
        // spent until the plan first allows a second's wait. After 3 seconds without that it gives
        // -1, which would slip under an upper bound, so callers also check for at least 0.
        while (runner.runtime.time.time - start < 3) {
            runner.Frames(1);
            if (runner.runtime.PlanFrames().secondsToNext >= 1)
                return runner.runtime.time.time - start;
        }
        return -1;
    }
};

}  // namespace

TEST(Motion, AScreenFadesInAsItOpensAndABoughtChapterPopsOpenThenAllSettles) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Menu menu(reduced);
        // The opening screen is whole in the first frames: a start never waits on a fade.
        EXPECT_EQ(menu.StateOf("Canvas/MainScreen"), "");

        ASSERT_TRUE(menu.runner.Tap(menu.Object("Canvas/MainScreen/SettingsButton")));
        menu.runner.Frames(1);
        // Read one frame after the tap, while the fade is still running. Under reduced motion the
        // screen must be in no state at all.
        EXPECT_EQ(menu.StateOf("Canvas/SettingsScreen"), reduced ? "" : "ScreenIn");
        const double fade = menu.SecondsToSettle();
        EXPECT_GE(fade, 0) << "the fade never ends";
        EXPECT_LT(fade, 0.5);

        ASSERT_TRUE(menu.runner.Tap(menu.Object("Canvas/SettingsScreen/BackButton")));
        menu.runner.Frames(10);
        ASSERT_TRUE(menu.runner.Tap(menu.Object("Canvas/MainScreen/ChapterCarouselPrevious")));
        menu.runner.Frames(40);
        ASSERT_TRUE(menu.runner.Tap(menu.Object("Canvas/MainScreen/BuyChapterButton")));
        menu.runner.Frames(1);
        // Going back one chapter brought panel 0 into view, so that is the panel the purchase
        // opens.
        EXPECT_EQ(menu.StateOf("Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]"),
                  reduced ? "" : "ChapterReveal");
        const double reveal = menu.SecondsToSettle();
        EXPECT_GE(reveal, 0) << "the reveal never ends";
        EXPECT_LT(reveal, 1.5);
    }
}

TEST(Motion, TheMainScreenTakesThePaleTintOfTheChapterInView) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Menu menu(reduced);
        Engine::GameObject& screen = menu.Object("Canvas/MainScreen");
        // The colours are copies, so this one keeps the starting tint while the screen's own image
        // changes.
        const Engine::Color second = screen.GetComponent<Engine::Image>()->color;
        ASSERT_TRUE(menu.runner.Tap(menu.Object("Canvas/MainScreen/ChapterCarouselPrevious")));
        // Three frames in, the full blend must still be short of its end; with reduced motion two
        // frames must be enough to reach it.
        menu.runner.Frames(reduced ? 2 : 3);
        const Engine::Color blending = screen.GetComponent<Engine::Image>()->color;
        EXPECT_GE(menu.SecondsToSettle(), 0) << "the tint never settles";
        const Engine::Color first = screen.GetComponent<Engine::Image>()->color;
        // If the two tints were equal, the next check could not tell a blend from a jump.
        EXPECT_FALSE(first == second) << "both chapters have one tint";
        EXPECT_EQ(blending == first, reduced)
            << "under reduced motion the tint comes at once, else over frames";
    }
}

TEST(Motion, TheWinCardsCoinsAndTokensFlyIntoTheirPurseAsTheyCountThenTheCardRests) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
        Engine::Runtime& runtime = game.runner.runtime;
        Kelvaro::SetAccessibility(runtime, Kelvaro::AccessibilityChoice::ReducedMotion, reduced);
        game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                     false);
        // Tower k gets colour k, matching the arrangement above, where each pair in tower k begins
        // with k. The win is then asked for directly, without playing a move.
        for (int k = 0; k < 3; ++k) game.board->towerColor[k] = k;
        game.Scene().FindAll<Kelvaro::PuzzleHint>().at(0)->SetEnabled(false);
        game.board->VictoryCondition();
        ASSERT_TRUE(game.board->isRowOk);

        // Every piece that leaves, and every bump of a purse, over the count.
        std::map<std::string, std::set<double>> launched;
        int bumps = 0;
        const auto flights = game.Scene().FindAll<Scenes::RewardFlight>();
        ASSERT_EQ(flights.size(), 2u);
        for (double left = 8; left > 0; left -= Engine::HeadlessRunner::kFrameSeconds) {
            game.runner.Frames(1);
            for (const Scenes::RewardFlight* flight : flights) {
                // A piece stays in its flight state for many frames, so launches are kept as a set
                // of start times. One flight seen in twenty frames adds one entry, and pieces that
                // start at the same moment share one.
                for (const auto& flyer : flight->flyers) {
                    if (flyer->currentState == flight->flightState)
                        launched[flight->flightState].insert(flyer->stateStartedAt);
                }
                // Adds 1 only in the frame just after the bump began, so a bump that lasts several
                // frames is counted once.
                bumps += flight->purse->currentState == "PurseBump" &&
                         flight->purse->stateStartedAt ==
                             runtime.time.time - Engine::HeadlessRunner::kFrameSeconds;
            }
        }
        const Kelvaro::LevelFinish& finish = *game.Scene().FindAll<Kelvaro::LevelFinish>().at(0);
        ASSERT_GT(finish.moneyAmount, 0);
        ASSERT_GT(finish.tokensAmount, 0);
        EXPECT_EQ(finish.moneyT->text, std::to_string(finish.moneyAmount))
            << "a flight changed the count";
        if (reduced) {
            EXPECT_TRUE(launched.empty()) << "something flew under reduced motion";
        } else {
            // Looking up a name that never launched makes an empty set, so a missing flight fails
            // here with size 0.
            EXPECT_GT(launched["CoinFlight"].size(), 3u);
            EXPECT_GT(launched["TokenFlight"].size(), 0u);
            EXPECT_GT(bumps, 0) << "nothing landed in a purse";
        }
        // Once the count is done the window may sleep.
        game.runner.Frames(1);
        runtime.PlanFrames();
        game.runner.Frames(1);
        EXPECT_GE(runtime.PlanFrames().secondsToNext, 1) << "the card still draws";
    }
}
