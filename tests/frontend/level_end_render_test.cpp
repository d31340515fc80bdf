// The win screen and the pause overlay of a puzzle scene, drawn offscreen.
// RINGFOLIO_TEST_SHOTS=DIR keeps the frames, to look at them.

#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>

#include "board/board_fixture.h"
#include "engine/core/image_io.h"
#include "frontend/presenter.h"
#include "frontend/window.h"

namespace Frontend {
namespace {

using BoardTest::Level;
using BoardTest::PlacedRing;
using BoardTest::PuzzleBoard;

// Plain ints, so sums can pass 255 and differences can go below zero.
struct Rgb {
    int r, g, b;
};

// Does nothing when the variable is unset or empty, so ordinary runs write no files.
void Keep(const Engine::Texture& image, const std::string& name) {
    const char* dir = std::getenv("RINGFOLIO_TEST_SHOTS");
    if (dir != nullptr && *dir != '\0')
        Engine::SavePng(std::string(dir) + "/" + name + ".png", image);
}

// Holds a started puzzle and a hidden window to draw it in. Tests move the game forward, call Draw
// for a picture of that moment and compare single pixels at canvas positions. Layout changes to
// these screens can therefore move the sampled points off their targets.
class LevelEndRender : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before the window opens, since SDL picks its video driver then.
        if (!HasDisplay() && !VideoDriverRequested()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        std::string error;
        window = Window::Open(options, &error);
        if (!window) GTEST_SKIP() << "no GL context can be made here: " << error;
        presenter = Presenter::Create(*window, &error);
        ASSERT_TRUE(presenter) << error;
        // Three colours need a fourth tower: a full board is not a level.
        game = std::make_unique<PuzzleBoard>(Level(4, 3, 1, 90));
        game->runner.runtime.log.echoToStderr = false;
    }

    // Every colour solved on the tower painted in it: three stars.
    void WinWithThreeStars() {
        std::vector<std::vector<PlacedRing>> towers;
        for (int c = 0; c < 4; ++c) {
            // Towers without a colour have a negative entry and stay empty.
            const int colour = game->board->towerColor[c];
            if (colour < 0) {
                towers.push_back({});
            } else {
                towers.push_back({{colour, 0}, {colour, 1}, {colour, 2}});
            }
        }
        game->Arrange(towers);
        // Confirms the win before its time is noted, because RunUntil counts from winAt and would
        // otherwise time a win that never came.
        ASSERT_TRUE(game->board->isRowOk);
        winAt = game->runner.runtime.time.time;
    }

    // Draws the game as it stands without advancing it, so two calls in a row differ only by what
    // the test changed in between.
    std::shared_ptr<Engine::Texture> Draw() {
        presenter->Render(game->runner.runtime);
        return presenter->ReadPixels();
    }
    Rgb PixelAtCanvas(const Engine::Texture& image, Engine::Vec2 canvasPoint) const {
        // The canvas point is scaled to the window and cut down to a whole pixel. It isn't
        // clamped, so it must lie within the canvas.
        const Engine::Vec2 at = game->runner.runtime.canvas.CanvasToScreen(canvasPoint);
        const auto* pixel =
            &image
                 .pixels[(static_cast<size_t>(at.y) * image.width + static_cast<size_t>(at.x)) * 4];
        return {pixel[0], pixel[1], pixel[2]};
    }
    // The time is measured from the win, not from the previous call: 1.7 followed by 2.8 runs
    // about 1.1 seconds more. It goes by whole frames, so it can end slightly late, and a time
    // already past runs nothing.
    void RunUntil(double secondsAfterWin) {
        while (game->runner.runtime.time.time - winAt < secondsAfterWin) game->runner.Frames(1);
    }

