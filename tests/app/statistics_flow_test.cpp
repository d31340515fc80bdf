// The statistics screen by taps, after a level played with a hint.
#include <gtest/gtest.h>

#include <string>

#include "headless_session.h"
#include "level_play.h"

namespace AppTest {
namespace {

// An ordinary level with a hint, won and saved, then the statistics opened
// from the main screen.
TEST(StatisticsFlow, AWonLevelItsMovesAndItsHintShowOnTheStatisticsScreen) {
    TempDir dir;
    Session game(
        {"--headless", "--data-dir", dir / "data", "--seed", "5", "--puzzle", "columns=4,colors=3"},
        dir / "game.log");
    game.Send(R"({"cmd":"frames","n":3})");
    ASSERT_TRUE(Tap(game, "Hud/HintButton"));
    ASSERT_TRUE(PlayToThreeStars(game, "EasyBoard"));
    const int moves = Fields(game, "EasyBoard", "GameManagerPuzzle").value("moveCount", 0);
    const int best = Fields(game, "BoardHelp", "PuzzleHint").value("bestMoves", -1);
    ASSERT_GT(best, 0);
    ASSERT_TRUE(FramesUntil(
        game, [&] { return ActiveObject(game, "WinCanvas/WinScreen/Card/SaveButton"); }, 600, 10));
    game.Send(R"({"cmd":"frames","n":200})");
    ASSERT_TRUE(Tap(game, "WinCanvas/WinScreen/Card/SaveButton"));
    ASSERT_TRUE(ReachScene(game, 1, 600));
    // The menu reopens the chapter; its Back leads to the main screen.
    if (!ActiveObject(game, "Canvas/MainScreen")) {
        ASSERT_EQ(game.Send(R"({"cmd":"back"})").value("ok", false), true);
        game.Send(R"({"cmd":"frames","n":30})");
    }
    ASSERT_TRUE(Tap(game, "Canvas/MainScreen/StatisticsButton"));
    auto line = [&](int i) {
        return Fields(game, "Canvas/StatisticsScreen/Line" + std::to_string(i), "Text")
            .value("text", "");
    };
    EXPECT_EQ(line(0), "Dogs");
    EXPECT_EQ(line(1), "Easy 1 (3\u2605) \u00B7 Hard 0 (0\u2605)");
    EXPECT_EQ(
        line(6).rfind("Moves " + std::to_string(moves) + " \u00B7 best " + std::to_string(best), 0),
        0u)
        << line(6);
    EXPECT_EQ(line(7), "Hints 1 \u00B7 undos 0");
    EXPECT_EQ(game.Send(R"({"cmd":"back"})").value("ok", false), true);
    game.Send(R"({"cmd":"frames","n":2})");
    EXPECT_FALSE(ActiveObject(game, "Canvas/StatisticsScreen"));
}

}  // namespace
}  // namespace AppTest
