// Every screen a player reaches, at every window shape the game supports:
// each control whole inside the safe area, none over another, big enough
// for a finger (44 px on its short side) and text big enough to read
// (12 px), and on a board every base and lift point in view. Sizes are
// window pixels at 1x, which on the web page are CSS pixels: the page's
// canvas takes its CSS size as the window size and draws at the device's
// pixel ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/challenge.h"
#include "classic/classic_fixture.h"
#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "engine/ui/scroll_snap.h"
#include "engine/services/simulated_services.h"
#include "engine/ui/ui_system.h"
#include "menu/menu_manager_puzzle.h"
#include "platform/orbit_camera.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

using Engine::GameObject;
using Engine::Rect;

constexpr float kFingerPixels = 44;
constexpr float kTextPixels = 12;
// Room between two controls, so none looks stuck to another; a row of
// page dots, drawn without a button's padding, wants more.
constexpr float kGapPixels = 4;
constexpr float kDotsGapPixels = 8;

// One window to test: its size in screen pixels and the insets that cut the safe area out of it.
struct Shape {
    const char* name;
    Engine::Vec2 size;
    Engine::SafeInsets insets;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages, so
// it has to stay in the namespace of Shape.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

const Shape kShapes[] = {
    {"Phone540x960", {540, 960}, {}},
    {"Tall540x1200", {540, 1200}, {}},
    {"Landscape960x540", {960, 540}, {}},
    {"Phone1080x1920", {1080, 1920}, {}},
    {"NotchedPhone390x844", {390, 844}, {47, 34}},
    {"SmallPhone360x640", {360, 640}, {}},
    {"SidewaysPhone844x390", {844, 390}, {0, 21, 47, 47}},
    {"Tablet820x1180", {820, 1180}, {}},
    {"Tablet768x1024", {768, 1024}, {}},
    {"BigPhone1440x2560", {1440, 2560}, {}},
    {"Desktop1920x1080", {1920, 1080}, {}},
};

// The slack absorbs float rounding: a right edge at 540.005 passes against 540, one at 540.02 does
// not.
bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float kSlack = 0.01f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// What a person can press on the screen showing now, greyed-out ones too
// (they still take a finger's room), and the camera stick.
std::vector<GameObject*> Controls(Engine::Scene& scene) {
    return Engine::UISystem::Controls(scene, true, [](const GameObject& object) {
        return object.GetComponent<Engine::Joystick>() != nullptr;
    });
}

// Each row of page dots showing: the dots' extent, not the row's rect.
std::vector<std::pair<std::string, Rect>> DotRows(Engine::Scene& scene) {
    std::vector<std::pair<std::string, Rect>> rows;
    scene.ForEachObject([&](GameObject& object) {
        if (!object.ActiveInHierarchy() ||
            (object.GetComponent<Engine::PageMarkers>() == nullptr && object.Name() != "PageDots"))
            return;
        std::optional<Rect> extent;
        for (const auto& dot : object.Children()) {
            const auto place =
                dot->ActiveInHierarchy() ? Engine::VisibleCanvasRect(*dot) : std::nullopt;
            if (!place) continue;
            if (!extent) {
                extent = *place;
                continue;
            }
            const float right = std::max(extent->x + extent->width, place->x + place->width);
            const float bottom = std::max(extent->y + extent->height, place->y + place->height);
            extent->x = std::min(extent->x, place->x);
            extent->y = std::min(extent->y, place->y);
            extent->width = right - extent->x;
            extent->height = bottom - extent->y;
        }
        if (extent) rows.emplace_back(object.Path(), *extent);
    });
    return rows;
}

// Window pixels between two rects that do not overlap, along the axis they
// are apart on.
float Gap(const Rect& a, const Rect& b, float scale) {
    const float dx = std::max(a.x - (b.x + b.width), b.x - (a.x + a.width));
    const float dy = std::max(a.y - (b.y + b.height), b.y - (a.y + a.height));
    return std::max(dx, dy) * scale;
}

// Easy and Hard are the two halves of one split face: meant to meet.
bool Halves(const GameObject& a, const GameObject& b) {
    const auto [first, second] = std::minmax(a.Name(), b.Name());
    return first == "EasyButton" && second == "HardButton";
}

// Faults of the screen showing now, one sentence each.
std::vector<std::string> LayoutFaults(Engine::Runtime& runtime) {
    std::vector<std::string> faults;
    const Engine::CanvasScaler& canvas = runtime.canvas;
    const Rect safe = canvas.SafeCanvasRect();
    const float scale = canvas.Scale();
    const std::vector<GameObject*> controls = Controls(runtime.CurrentScene());
    if (controls.empty()) faults.push_back("nothing on the screen can be pressed");
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect whole = controls[i]->GetComponent<Engine::UIRect>()->CanvasRect();
        if (!Inside(whole, safe))
            faults.push_back(controls[i]->Path() + " is not all inside the safe area");
        const float shortSide = std::min(whole.width, whole.height) * scale;
        if (shortSide < kFingerPixels - 0.01f)
            faults.push_back(controls[i]->Path() + " is " + std::to_string(shortSide) +
                             " px on its short side");
        const Rect place = *Engine::VisibleCanvasRect(*controls[i]);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Rect other = *Engine::VisibleCanvasRect(*controls[j]);
            if (place.Intersect(other)) {
                faults.push_back(controls[i]->Path() + " overlaps " + controls[j]->Path());
            } else if (const float gap = Gap(place, other, scale);
                       gap < kGapPixels && !Halves(*controls[i], *controls[j])) {
                faults.push_back(controls[i]->Path() + " is " + std::to_string(gap) + " px from " +
                                 controls[j]->Path());
            }
        }
        for (const auto& [dots, extent] : DotRows(runtime.CurrentScene())) {
            // Only the dots of the control's own screen, not of one under a card.
            const std::string screen = dots.substr(0, dots.find('/', dots.find('/') + 1));
            if (controls[i]->Path().rfind(screen + "/", 0) != 0) continue;
            if (place.Intersect(extent) || Gap(place, extent, scale) < kDotsGapPixels)
                faults.push_back(controls[i]->Path() + " touches the page dots " + dots);
        }
    }
    runtime.CurrentScene().ForEachObject([&](GameObject& object) {
        const auto* text = object.GetComponent<Engine::Text>();
        if (text == nullptr || text->text.empty() || !object.ActiveInHierarchy()) return;
        if (!Engine::VisibleCanvasRect(object)) return;
        if (text->fontSize * scale < kTextPixels - 0.01f)
            faults.push_back(object.Path() + " \"" + text->text + "\" is " +
                             std::to_string(text->fontSize * scale) + " px tall");
        // Larger text grows within its own rect: an icon beside it must
        // lie outside that rect, or the grown text runs under it.
        const GameObject* parent = object.Parent();
        if (parent == nullptr) return;
        const Rect place = object.GetComponent<Engine::UIRect>()->CanvasRect();
        for (const auto& sibling : parent->Children()) {
            const auto* icon = sibling->GetComponent<Engine::Image>();
            if (sibling.get() == &object || icon == nullptr || !icon->sprite ||
                !sibling->ActiveInHierarchy())
                continue;
            const Rect iconPlace = sibling->GetComponent<Engine::UIRect>()->CanvasRect();
            if (Inside(place, iconPlace))
                continue;  // a picture behind the text, not an icon beside it
            const auto overlap = place.Intersect(iconPlace);
            if (overlap && overlap->width > 1 && overlap->height > 1)
                faults.push_back(object.Path() + " \"" + text->text + "\" runs under " +
                                 sibling->Path());
        }
    });
    return faults;
}

