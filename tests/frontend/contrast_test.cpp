// Every screen a player reaches, drawn offscreen at two phone shapes and
// sampled: each text against the pixels around its letters at least 4.5:1,
// each filled button against what surrounds it at least 3:1 (the contrast
// ratio of relative luminances). RINGFOLIO_TEST_SHOTS=DIR keeps the frames.

#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/challenge.h"
#include "classic/classic_fixture.h"
#include "engine/core/image_io.h"
#include "engine/store/memory_store.h"
#include "engine/services/simulated_services.h"
#include "engine/ui/ui_system.h"
#include "frontend/presenter.h"
#include "frontend/window.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "services/accessibility.h"

namespace Frontend {
namespace {

using Engine::GameObject;

// Channels run from 0 to 255 but are doubles, so that bucket averages keep their fractions.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1. The straight segment covers
// values up to 10, as 10 / 255 is about 0.039; from 11 on the power curve applies.
double Channel(double value) {
    const double c = value / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(const Rgb& c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
// The order of the arguments doesn't matter. The result runs from 1 for equal colours to 1.05 /
// 0.05 = 21 for black on white, and the added 0.05 keeps the divisor above zero.
double Ratio(const Rgb& a, const Rgb& b) {
    const double x = Luminance(a) + 0.05, y = Luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}
// A plain sum of channel differences, from 0 to 765. It only sorts pixels into near and far from a
// colour; the verdict on contrast comes from Ratio.
double Distance(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Shape {
    const char* name;
    int width, height;
};

// Either as a new player finds it, or with the accessibility choices a
// player may make: reduced motion, the left-handed board, larger text and
// high-contrast rings.
struct Setting {
    Shape shape;
    bool accessible;
};
// GoogleTest finds this by argument lookup and prints the setting in its messages instead of raw
// bytes.
void PrintTo(const Setting& setting, std::ostream* os) {
    *os << setting.shape.name << (setting.accessible ? " accessible" : "");
}

// Each test drives a headless game to a screen and calls Look, which renders it into the hidden
// window, reads the pixels back and measures them. The tests must give the runtime the same screen
// size as the window, or canvas rectangles would map to the wrong pixels.
class Contrast : public testing::TestWithParam<Setting> {
protected:
    const Shape& GetShape() const { return GetParam().shape; }
    // Goes into the names of the kept frames, so the four settings don't overwrite each other's
    // pictures.
    std::string Name() const {
        return std::string(GetShape().name) + (GetParam().accessible ? "_accessible" : "");
    }
    // Only writes the preferences. Call it before the scene that reads them is loaded, or load
    // them again afterwards, as the board tests do.
    void Choose(Engine::Runtime& runtime) const {
        if (!GetParam().accessible) return;
        for (const std::string& key :
             {Kelvaro::Keys::ReducedMotion(), Kelvaro::Keys::LeftHanded(),
              Kelvaro::Keys::LargerText(), Kelvaro::Keys::HighContrastRings()})
            runtime.Prefs().SetInt(key, 1);
    }

    void SetUp() override {
        // SDL reads the variable when its video starts, so it has to be set before the window
        // opens. A real display or a driver the caller asked for is left alone.
        if (!HasDisplay() && !VideoDriverRequested()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        options.width = GetShape().width;
        options.height = GetShape().height;
        std::string error;
        window = Window::Open(options, &error);
        // A machine without GL skips the test, while a presenter that can't be made on a working
        // window fails it.
        if (!window) GTEST_SKIP() << "no GL context can be made here: " << error;
        presenter = Presenter::Create(*window, &error);
        ASSERT_TRUE(presenter) << error;
    }

    // The most common colour among the pixels of `area` (window pixels)
    // that `keep` accepts, in buckets of 8 levels a channel.
    static std::optional<Rgb> Mode(const Engine::Texture& image, Engine::Rect area,
                                   const std::function<bool(const Rgb&)>& keep) {
        // Maps each bucket to its pixel count and the sum of the colours that fell into it.
        std::map<int, std::pair<int, Rgb>> buckets;
        // Clamped to the image, so a rectangle wholly outside it gives empty loops and no colour
        // rather than a read out of bounds.
        const int x0 = std::max(0, static_cast<int>(area.x)),
                  y0 = std::max(0, static_cast<int>(area.y));
        const int x1 = std::min(image.width, static_cast<int>(area.x + area.width));
        const int y1 = std::min(image.height, static_cast<int>(area.y + area.height));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                const Rgb c{static_cast<double>(p[0]), static_cast<double>(p[1]),
                            static_cast<double>(p[2])};
                if (!keep(c)) continue;
                // Five bits a channel are packed into one key: (200, 100, 50) becomes 25, 12 and
                // 6, so 25 * 1024 + 12 * 32 + 6 = 25990. A new key starts with a zero count and a
                // black sum.
                auto& [count, sum] = buckets[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
                ++count;
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
            }
        }
        if (buckets.empty()) return std::nullopt;
        // On a tie the bucket with the lowest key wins, as the map is ordered and max_element
        // keeps the first largest.
        auto best = std::max_element(
            buckets.begin(), buckets.end(),
            [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        // The answer is the mean of the real colours in the bucket, not the bucket's corner, which
        // could be up to 7 levels off in each channel.
        const double n = best->second.first;
        return Rgb{best->second.second.r / n, best->second.second.g / n, best->second.second.b / n};
    }

    // Converts two opposite corners and subtracts, so the canvas's scale and offset are both taken
    // into account.
    Engine::Rect ToWindow(Engine::Runtime& runtime, const Engine::Rect& canvasRect) const {
        const Engine::Vec2 a = runtime.canvas.CanvasToScreen({canvasRect.x, canvasRect.y});
        const Engine::Vec2 b = runtime.canvas.CanvasToScreen(
            {canvasRect.x + canvasRect.width, canvasRect.y + canvasRect.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

    // Whether a widget can be pressed or read, not greyed out as unavailable.
    static bool Disabled(const GameObject& object) {
        // Returns true as soon as the object or an ancestor holds a Selectable that isn't
        // interactable, so a label inside a greyed-out button counts too. Look leaves such text
        // out.
        for (const GameObject* up = &object; up != nullptr; up = up->Parent()) {
            const auto* selectable = up->GetComponent<Engine::Selectable>();
            if (selectable != nullptr && !selectable->interactable) return true;
        }
        return false;
    }

    // Whether what draws at the middle of `object` is `object` or inside
    // the same widget, not an overlay in front of it.
    static bool OnTop(Engine::Scene& scene, const GameObject& object,
                      const Engine::Rect& canvasRect) {
        // The hit may be an ancestor, such as the button behind its label, so the whole parent
        // chain is compared with it. When nothing is hit the answer is false.
        const GameObject* hit = Engine::UISystem::HitTest(scene, canvasRect.Center());
        for (const GameObject* up = &object; up != nullptr; up = up->Parent())
            if (up == hit) return true;
        return false;
    }

    // Lets half a second of game time pass, draws, then checks texts and buttons against that one
    // image. The scene isn't advanced after the draw, so the rectangles still match the pixels.
    void Look(Engine::Runtime& runtime, const std::string& screen) {
        // A screen fades in as it opens: read it once it stands still.
        for (int frame = 0; frame < 30; ++frame) runtime.RunFrame(1.0 / 60);
        presenter->Render(runtime);
        const auto image = presenter->ReadPixels();
        ASSERT_TRUE(image);
        // Saved before the checks, so a failing screen still leaves its picture.
        if (const char* dir = std::getenv("RINGFOLIO_TEST_SHOTS"); dir != nullptr && *dir != '\0')
            Engine::SavePng(std::string(dir) + "/contrast_" + Name() + "_" + screen + ".png",
                            *image);
        SCOPED_TRACE(screen);
        Engine::Scene& scene = runtime.CurrentScene();
        // A return inside this lambda skips one object only; the walk goes on with the next.
        scene.ForEachObject([&](GameObject& object) {
            const auto* text = object.GetComponent<Engine::Text>();
            if (text == nullptr || text->text.empty() || !object.ActiveInHierarchy() ||
                Disabled(object))
                return;
            // The visible part is used, so text clipped by its surroundings is sampled only where
            // it shows.
            const auto visible = Engine::VisibleCanvasRect(object);
            if (!visible || !OnTop(scene, object, *visible)) return;
            // Text colours run from 0 to 1 and are scaled to the range of the pixels. The stated
            // colour is taken as the ink, because the edges of thin letters are blended with the
            // background.
            const Rgb ink{text->color.r * 255.0, text->color.g * 255.0, text->color.b * 255.0};
            const Engine::Rect area = ToWindow(runtime, *visible);
            // Drawn here at all (an empty rect, say a counter not yet shown, is no text).
            if (!Mode(*image, area, [&](const Rgb& c) { return Distance(c, ink) < 30; })) return;
            // A distance above 90 leaves out the letters and the blended pixels closest to them,
            // so the most common colour left is taken as the background.
            const auto around =
                Mode(*image, area, [&](const Rgb& c) { return Distance(c, ink) > 90; });
            if (!around) return;
            // White text on (118, 118, 118) gives 1.05 / 0.231, about 4.54, and passes; on (119,
            // 119, 119) it is about 4.48 and fails.
            const double ratio = Ratio(ink, *around);
            EXPECT_GE(ratio, 4.5) << object.Path() << " \"" << text->text << "\" is " << ratio
                                  << ":1 on (" << around->r << ", " << around->g << ", "
                                  << around->b << ")";
        });
        // Only buttons whose image has no sprite are measured, since those have a flat fill to
        // compare. The component tests come first so that the sprite is read only when there is an
        // image.
        for (GameObject* control : Engine::UISystem::Controls(scene)) {
            if (control->GetComponent<Engine::Button>() == nullptr ||
                control->GetComponent<Engine::Image>() == nullptr ||
                control->GetComponent<Engine::Image>()->sprite)
                continue;
            const auto visible = Engine::VisibleCanvasRect(*control);
            if (!visible) continue;
            const Engine::Rect inside = ToWindow(runtime, *visible);
            // Accepts every pixel, so the most common colour inside the button stands for its
            // fill.
            const auto fill = Mode(*image, inside, [](const Rgb&) { return true; });
            // A band just outside the control, where its surround shows.
            constexpr float kBand = 4;
            // Grows the rectangle by the band on all four sides: x 100 and width 80 become 96 and
            // 88. It still covers the button itself, so the filter below has to drop the pixels
            // close to the fill.
            const Engine::Rect outside{inside.x - kBand, inside.y - kBand, inside.width + 2 * kBand,
                                       inside.height + 2 * kBand};
            const auto surround =
                Mode(*image, outside, [&](const Rgb& c) { return Distance(c, *fill) > 24; });
            if (!fill || !surround) continue;
            // A white button on (148, 148, 148) comes to about 3.03 and passes, on (149, 149, 149)
            // to just under 3 and fails.
            const double ratio = Ratio(*fill, *surround);
            EXPECT_GE(ratio, 3.0) << control->Path() << " is " << ratio
                                  << ":1 against its surround";
        }
    }

    // The path is looked up in the current scene at each call, so it stays right after a scene
    // change. The two frames afterwards let the game act on the tap. A failed assertion here
    // leaves only this helper, not the calling test.
    void Tap(Engine::HeadlessRunner& runner, const std::string& path) {
        GameObject* object = runner.runtime.CurrentScene().Find(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(runner.Tap(*object)) << path;
        runner.Frames(2);
    }

    // Declared before the presenter so that it is destroyed after it, as the presenter was created
    // on this window.
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
};

// Walks the menu as one continuous session: each Look needs the screen opened by the taps before
// it, and each Back tap returns to where the next path can be tapped. A step added in the middle
// must leave the same screen open.
TEST_P(Contrast, EveryMenuScreen) {
    Engine::HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    // Preferences live in memory, so the run doesn't depend on saved ones. The store goes in
    // before Choose, which writes through it.
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    Engine::SimulatedServiceOptions services;
    services.loadSeconds = 0.1;
    services.products = {{"coins_500", "500 coins", "0.99 USD"}};
    Engine::InstallSimulatedServices(runner.runtime, services);
    Choose(runner.runtime);
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.SetScreenSize(
        {static_cast<float>(GetShape().width), static_cast<float>(GetShape().height)});
    runner.runtime.LoadSceneNow(Scenes::kBootScene);
    // Waits at most 60 frames for the boot scene to hand over; the assertion below tells an
    // arrival from a timeout.
    for (int frame = 0; frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene;
         ++frame)
        runner.Frames(1);
    ASSERT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kMenuScene);
    runner.Frames(30);  // the video offer has loaded
    Look(runner.runtime, "main");
    // The simulated video and store sheet are what a player sees of those
    // services on the desktop and in tests: read like any screen.
    Tap(runner, "Canvas/MainScreen/VideoOfferButton");
    Look(runner.runtime, "ad_overlay");
    Tap(runner, "AdOverlay/CloseButton");
    Tap(runner, "Canvas/MainScreen/ShopButton");
    Look(runner.runtime, "shop");
    Tap(runner, "Canvas/ShopScreen/CoinPack");
    Look(runner.runtime, "store_sheet");
    Tap(runner, "StoreSheet/Sheet/CancelButton");
    Tap(runner, "Canvas/ShopScreen/BackButton");
    Tap(runner, "Canvas/MainScreen/SettingsButton");
    Look(runner.runtime, "settings");
    Tap(runner, "Canvas/SettingsScreen/AccessibilityButton");
    Look(runner.runtime, "accessibility");
    Tap(runner, "Canvas/SettingsScreen/AccessibilityPanel/BackButton");
    Tap(runner, "Canvas/SettingsScreen/BackButton");
    Tap(runner, "Canvas/MainScreen/TutorialButton");
    // Ends at the first page whose Next button is no longer interactable, after that page has been
    // looked at. The limit of 10 stops the loop if that never happens.
    for (int page = 1; page <= 10; ++page) {
        Look(runner.runtime, "tutorial" + std::to_string(page));
        const auto* next = runner.runtime.CurrentScene()
                               .Find("Canvas/TutorialScreen/NextButton")
                               ->GetComponent<Engine::Button>();
        if (!next->interactable) break;
        Tap(runner, "Canvas/TutorialScreen/NextButton");
    }
    Tap(runner, "Canvas/TutorialScreen/BackButton");
    Tap(runner, "Canvas/MainScreen/StatisticsButton");
    Look(runner.runtime, "statistics");
    Tap(runner, "Canvas/StatisticsScreen/BackButton");
    // The chapter is bought first, and its play button is tapped only after that.
    Tap(runner, "Canvas/MainScreen/BuyChapterButton");
    Tap(runner, "Canvas/MainScreen/PlayChapterButton");
    Look(runner.runtime, "levels");
    Tap(runner, "Canvas/LevelSelectionScreen[1]/BackButton");
    Tap(runner, "Canvas/MainScreen/ClassicButton");
    for (int frame = 0;
         frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kClassicMenuScene; ++frame)
        runner.Frames(1);
    ASSERT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kClassicMenuScene);
    runner.Frames(2);
    Look(runner.runtime, "classic_menu");
}

TEST_P(Contrast, TheClassicBoardAndItsWin) {
    ClassicTest::ClassicBoard game(3);
    Engine::Runtime& runtime = game.runner.runtime;
    Choose(runtime);
    Kelvaro::LoadAccessibility(runtime);  // nothing on this board is laid out by them
    runtime.SetScreenSize(
        {static_cast<float>(GetShape().width), static_cast<float>(GetShape().height)});
    game.runner.Frames(2);
    Look(runtime, "classic_board");
    // The shortest solution for three rings, 2^3 - 1 = 7 moves: the first three stack the two
    // smaller rings on tower 1, the fourth takes the largest to tower 2, and the last three bring
    // the others onto it.
    for (const auto& [from, to] : {std::pair{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}})
        game.MoveRing(from, to);
    ASSERT_TRUE(game.Won());
    game.runner.Seconds(4);
    Look(runtime, "classic_win");
}

// A link the game cannot play: the menu under the card that says why.
TEST_P(Contrast, TheRefusedChallengeCard) {
    Engine::HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    Choose(runner.runtime);
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.SetScreenSize(
        {static_cast<float>(GetShape().width), static_cast<float>(GetShape().height)});
    // Set before the menu scene loads, so the card is there when the menu is first drawn.
    Kelvaro::ChallengeRecords::refusal =
        "This challenge code is damaged: a character is wrong or missing.";
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    runner.Frames(2);
    Look(runner.runtime, "refused_challenge");
}

TEST_P(Contrast, TheBoardThePauseCardAndTheWinCard) {
    BoardTest::PuzzleBoard game(BoardTest::Level(4, 3, 1, 90));
    Engine::Runtime& runtime = game.runner.runtime;
    runtime.log.echoToStderr = false;
    // The fixture has already built its scene by now, so the choices take effect only by loading
    // the puzzle scene again. That replaces the objects, and game.board has to be pointed at the
    // new manager before it is used below.
    if (GetParam().accessible) {
        Choose(runtime);
        runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
        game.board = game.Scene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
    }
    runtime.SetScreenSize(
        {static_cast<float>(GetShape().width), static_cast<float>(GetShape().height)});
    game.runner.Frames(2);
    Look(runtime, "board");
    Tap(game.runner, "Hud/PauseButton");
    Look(runtime, "paused");
    Tap(game.runner, "PauseCanvas/PauseMenu/Card/ResumeButton");
    std::vector<std::vector<BoardTest::PlacedRing>> towers;
    for (int c = 0; c < 4; ++c) {
        // A negative colour marks a tower without one, which stays empty; every other tower gets
        // three rings of its own colour, which solves the board.
        const int colour = game.board->towerColor[c];
        towers.push_back(
            colour < 0 ? std::vector<BoardTest::PlacedRing>{}
                       : std::vector<BoardTest::PlacedRing>{{colour, 0}, {colour, 1}, {colour, 2}});
    }
    game.Arrange(towers);
    game.runner.Seconds(2.1);  // the second star on its way in, glints round the first
    Look(runtime, "win_popping");
    game.runner.Seconds(7);  // the rewards counted up, the confetti gone
    Look(runtime, "win");
}

// Both shapes run with and without the accessibility choices, four settings in all.
INSTANTIATE_TEST_SUITE_P(Phones, Contrast,
                         testing::Values(Setting{{"Phone540x960", 540, 960}, false},
                                         Setting{{"Phone390x844", 390, 844}, false},
                                         Setting{{"Phone540x960", 540, 960}, true},
                                         Setting{{"Phone390x844", 390, 844}, true}),
                         [](const testing::TestParamInfo<Setting>& setting) {
                             // Test names must be unique and are kept to letters and digits, as in
                             // Phone540x960Accessible, hence no underscore here, unlike in Name.
                             return std::string(setting.param.shape.name) +
                                    (setting.param.accessible ? "Accessible" : "");
                         });

}  // namespace
}  // namespace Frontend
