// The win screen's animation states as the front end draws them: the pose
// of each star and the pieces each burst throws, read from the game clock
// at fixed moments after a win, for each star count.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "engine/ui/ui_system.h"
#include "progress/keys.h"
#include "services/accessibility.h"

namespace {

using BoardTest::Level;
using BoardTest::PuzzleBoard;

class WinAnimation : public testing::TestWithParam<int> {
protected:
    // Three colours, each complete on a tower; `own` of them on the tower
    // painted in their colour: 1, 2 or 3 stars.
    void Win(int own) {
        game = std::make_unique<PuzzleBoard>(Level(3, 3, 1, 90));
        game->Arrange(
            {{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}}, false);
        for (int k = 0; k < 3; ++k) game->board->towerColor[k] = k < own ? k : (k + 1) % 3;
        game->board->VictoryCondition();
        ASSERT_TRUE(game->board->isRowOk);
        winAt = Now();
    }
    double Now() const { return game->runner.runtime.time.time; }
    void RunUntil(double secondsAfterWin) {
        while (Now() - winAt < secondsAfterWin) game->runner.Frames(1);
    }
    const Engine::Animator& Controller(int index) const { return *game->board->animator.at(index); }
    Engine::AnimationPose Pose(int controller) const {
        return Controller(controller).PoseAt(game->runner.runtime.animations, Now());
    }
    size_t Pieces(int controller) const {
        return Controller(controller).ParticlesAt(game->runner.runtime.animations, Now()).size();
    }
    bool Shown(int star) const { return game->board->stars.at(star)->ActiveInHierarchy(); }

    std::unique_ptr<PuzzleBoard> game;
    double winAt = 0;
};

// Controllers: 0-2 the stars, 3 the ring round the middle star, 4 and 5
// the confetti.
TEST_P(WinAnimation, StarsPopInOneByOneAndTheConfettiFliesOnlyOnThree) {
    const int stars = GetParam();
    Win(stars == 1 ? 0 : stars);
    ASSERT_EQ(game->board->numberOfStars, stars);

    // Just shown: the first star comes down from above its size, fading in,
    // and its glints wait for it to land.
    RunUntil(1.55);
    ASSERT_TRUE(Shown(0));
    EXPECT_GT(Pose(0).scale, 1.5f);
    EXPECT_LT(Pose(0).alpha, 1.0f);
    EXPECT_EQ(Pieces(0), 0u);
    RunUntil(1.8);
    EXPECT_GT(Pieces(0), 0u) << "landed: glints fly";
    EXPECT_FALSE(Shown(1));

    // Between the second and the third star.
    RunUntil(2.3);
    EXPECT_EQ(Shown(1), stars >= 2);
    EXPECT_EQ(Pieces(3) > 0, stars >= 2) << "the ring comes with the second star";
    EXPECT_EQ(Pieces(4) + Pieces(5), 0u);

    RunUntil(3.5);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(i), i < stars);
        if (i < stars) {
            const Engine::AnimationPose rest = Pose(i);
            EXPECT_FLOAT_EQ(rest.scale, 1);
            EXPECT_FLOAT_EQ(rest.alpha, 1);
            EXPECT_FLOAT_EQ(rest.angle, 0);
            EXPECT_EQ(Pieces(i), 0u) << "the glints are gone";
        }
    }
    EXPECT_EQ(Pieces(3), 0u);
    EXPECT_EQ(Pieces(4) > 0 && Pieces(5) > 0, stars == 3);

    RunUntil(6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pieces(i), 0u) << "controller " << i;
}

INSTANTIATE_TEST_SUITE_P(Stars, WinAnimation, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& each) {
                             return std::to_string(each.param) + "Stars";
                         });

// Reduced motion: each star fades in at its size where it lands, and no
// glint, ring or confetti flies.
TEST_F(WinAnimation, UnderReducedMotionTheStarsFadeInAndNothingFlies) {
    Win(3);
    game->runner.runtime.Prefs().SetInt(Kelvaro::Keys::ReducedMotion(), 1);
    Kelvaro::LoadAccessibility(game->runner.runtime);
    RunUntil(1.55);
    ASSERT_TRUE(Shown(0));
    EXPECT_FLOAT_EQ(Pose(0).scale, 1);
    EXPECT_FLOAT_EQ(Pose(0).angle, 0);
    EXPECT_LT(Pose(0).alpha, 1.0f);
    for (double at : {1.8, 2.3, 2.8, 3.5}) {
        RunUntil(at);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Pieces(i), 0u) << "controller " << i << " at " << at << " s";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(i));
        EXPECT_FLOAT_EQ(Pose(i).alpha, 1);
        EXPECT_FLOAT_EQ(Pose(i).scale, 1);
    }
}

// The pops and the confetti are drawing only: while they play, a press on
// each way out lands on that button, as it does once they are over.
TEST_F(WinAnimation, PressesReachTheButtonsWhileTheConfettiFlies) {
    Win(3);
    Engine::GameObject& card = *game->board->winScreen->Find("Card");
    const auto hits = [&] {
        std::vector<Engine::GameObject*> found;
        for (const char* name : {"SaveButton", "RestartButton", "BackButton"}) {
            const Engine::GameObject& button = *card.Find(name);
            const Engine::Vec2 centre =
                button.GetComponent<Engine::UIRect>()->CanvasRect().Center();
            found.push_back(Engine::UISystem::HitTest(game->Scene(), centre));
        }
        return found;
    };
    RunUntil(2.8);
    ASSERT_GT(Pieces(4), 0u);
    const std::vector<Engine::GameObject*> flying = hits();
    RunUntil(6);
    EXPECT_EQ(flying, hits());
    EXPECT_EQ(flying[0], card.Find("SaveButton"));
    EXPECT_EQ(flying[1], card.Find("RestartButton"));
    EXPECT_EQ(flying[2], card.Find("BackButton"));
}

}  // namespace