// The points a press on a board must reach: each tower's base and the
// lift point above it, inside the safe area and under no control.
template <class Points>
void ExpectInView(Engine::Runtime& runtime, const Points& points, const char* what) {
    const Engine::Camera& camera = *runtime.MainCamera();
    const Rect safe = runtime.canvas.SafeCanvasRect();
    const std::vector<GameObject*> controls = Controls(runtime.CurrentScene());
    for (const auto& point : points) {
        ASSERT_TRUE(point);
        const Engine::Vec3 screen =
            camera.WorldToScreenPoint(point->GetTransform().Position(), runtime.ScreenSize());
        const Engine::Vec2 at = runtime.canvas.ScreenToCanvas({screen.x, screen.y});
        EXPECT_TRUE(screen.z > 0 && safe.Contains(at))
            << what << " " << point->Path() << " is out of view";
        for (GameObject* control : controls) {
            EXPECT_FALSE(Engine::VisibleCanvasRect(*control)->Contains(at))
                << what << " " << point->Path() << " lies under " << control->Path();
        }
    }
}

void Apply(Engine::Runtime& runtime, const Shape& shape) {
    runtime.SetScreenSize(shape.size);
    runtime.canvas.safeInsets = shape.insets;
}

// Looks at the screen showing now; `shown` is a path that must be on it.
void Check(Engine::HeadlessRunner& runner, const std::string& screen,
           const std::string& shown = "") {
    runner.Frames(2);
    if (!shown.empty()) {
        GameObject* object = runner.runtime.CurrentScene().Find(shown);
        ASSERT_TRUE(object != nullptr && object->ActiveInHierarchy())
            << screen << " does not show " << shown;
    }
    SCOPED_TRACE(screen);
    for (const std::string& fault : LayoutFaults(runner.runtime))
        ADD_FAILURE() << screen << ": " << fault;
}

