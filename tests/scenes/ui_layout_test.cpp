// The controls of every menu screen and of the board at every window shape
// the game supports: each one whole inside the screen's safe area, and none
// over another, so every button can be seen and pressed.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/camera_framing.h"
#include "board/pause_menu.h"
#include "engine/headless.h"
#include "engine/memory_store.h"
#include "engine/ui_system.h"
#include "menu/menu_manager_puzzle.h"
#include "platform/orbit_camera.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

using Engine::GameObject;
using Engine::Rect;

// One window to test: its size in screen pixels and the insets that cut the safe area out of it.
struct Shape {
    const char* name;
    Engine::Vec2 size;
    Engine::SafeInsets insets;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages, so
// it has to stay in the namespace of Shape.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

// Only the last shape has insets; in the others the safe area has nothing cut off by them.
const Shape kShapes[] = {
    {"Phone540x960", {540, 960}, {}},       {"Phone1080x1920", {1080, 1920}, {}},
    {"Tall540x1200", {540, 1200}, {}},      {"Tall9x21", {540, 1260}, {}},
    {"Landscape960x540", {960, 540}, {}},   {"NotchAndHomeBar540x1200", {540, 1200}, {48, 34}},
};

// The slack absorbs float rounding: a right edge at 540.005 passes against 540, one at 540.02 does
// not.
bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float kSlack = 0.01f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// True for the ancestor itself too, and false for a null object, so a press that hits nothing
// belongs to no control.
bool Within(const GameObject* object, const GameObject& ancestor) {
    for (; object != nullptr; object = object->Parent())
        if (object == &ancestor) return true;
    return false;
}

// What a person can press on the current screen: active buttons, sliders,
// dropdowns and the camera stick that show and that a press on their
// middle reaches (not covered by a screen shown over them).
std::vector<GameObject*> Controls(Engine::Scene& scene) {
    std::vector<GameObject*> found;
    scene.ForEachObject([&](GameObject& object) {
        if (!object.IsAlive() || !object.ActiveInHierarchy()) return;
        if (object.GetComponent<Engine::Selectable>() == nullptr && object.GetComponent<Engine::Joystick>() == nullptr)
            return;
        // Uses the part that shows, which may be smaller than the control and may be missing
        // altogether. The press counts if it hits the control or one of its children, such as a
        // label on a button.
        const auto visible = Engine::VisibleCanvasRect(object);
        if (visible && Within(Engine::UISystem::HitTest(scene, visible->Center()), object)) found.push_back(&object);
    });
    return found;
}

// Faults of the screen showing now, one sentence each.
std::vector<std::string> LayoutFaults(Engine::Runtime& runtime) {
    std::vector<std::string> faults;
    const Rect safe = runtime.canvas.SafeCanvasRect();
    const std::vector<GameObject*> controls = Controls(runtime.CurrentScene());
    for (size_t i = 0; i < controls.size(); ++i) {
        // The full rect, not the visible part: a control cut off at an edge would otherwise look
        // as if it fitted.
        const Rect whole = controls[i]->GetComponent<Engine::UIRect>()->CanvasRect();
        if (!Inside(whole, safe)) faults.push_back(controls[i]->Path() + " is not all inside the safe area");
        // Starting at i + 1 takes each pair once and never compares a control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Here the visible parts count, as hidden parts cannot be seen to collide. Both can be
            // dereferenced because Controls keeps only objects that have a visible rect.
            if (Engine::VisibleCanvasRect(*controls[i])->Intersect(*Engine::VisibleCanvasRect(*controls[j])))
                faults.push_back(controls[i]->Path() + " overlaps " + controls[j]->Path());
        }
    }
    return faults;
}

void Apply(Engine::Runtime& runtime, const Shape& shape) {
    runtime.SetScreenSize(shape.size);
    runtime.canvas.safeInsets = shape.insets;
}

class UILayout : public testing::TestWithParam<Shape> {};