    // Members are destroyed in reverse order, so the game goes first, then the presenter, and the
    // window it draws on last.
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<PuzzleBoard> game;
    double winAt = 0;
};

// Looks at three moments of one win animation, so the times must rise and depend on the
// animation's pace.
TEST_F(LevelEndRender, WinScreenFillsItsStarsAndCountsUp) {
    WinWithThreeStars();
    RunUntil(1.7);
    const auto firstStar = Draw();
    Keep(*firstStar, "win_first_star");
    // The first star is gold, the middle one still an empty grey slot.
    EXPECT_GT(PixelAtCanvas(*firstStar, {310, 680}).r, 200);
    // Grey has nearly equal red and blue, gold far more red: (180, 180, 190) differs by 10, (255,
    // 200, 60) by 195.
    const Rgb slot = PixelAtCanvas(*firstStar, {540, 640});
    EXPECT_LT(std::abs(slot.r - slot.b), 40) << "grey, not gold";

    RunUntil(2.8);
    const auto counting = Draw();
    Keep(*counting, "win_counting");
    // The card, the gold middle star, and the middle of the counting.
    const Rgb card = PixelAtCanvas(*counting, {140, 1500});
    // The sum can reach 765, so anything above 700 is close to white: (235, 235, 235) gives 705.
    EXPECT_GT(card.r + card.g + card.b, 700);
    const Rgb star = PixelAtCanvas(*counting, {540, 640});
    EXPECT_GT(star.r, 200);
    EXPECT_LT(star.b, 120);
    EXPECT_EQ(game->Scene()
                  .Find("WinCanvas/WinScreen/Card/TokensRow/Amount")
                  ->GetComponent<Engine::Text>()
                  ->text,
              "1");

    // Late enough for the count to have ended, so the amount is the full reward rather than a step
    // on the way.
    RunUntil(8);
    const auto done = Draw();
    Keep(*done, "win_done");
    EXPECT_EQ(game->Scene()
                  .Find("WinCanvas/WinScreen/Card/MoneyRow/Amount")
                  ->GetComponent<Engine::Text>()
                  ->text,
              "70");
}

TEST_F(LevelEndRender, PauseOverlayDimsTheBoardUnderItsCardThatCastsTheCardShadow) {
    // Taken before the pause as the baseline for the dimming check further down.
    const auto playing = Draw();
    Keep(*playing, "pause_button");
    Engine::GameObject* button = game->Scene().Find("Hud/PauseButton");
    ASSERT_TRUE(button);
    // The pause sign: a light bar on the dark button.
    const Engine::Rect icon = button->Find("Icon")->GetComponent<Engine::UIRect>()->CanvasRect();
    // Both points lie on the same row of the icon, 16 canvas units apart: one on a bar, the other
    // in the gap between the bars.
    const Rgb bar = PixelAtCanvas(*playing, {icon.x + 19, icon.y + 35});
    const Rgb between = PixelAtCanvas(*playing, {icon.x + 35, icon.y + 35});
    // An average above 200 a channel for the bar, and below 100 for the gap.
    EXPECT_GT(bar.r + bar.g + bar.b, 600);
    EXPECT_LT(between.r + between.g + between.b, 300);

    ASSERT_TRUE(game->runner.Tap(*button));
    game->runner.Seconds(0.3);  // the overlay's fade in
    const auto paused = Draw();
    Keep(*paused, "pause_overlay");
    const Rgb card = PixelAtCanvas(*paused, {160, 600});
    EXPECT_GT(card.r + card.g + card.b, 700);
    // A point away from the card, read at the same place in both frames, so that only the overlay
    // should account for the change. A drop of 100 in the sum is about 33 levels a channel.
    const Rgb dimmed = PixelAtCanvas(*paused, {40, 1800});
    const Rgb before = PixelAtCanvas(*playing, {40, 1800});
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, before.r + before.g + before.b - 100);

    // The card's shadow darkens a strip just under its lower edge.
    Engine::GameObject* pauseCard = game->Scene().Find("PauseCanvas/PauseMenu/Card");
    ASSERT_TRUE(pauseCard);
    const Engine::Rect edge = pauseCard->GetComponent<Engine::UIRect>()->CanvasRect();
    // Below the middle of the card's lower edge by half the shadow's drop, so the point is outside
    // the card but still within the shadow.
    const Engine::Vec2 under{edge.x + edge.width / 2,
                             edge.y + edge.height + Engine::kCardShadow.drop / 2};
    const Rgb shaded = PixelAtCanvas(*paused, under);
    // Switches only the shadow off and draws again with no frame run in between, so the difference
    // at this point comes from the shadow alone. The margin of 15 is 5 levels a channel.
    pauseCard->GetComponent<Engine::Image>()->castsShadow = false;
    const Rgb bare = PixelAtCanvas(*Draw(), under);
    EXPECT_LT(shaded.r + shaded.g + shaded.b, bare.r + bare.g + bare.b - 15);
}

}  // namespace
}  // namespace Frontend