GameObject& Object(Engine::Scene& scene, const std::string& path) {
    GameObject* object = scene.Find(path);
    if (object == nullptr) throw std::runtime_error("no object " + path);
    return *object;
}

void Tap(Engine::HeadlessRunner& runner, const std::string& path) {
    ASSERT_TRUE(runner.Tap(Object(runner.runtime.CurrentScene(), path)))
        << path << " cannot be pressed";
    runner.Frames(1);
}

class UILayout : public testing::TestWithParam<Shape> {};

TEST_P(UILayout, EveryMenuScreenAndSheet) {
    Engine::HeadlessRunner runner;
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    Engine::SimulatedServiceOptions services;
    services.loadSeconds = 0.1;
    services.products = {{"coins_500", "500 coins", "0.99 USD"}};
    Engine::InstallSimulatedServices(runner.runtime, services);
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    Apply(runner.runtime, GetParam());
    runner.runtime.LoadSceneNow(Scenes::kBootScene);
    for (int frame = 0; frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene;
         ++frame)
        runner.Frames(1);
    ASSERT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kMenuScene);
    runner.Frames(30);  // the video offer has loaded

    Check(runner, "main");
    Tap(runner, "Canvas/MainScreen/VideoOfferButton");
    Check(runner, "ad overlay", "AdOverlay");
    Tap(runner, "AdOverlay/CloseButton");
    runner.Frames(2);

    Tap(runner, "Canvas/MainScreen/ShopButton");
    Check(runner, "shop", "Canvas/ShopScreen");
    Tap(runner, "Canvas/ShopScreen/CoinPack");
    Check(runner, "store sheet", "StoreSheet");
    Tap(runner, "StoreSheet/Sheet/CancelButton");
    Tap(runner, "Canvas/ShopScreen/BackButton");

    Tap(runner, "Canvas/MainScreen/SettingsButton");
    Check(runner, "settings", "Canvas/SettingsScreen");
    Tap(runner, "Canvas/SettingsScreen/AccessibilityButton");
    Check(runner, "accessibility", "Canvas/SettingsScreen/AccessibilityPanel");
    Tap(runner, "Canvas/SettingsScreen/AccessibilityPanel/BackButton");
    Tap(runner, "Canvas/SettingsScreen/BackButton");

    Tap(runner, "Canvas/MainScreen/TutorialButton");
    for (int page = 0;; ++page) {
        Check(runner, "tutorial page " + std::to_string(page + 1),
              "Canvas/TutorialScreen/Picture" + std::to_string(page));
        const auto* next = Object(runner.runtime.CurrentScene(), "Canvas/TutorialScreen/NextButton")
                               .GetComponent<Engine::Button>();
        if (!next->interactable) break;
        ASSERT_LT(page, 10) << "Next never stops";
        Tap(runner, "Canvas/TutorialScreen/NextButton");
    }
    Tap(runner, "Canvas/TutorialScreen/BackButton");

    Tap(runner, "Canvas/MainScreen/StatisticsButton");
    Check(runner, "statistics", "Canvas/StatisticsScreen");
    Tap(runner, "Canvas/StatisticsScreen/BackButton");

    Tap(runner, "Canvas/MainScreen/BuyChapterButton");
    Check(runner, "bought chapter", "Canvas/MainScreen/PlayChapterButton");
    Tap(runner, "Canvas/MainScreen/PlayChapterButton");
    Check(runner, "level selection", "Canvas/LevelSelectionScreen[1]");
    runner.runtime.Prefs().SetInt("tokens", 100);
    Tap(runner, "Canvas/LevelSelectionScreen[1]/BackButton");
    Tap(runner, "Canvas/MainScreen/PlayChapterButton");
    Tap(runner, "Canvas/LevelSelectionScreen[1]/BuyLevelButton");
    Check(runner, "level selection, a level bought", "Canvas/LevelSelectionScreen[1]/EasyButton");
}

