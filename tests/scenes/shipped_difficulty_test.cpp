// Every shipped difficulty step can be won with three stars, over seeded
// deals dealt by the real puzzle scene, and the optimum the hint shows is
// found within the hint's own search budget; each solution is checked move
// by move.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "board/puzzle_hint.h"
#include "board/solver.h"
#include "content/chapters.h"
#include "scenes/dealt_board.h"

namespace {

namespace Solver = Kelvaro::Solver;

TEST(ShippedDifficulty, EveryStepIsSolvableToThreeStarsOverSeededDeals) {
    const auto& content = Scenes::GameChapters();
    ASSERT_TRUE(content.table);
    // Steps of the same shape deal alike: each shape once.
    std::set<std::tuple<int, int, int, int>> shapes;
    for (const auto& chapter : content.table->chapters) {
        for (const auto& step : chapter.difficultyLevels) {
            shapes.insert({chapter.mechanics, chapter.rotationAngle, step.numberOfColumns, step.numberOfColors});
        }
    }
    constexpr int kDeals = 10;
    for (const auto& [mechanics, angle, columns, colours] : shapes) {
        for (int deal = 0; deal < kDeals; ++deal) {
            const Solver::Board board =
                Scenes::DealtBoard({"Dogs", columns, colours, mechanics, angle}, 500 + static_cast<std::uint64_t>(deal));
            const auto result = Solver::Solve(board, 3, Kelvaro::PuzzleHint{}.stateLimit);
            ASSERT_TRUE(result.found) << columns << " towers, " << colours << " colours, mechanics " << mechanics
                                      << ", deal " << deal << (result.gaveUp ? " (gave up)" : " (unsolvable)");
            Solver::Board played = board;
            for (const Solver::Move& move : result.moves) {
                ASSERT_TRUE(Solver::CanMove(played, move));
                played = Solver::Apply(played, move);
            }
            EXPECT_EQ(Solver::Stars(played), 3);
        }
    }
}

}  // namespace
