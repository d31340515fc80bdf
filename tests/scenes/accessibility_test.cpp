// The accessibility choices: how they are stored and read back, the panel
// that flips them by taps, and what each changes on a board.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/ring_marks.h"
#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "progress/keys.h"
#include "scenes/marker_pulse.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#include "services/accessibility.h"

namespace {

using Engine::GameObject;
using Kelvaro::AccessibilityChoice;
namespace Keys = Kelvaro::Keys;

// Only 0 and 1 are choices. With anything else, or nothing, reduced motion follows the system's
// wish while larger text is off, which is why a stored 7 with the system asking gives true for one
// and false for the other.
TEST(AccessibilityChoices, AStoredChoiceHoldsAndAnythingElseFallsBackToTheDefault) {
    struct Case {
        std::optional<int> stored;
        bool systemAsks;
        bool reducedMotion, largerText;
    };
    const Case cases[] = {
        {std::nullopt, false, false, false},
        {std::nullopt, true, true, false},  // the browser's wish is the default
        {0, true, false, false},            // the player's choice beats it
        {1, false, true, true},
        {7, true, true, false},  // not a choice: defaults
        {-1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        Engine::HeadlessRunner runner;
        Engine::Runtime& runtime = runner.runtime;
        // The system's wish has to be set before the choices are loaded, because loading is what
        // weighs it against the stored value.
        runtime.systemPrefersReducedMotion = c.systemAsks;
        // With no stored value the keys are left out altogether; writing a 0 would be a choice and
        // would beat the system's wish.
        if (c.stored) {
            runtime.Prefs().SetInt(Keys::ReducedMotion(), *c.stored);
            runtime.Prefs().SetInt(Keys::LargerText(), *c.stored);
        }
        Kelvaro::LoadAccessibility(runtime);
        EXPECT_EQ(runtime.ReducedMotion(), c.reducedMotion);
        EXPECT_EQ(runtime.accessibility.largerText, c.largerText);
        EXPECT_FLOAT_EQ(runtime.canvas.textScale, c.largerText ? Kelvaro::kLargerTextScale : 1.0f);
    }
}

// Neither a stored 1 nor setting the choice directly turns haptics on while there is no motor.
// Once a motor is fitted, the choices are loaded again and the wish takes effect.
TEST(AccessibilityChoices, HapticsStayOffWithoutAMotor) {
    Engine::HeadlessRunner runner;
    Engine::Runtime& runtime = runner.runtime;
    runtime.Prefs().SetInt(Keys::Haptics(), 1);  // stored on a phone, say
    Kelvaro::LoadAccessibility(runtime);
    EXPECT_FALSE(runtime.accessibility.haptics);
    Kelvaro::SetAccessibility(runtime, AccessibilityChoice::Haptics, true);
    EXPECT_FALSE(runtime.accessibility.haptics);

    runtime.SetHaptics(std::make_shared<Engine::RecordingHaptics>());
    Kelvaro::LoadAccessibility(runtime);
    EXPECT_TRUE(runtime.accessibility.haptics);
}

// Drives the menu as a player would, naming objects by their path. Every helper looks its object
// up in the current scene, so the same paths go on working after a scene is loaded again.
struct Menu {
    Engine::HeadlessRunner runner;
    Engine::Runtime& Runtime() { return runner.runtime; }

    // Starts from the beginning and waits at most 60 frames for the menu, so a start that hangs
    // fails instead of looping for ever. The assertions leave only this method, not the test that
    // called it, which then carries on.
    void Open() {
        ASSERT_EQ(Scenes::StartScene(Runtime(), ""), std::nullopt);
        for (int frame = 0; frame < 60 && Runtime().CurrentScene().Index() != Scenes::kMenuScene;
             ++frame)
            runner.Frames(1);
        runner.Frames(1);
        ASSERT_EQ(Runtime().CurrentScene().Index(), Scenes::kMenuScene);
    }
    // Throws because a gtest assertion cannot be used in a function that returns a value. The
    // exception fails the test and names the missing path, where a null reference would crash.
    GameObject& Find(const std::string& path) {
        GameObject* found = Runtime().CurrentScene().Find(path);
        if (found == nullptr) throw std::runtime_error("no object " + path);
        return *found;
    }
    // The frame after the tap lets its effect reach the scene before the test looks.
    void Tap(const std::string& path) {
        ASSERT_TRUE(runner.Tap(Find(path))) << path;
        runner.Frames(1);
    }
    // The object needs a child named Label that carries a Text, since the component is used
    // without a null check.
    std::string Caption(const std::string& path) {
        return Find(path + "/Label").GetComponent<Engine::Text>()->text;
    }
};

constexpr const char* kPanel = "Canvas/SettingsScreen/AccessibilityPanel";

// Each switch is followed through its caption, its stored value and its effect on the runtime,
// then once more in a newly loaded menu. Haptics is kept out of the list because without a motor
// it cannot be flipped.
TEST(AccessibilityPanel, APlayerFlipsEachChoiceByTapsAndItLastsIntoTheNextScene) {
    struct Switch {
        const char* name;
        std::string key;
    };
    const Switch switches[] = {{"ReducedMotionSwitch", Keys::ReducedMotion()},
                               {"LeftHandedSwitch", Keys::LeftHanded()},
                               {"LargerTextSwitch", Keys::LargerText()},
                               {"HighContrastRingsSwitch", Keys::HighContrastRings()}};
    Menu menu;
    menu.Open();
    menu.Tap("Canvas/MainScreen/SettingsButton");
    menu.Tap("Canvas/SettingsScreen/AccessibilityButton");
    ASSERT_TRUE(menu.Find(kPanel).ActiveInHierarchy());
    for (const Switch& each : switches) {
        const std::string path = std::string(kPanel) + "/" + each.name;
        // The runner starts with nothing chosen, so "Off" here is the default and not a stored 0.
        // After the tap the fallback of -1 shows that a 1 was really written.
        EXPECT_EQ(menu.Caption(path), "Off") << each.name;
        menu.Tap(path);
        EXPECT_EQ(menu.Caption(path), "On") << each.name;
        EXPECT_EQ(menu.Runtime().Prefs().GetInt(each.key, -1), 1) << each.name;
    }
    // The desktop has no motor: the switch says so and takes no press.
    const std::string haptics = std::string(kPanel) + "/HapticsSwitch";
    EXPECT_EQ(menu.Caption(haptics), "Unavailable");
    EXPECT_FALSE(menu.Find(haptics).GetComponent<Engine::Button>()->interactable);
    // Still the fallback: merely showing the panel must not store a choice for haptics.
    EXPECT_EQ(menu.Runtime().Prefs().GetInt(Keys::Haptics(), -1), -1);
    // The taps take effect at once, before any scene is loaded again.
    EXPECT_TRUE(menu.Runtime().ReducedMotion());
    EXPECT_FLOAT_EQ(menu.Runtime().canvas.textScale, Kelvaro::kLargerTextScale);

    // The panel's own button closes the panel alone and leaves the settings screen open beneath
    // it.
    menu.Tap(std::string(kPanel) + "/BackButton");
    EXPECT_FALSE(menu.Find(kPanel).ActiveInHierarchy());
    EXPECT_TRUE(menu.Find("Canvas/SettingsScreen").ActiveInHierarchy());

    // A fresh menu reads them back; one more press turns one off again.
    menu.Runtime().LoadSceneNow(Scenes::kMenuScene);
    // The new menu gets a frame before it is tapped. The panel is reached from the main screen
    // again, as the reload does not keep it open.
    menu.runner.Frames(1);
    menu.Tap("Canvas/MainScreen/SettingsButton");
    menu.Tap("Canvas/SettingsScreen/AccessibilityButton");
    for (const Switch& each : switches)
        EXPECT_EQ(menu.Caption(std::string(kPanel) + "/" + each.name), "On") << each.name;
    // Turning a switch off writes a 0 rather than removing the entry. That matters for reduced
    // motion, where a missing entry would hand the decision back to the system.
    menu.Tap(std::string(kPanel) + "/LargerTextSwitch");
    EXPECT_EQ(menu.Runtime().Prefs().GetInt(Keys::LargerText(), -1), 0);
    EXPECT_FLOAT_EQ(menu.Runtime().canvas.textScale, 1.0f);
}

TEST(AccessibilityPanel, TheBackActionClosesThePanelFirst) {
    Menu menu;
    menu.Open();
    menu.Tap("Canvas/MainScreen/SettingsButton");
    menu.Tap("Canvas/SettingsScreen/AccessibilityButton");
    // The back action goes through the input queue, so frames have to run before it shows. One
    // press closes one layer: the panel goes and the settings screen stays.
    menu.Runtime().QueueInput({Engine::InputEvent::Type::Back, Engine::Vec2(0)});
    menu.runner.Frames(2);
    EXPECT_FALSE(menu.Find(kPanel).ActiveInHierarchy());
    EXPECT_TRUE(menu.Find("Canvas/SettingsScreen").ActiveInHierarchy());
}

// A board built after the choice: rebuilt in the same runtime.
BoardTest::PuzzleBoard& Rebuilt(BoardTest::PuzzleBoard& game) {
    // The stored choices outlive the reload because the runtime is kept. The board pointer must be
    // fetched again, as the one held belongs to the scene just replaced; a test has to do the same
    // with other pointers it took from the scene.
    game.runner.runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
    game.board = game.Scene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
    game.runner.Frames(1);
    return game;
}

// The left edge in canvas units, so it is compared with canvas widths and not with screen pixels.
// The path must name an object with a UIRect, as nothing is checked for null.
float Left(BoardTest::PuzzleBoard& game, const char* path) {
    return game.Scene().Find(path)->GetComponent<Engine::UIRect>()->CanvasRect().x;
}

// The plain layout is asserted first, stick on the left and pause on the right; without that, a
// layout that was always mirrored would pass. The move counter is compared with its own earlier
// place instead of the middle.
TEST(LeftHandedBoard, TheStickAndTheTopBarSwapSides) {
    BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
    const float counter = Left(game, "Hud/MoveCounter");
    ASSERT_LT(Left(game, "Hud/CameraStick"), Engine::kCanvasWidth / 2);
    ASSERT_GT(Left(game, "Hud/PauseButton"), Engine::kCanvasWidth / 2);

    game.runner.runtime.Prefs().SetInt(Keys::LeftHanded(), 1);
    Rebuilt(game);
    EXPECT_GT(Left(game, "Hud/CameraStick"), Engine::kCanvasWidth / 2);
    EXPECT_LT(Left(game, "Hud/PauseButton"), Engine::kCanvasWidth / 2);
    EXPECT_GT(Left(game, "Hud/MoveCounter"), counter);
    // The alignment flips along with the place.
    EXPECT_EQ(game.Scene().Find("Hud/MoveCounter")->GetComponent<Engine::Text>()->alignment,
              Engine::Text::Align::Right);
    // Sideways too, where some of them have places of their own and some not.
    game.runner.runtime.SetScreenSize({960, 540});
    // The new screen size needs a frame to reach the layout. From here the middle is half of the
    // landscape canvas width, not of the portrait one used above.
    game.runner.Frames(1);
    for (const char* right : {"Hud/CameraStick", "Hud/MoveCounter"})
        EXPECT_GT(Left(game, right), Engine::kLandscapeCanvasWidth / 2) << right;
    for (const char* left : {"Hud/PauseButton", "Hud/HintButton", "Hud/UndoButton"})
        EXPECT_LT(Left(game, left), Engine::kLandscapeCanvasWidth / 2) << left;
}

TEST(HighContrastRings, TheRingsWearTheBoldSymbols) {
    BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
    // Looks the rings up afresh on every call, so it still works after the board has been rebuilt.
    auto symbolsOf = [&] {
        return game.Scene().FindAll<Kelvaro::RingMarks>().at(0)->symbols.at(0)->name;
    };
    EXPECT_EQ(symbolsOf(), "ringSymbols0");
    game.runner.runtime.Prefs().SetInt(Keys::HighContrastRings(), 1);
    Rebuilt(game);
    EXPECT_EQ(symbolsOf(), "ringSymbolsBold0");
}

// Lift, a refused press, the drop and the win each buzz once, and only
// with the choice on.
TEST(Haptics, LiftRefusalDropAndWinBuzzWhenOn) {
    // Each round builds its own board and motor, so the buzzes of one setting cannot leak into the
    // other.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
        auto motor = std::make_shared<Engine::RecordingHaptics>();
        // The motor has to be in place before the rebuild, because a stored choice stays off when
        // it is loaded without one.
        game.runner.runtime.SetHaptics(motor);
        game.runner.runtime.Prefs().SetInt(Keys::Haptics(), on ? 1 : 0);
        Rebuilt(game);
        // Tower 0 holds two rings of colour 0 and one of 1; the others
        // one each: a move of the top ring of 0 to 1 and back wins nothing.
        game.Arrange({{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}});
        ASSERT_TRUE(
            game.runner.Tap(game.Cell(1, 0)->GetGameObject()));  // under two others: refused
        game.runner.Frames(1);
        // A copy, taken before the move. The motor's list keeps growing, and the copy preserves
        // what the refused press alone caused.
        const std::vector<int> refused = motor->buzzes;
        ASSERT_TRUE(game.Move(1, 0));
        const std::vector<int> moved = motor->buzzes;
        // With the choice off, silence after a refusal and a full move is the whole check, so the
        // win is left to the other round.
        if (!on) {
            EXPECT_TRUE(moved.empty());
            continue;
        }
        EXPECT_EQ(refused,
                  std::vector<int>{static_cast<int>(Engine::Runtime::HapticMoment::Refusal)});
        // The list is cumulative: the earlier refusal comes first, followed by the lift and the
        // drop of the one move.
        EXPECT_EQ(moved, (std::vector<int>{static_cast<int>(Engine::Runtime::HapticMoment::Refusal),
                                           static_cast<int>(Engine::Runtime::HapticMoment::Lift),
                                           static_cast<int>(Engine::Runtime::HapticMoment::Drop)}));
        game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                     false);
        // The finished arrangement is set up directly and the victory check called by hand, so no
        // further lift or drop adds a buzz.
        game.board->VictoryCondition();
        game.runner.Frames(5);
        // Exactly one more entry than after the move, so a win that buzzed on each of the five
        // frames would fail here.
        ASSERT_EQ(motor->buzzes.size(), moved.size() + 1);
        EXPECT_EQ(motor->buzzes.back(), static_cast<int>(Engine::Runtime::HapticMoment::Win));
    }
}

// Only the alpha is compared. The scene is not rebuilt here, so the pulse pointer stays good, and
// loading the choices has to quiet markers that are already moving.
TEST(ReducedMotion, TheMarkersHoldStill) {
    BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
    auto* pulse = game.Scene().FindAll<Scenes::MarkerPulse>().at(0);
    // Seven frames pass before each reading, so two calls in a row sample the pulse at different
    // moments.
    auto colourNow = [&] {
        game.runner.Frames(7);
        return pulse->material->color;
    };
    EXPECT_NE(colourNow().a, colourNow().a) << "the markers breathe";
    game.runner.runtime.Prefs().SetInt(Keys::ReducedMotion(), 1);
    Kelvaro::LoadAccessibility(game.runner.runtime);
    // The first reading after the switch is the reference. Five more span another 35 frames, in
    // which the alpha must not move at all.
    const Engine::Color still = colourNow();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(colourNow().a, still.a);
}

}  // namespace