// The boards as built for a player who chose a left-handed layout and
// larger text, or for one who did not.
void CheckBoards(const Shape& shape, bool leftHandedLargerText) {
    for (int columns : {3, 4, 5}) {
        SCOPED_TRACE(std::to_string(columns) + " towers");
        BoardTest::PuzzleBoard game(BoardTest::Level(columns, 3, 1, 90));
        Engine::Runtime& runtime = game.runner.runtime;
        if (leftHandedLargerText) {
            runtime.Prefs().SetInt(Kelvaro::Keys::LeftHanded(), 1);
            runtime.Prefs().SetInt(Kelvaro::Keys::LargerText(), 1);
            runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
            game.board = game.Scene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
            game.runner.Frames(1);
        }
        Apply(runtime, shape);
        Check(game.runner, "board");
        // The towers in play, and their lift points.
        const auto inPlay = [&](const auto& all) {
            return std::vector(all.begin(), all.begin() + std::min<size_t>(all.size(), columns));
        };
        ExpectInView(runtime, inPlay(game.board->towers), "base");
        ExpectInView(runtime, inPlay(game.board->positions), "lift point");
        if (columns != 3) continue;
        Tap(game.runner, "Hud/PauseButton");
        Check(game.runner, "paused", "PauseCanvas/PauseMenu");
        Tap(game.runner, "PauseCanvas/PauseMenu/Card/ResumeButton");
        game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                     false);
        game.board->VictoryCondition();
        game.runner.Frames(240);  // the rewards counted up
        Check(game.runner, "win", "WinCanvas/WinScreen/Card/SaveButton");
    }
}

// A page opened from a link it cannot play: the menu with the reason over it.
TEST_P(UILayout, TheRefusedChallengeCard) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    Apply(runner.runtime, GetParam());
    Kelvaro::ChallengeRecords::refusal =
        "This challenge comes from a newer version of Ringfolio: update the game to play it.";
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    Check(runner, "refused challenge", "Canvas/ChallengeRefusal/Card/OkButton");
}

TEST_P(UILayout, BoardsThePauseOverlayAndTheWinCard) { CheckBoards(GetParam(), false); }

TEST_P(UILayout, LeftHandedBoardsWithLargerText) { CheckBoards(GetParam(), true); }

TEST_P(UILayout, ClassicMenuBoardAndWin) {
    ClassicTest::ClassicBoard game(3);
    const std::pair<int, int> moves[] = {{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    Apply(game.runner.runtime, GetParam());
    Check(game.runner, "classic board");
    ExpectInView(game.runner.runtime, game.board->towers, "classic base");
    ExpectInView(game.runner.runtime, game.board->positions, "classic lift point");
    // Played at the start shape, where every ring can be pressed, and then
    // looked at in this one.
    Apply(game.runner.runtime, kShapes[0]);
    game.runner.Frames(1);  // the camera frames the board anew
    for (const auto& [from, to] : moves) game.MoveRing(from, to);
    ASSERT_TRUE(game.Won());
    Apply(game.runner.runtime, GetParam());
    Check(game.runner, "classic win", "WinCanvas/WinScreen");
    Tap(game.runner, "WinCanvas/WinScreen/MenuButton");
    for (int frame = 0;
         frame < 60 && game.runner.runtime.CurrentScene().Index() != Scenes::kClassicMenuScene;
         ++frame)
        game.runner.Frames(1);
    ASSERT_EQ(game.runner.runtime.CurrentScene().Index(), Scenes::kClassicMenuScene);
    Check(game.runner, "classic menu");
}

// A shared board that came with its moves: Watch in the bar, and a win
// card with the challenge's note in the rewards' place.
TEST_P(UILayout, AChallengeBoardAndItsWinCard) {
    struct NoChallengeAfter {
        ~NoChallengeAfter() { Kelvaro::ChallengeRecords::current.reset(); }
    } reset;
    Kelvaro::ChallengeBoard challenge;
    challenge.columns = 3;
    challenge.colours = 3;
    challenge.seed = 7;
    challenge.moves = {{0, 1}, {1, 0}};
    Kelvaro::ChallengeRecords::current = challenge;
    BoardTest::PuzzleBoard game(BoardTest::Level(3, 3, 1, 90));
    Apply(game.runner.runtime, GetParam());
    Check(game.runner, "challenge board", "Hud/WatchButton");
    game.Arrange({{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
                 false);
    game.board->VictoryCondition();
    game.runner.Frames(240);
    Check(game.runner, "challenge win", "WinCanvas/WinScreen/Card/ChallengeNote");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, UILayout, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) {
                             return std::string(shape.param.name);
                         });

}  // namespace
