// A classic board drawn offscreen mid-move and at its win, played by presses
// where the rings and markers show. RINGFOLIO_TEST_SHOTS=DIR keeps the frames.
#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "classic/game_manager.h"
#include "engine/core/image_io.h"
#include "frontend/presenter.h"
#include "frontend/window.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace Frontend {
namespace {

using Kelvaro::GameManager;
using Kelvaro::Selectable;

class ClassicRenderTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the window opens, since SDL reads the variable when it starts
        // video. A driver that was asked for, or a real display, is left alone.
        if (!HasDisplay() && !VideoDriverRequested()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        std::string error;
        window = Window::Open(options, &error);
        // Skipping in SetUp also keeps the test body from running, so the body can rely on the
        // window, presenter and board.
        if (!window) GTEST_SKIP() << "no GL context can be made here: " << error;
        presenter = Presenter::Create(*window, &error);
        ASSERT_TRUE(presenter) << error;
        presenter->KeepFrames(true);  // as screenshots do
        runtime = std::make_unique<Engine::Runtime>();
        runtime->log.echoToStderr = false;
        runtime->SetScreenSize({540, 960});
        Scenes::RegisterContent(*runtime);
        Scenes::RegisterAll(*runtime);
        // Content and scenes are registered first, because loading a level needs its scene to be
        // known.
        runtime->LoadSceneNow(Scenes::kFirstClassicLevel + Scenes::kClassicEasyOffset);
        board = runtime->CurrentScene().FindAll<GameManager>().at(0);
        Frames(2);
    }

    void Frames(int count) {
        // A fixed step of a sixtieth of a second, so 60 frames are one second of game time
        // whatever the machine's speed.
        for (int i = 0; i < count; ++i) runtime->RunFrame(1.0 / 60);
    }
    std::shared_ptr<Engine::Texture> Draw(const std::string& name) {
        presenter->Render(*runtime);
        auto image = presenter->ReadPixels();
        const char* dir = std::getenv("RINGFOLIO_TEST_SHOTS");
        // An unset or empty variable saves nothing; the image is returned either way.
        if (dir != nullptr && *dir != '\0')
            Engine::SavePng(std::string(dir) + "/" + name + ".png", *image);
        return image;
    }
    void Press(const Selectable& piece) {
        const Engine::Vec3 at = piece.GetTransform().Position();
        // The piece's place on screen is worked out once, so press and release hit the same point
        // even if the piece moves in between.
        const Engine::Vec3 screen =
            runtime->MainCamera()->WorldToScreenPoint(at, runtime->ScreenSize());
        runtime->QueueInput({Engine::InputEvent::Type::PointerDown, {screen.x, screen.y}});
        Frames(1);
        runtime->QueueInput({Engine::InputEvent::Type::PointerUp, {screen.x, screen.y}});
        Frames(1);
    }
    // The last filled cell of tower t, or null when the tower is empty. Move and the test
    // dereference the result, so they may only name towers that hold a ring.
    Selectable* Top(int t) const {
        Selectable* top = nullptr;
        for (const auto& cell : board->selectable.at(t))
            if (cell) top = cell.Get();
        return top;
    }
    // Lifts the top ring, waits half a second for the markers, then presses the one over the
    // destination. The default wait afterwards is one second.
    void Move(int from, int to, int framesAfterChoice = 60) {
        Press(*Top(from));
        Frames(30);
        ASSERT_TRUE(board->selectableT.at(to));
        Press(*board->selectableT.at(to));
        Frames(framesAfterChoice);
    }

    // Members are destroyed in reverse order: the runtime goes first, then the presenter, and last
    // the window it was created from.
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Engine::Runtime> runtime;
    GameManager* board = nullptr;
};

// The sum of the three colour channels, from 0 to 765.
int Brightness(const Engine::Texture& image, int x, int y) {
    const auto* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return pixel[0] + pixel[1] + pixel[2];
}

TEST_F(ClassicRenderTest, ABoardMidMoveAndItsWinScreen) {
    // Seven moves win the board: 0 to 2, 0 to 1, 2 to 1, 0 to 2, 1 to 0, 1 to 2, 0 to 2. The third
    // is played by hand below, so that frames can be drawn in the middle of it.
    Move(0, 2);
    Move(0, 1);
    // Ring 1 lifted from tower 2, with the markers shown where it may go.
    Press(*Top(2));
    Frames(30);
    const auto choosing = Draw("classic_choosing");
    Press(*board->selectableT.at(1));
    Frames(4);  // on its way across
    ASSERT_TRUE(board->currentSelected);
    const auto moving = Draw("classic_mid_move");
    EXPECT_EQ(moving->width, 540);
    // Lets the ring land before the next move begins.
    Frames(60);
    Move(0, 2);
    Move(1, 0);
    Move(1, 2);
    Move(0, 2);
    ASSERT_TRUE(board->winScreen->ActiveInHierarchy());
    const auto won = Draw("classic_win");
    // The win screen dims the board and shows its white title.
    int white = 0;
    // Counts nearly white points among the 270 sampled in row 320.
    for (int x = 0; x < 540; x += 2) white += Brightness(*won, x, 320) > 700;  // across the title
    EXPECT_GT(white, 5) << "no title drawn";
    // The same corner pixel is compared before and after the win, so the check needs no fixed
    // level of brightness.
    EXPECT_LT(Brightness(*won, 8, 8), Brightness(*choosing, 8, 8));

    runtime->LoadSceneNow(Scenes::kClassicMenuScene);
    Frames(2);
    Draw("classic_menu");
}

}  // namespace
}  // namespace Frontend