// Opens each menu screen in turn within one run of the game, at the window shape given by the
// parameter.
TEST_P(UILayout, MenuScreensKeepTheirControlsInsideAndApart) {
    Engine::HeadlessRunner runner;
    // Preferences live in memory, so the run does not depend on settings saved on the machine.
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    // Set before the boot scene loads, so the scenes come up in this shape from the start.
    Apply(runner.runtime, GetParam());
    runner.runtime.LoadSceneNow(Scenes::kBootScene);
    for (int frame = 0; frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene; ++frame)
        runner.Frames(1);
    ASSERT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kMenuScene);
    runner.Frames(2);
    auto& manager = *runner.runtime.CurrentScene().FindAll<Kelvaro::MenuManagerPuzzle>().at(0);

    // The main entry does nothing, because Back in the loop below has already returned to that
    // screen. The tutorial is switched on directly instead of through the manager.
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"main", [] {}},
        {"shop", [&] { manager.Shop(); }},
        {"settings", [&] { manager.Settings(); }},
        {"tutorial", [&] { manager.tutorialScreen->SetActive(true); }},
        {"level selection", [&] { manager.ChapterSelector(0); }},
    };
    for (const auto& [name, open] : screens) {
        SCOPED_TRACE(name);
        manager.Back();
        // The tutorial was activated by hand, so it is also put away by hand; left active, it
        // could cover the next screen and hide its controls from the hit test.
        if (manager.tutorialScreen) manager.tutorialScreen->SetActive(false);
        runner.Frames(1);
        open();
        runner.Frames(2);
        // With no controls found, the fault list would be empty and the check would pass without
        // testing anything.
        EXPECT_GE(Controls(runner.runtime.CurrentScene()).size(), 2u) << "the screen shows its controls";
        for (const std::string& fault : LayoutFaults(runner.runtime)) ADD_FAILURE() << fault;
    }
}

// Checks the same layout rules on a dealt board, first in play and then paused, and in play also
// that the top controls stay off the board.
TEST_P(UILayout, BoardControlsAndThePauseOverlayKeepInsideAndApart) {
    BoardTest::PuzzleBoard game(BoardTest::Level(5, 3, 1, 90));
    // The board already exists when the shape changes, so the frames that follow let it settle
    // into the new size.
    Apply(game.runner.runtime, GetParam());
    game.runner.Frames(2);
    {
        SCOPED_TRACE("play");
        for (const std::string& fault : LayoutFaults(game.runner.runtime)) ADD_FAILURE() << fault;
        // The top bar stays in the band the camera leaves free above the board.
        Engine::Runtime& runtime = game.runner.runtime;
        const auto* framing = runtime.MainCamera()->GetGameObject().GetComponent<Kelvaro::CameraFraming>();
        ASSERT_NE(framing, nullptr);
        // In screen pixels from the top. A window 1200 high with a band of 0.1 and a top inset of
        // 48 gives 1200 * 0.1 + 48 = 168.
        const float bandBottom = GetParam().size.y * framing->bands.top + GetParam().insets.top;
        for (GameObject* control : Controls(game.Scene())) {
            const Rect rect = control->GetComponent<Engine::UIRect>()->CanvasRect();
            // Canvas y grows downwards, so this skips controls whose middle lies in the lower
            // half; only the top bar has to fit the band.
            if (rect.Center().y > Engine::kCanvasHeight / 2) continue;
            // The control's lower edge is converted to screen pixels to match the band, with half
            // a pixel allowed for rounding.
            EXPECT_LE(runtime.canvas.CanvasToScreen({0, rect.y + rect.height}).y, bandBottom + 0.5f)
                << control->Path() << " reaches over the board";
        }
    }
    game.Scene().FindAll<Kelvaro::PauseMenu>().at(0)->Pause();
    game.runner.Frames(2);
    // The play trace ended with its block, so faults from here on are labelled as paused only.
    SCOPED_TRACE("paused");
    for (const std::string& fault : LayoutFaults(game.runner.runtime)) ADD_FAILURE() << fault;
}

// The shape names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(WindowShapes, UILayout, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

}  // namespace
