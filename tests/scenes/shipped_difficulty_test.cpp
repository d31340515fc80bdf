// Every shipped difficulty step can be won with three stars, over seeded
// deals dealt by the real puzzle scene, and the optimum the hint shows is
// found within the hint's own search budget; each solution is checked move
// by move. And the curve: in every chapter a level step is never easier
// than the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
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
            shapes.insert({chapter.mechanics, chapter.rotationAngle, step.numberOfColumns,
                           step.numberOfColors});
        }
    }
    constexpr int kDeals = 10;
    for (const auto& [mechanics, angle, columns, colours] : shapes) {
        for (int deal = 0; deal < kDeals; ++deal) {
            const Solver::Board board =
                Scenes::DealtBoard({"Dogs", columns, colours, mechanics, angle},
                                   500 + static_cast<std::uint64_t>(deal));
            const auto result = Solver::Solve(board, 3, Kelvaro::PuzzleHint{}.stateLimit);
            ASSERT_TRUE(result.found)
                << columns << " towers, " << colours << " colours, mechanics " << mechanics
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

// The median three-star optimum over seeded deals never falls from one
// level step of a chapter to the next. Steps of one shape deal alike, so
// each shape is measured once.
TEST(ShippedDifficulty, TheMedianOptimumNeverFallsFromOneLevelStepToTheNext) {
    const auto& content = Scenes::GameChapters();
    ASSERT_TRUE(content.table);
    constexpr int kDeals = 15;
    std::map<std::tuple<int, int, int, int>, int> medians;
    auto medianOf = [&](const Scenes::ChapterData& chapter, const Scenes::DifficultyStep& step) {
        const auto shape = std::make_tuple(chapter.mechanics, chapter.rotationAngle,
                                           step.numberOfColumns, step.numberOfColors);
        if (auto known = medians.find(shape); known != medians.end()) return known->second;
        std::vector<int> optima;
        for (int deal = 0; deal < kDeals; ++deal) {
            const Solver::Board board =
                Scenes::DealtBoard({chapter.name, step.numberOfColumns, step.numberOfColors,
                                    chapter.mechanics, chapter.rotationAngle},
                                   static_cast<std::uint64_t>(deal));
            const auto result = Solver::Solve(board, 3, Kelvaro::PuzzleHint{}.stateLimit);
            EXPECT_TRUE(result.found) << chapter.name << ", " << step.numberOfColumns << " towers, "
                                      << step.numberOfColors << " colours, seed " << deal;
            optima.push_back(result.found ? static_cast<int>(result.moves.size()) : 0);
        }
        std::sort(optima.begin(), optima.end());
        return medians[shape] = optima[optima.size() / 2];
    };
    for (const auto& chapter : content.table->chapters) {
        for (size_t level = 1; level < chapter.difficultyLevels.size(); ++level) {
            const int before = medianOf(chapter, chapter.difficultyLevels[level - 1]);
            const int after = medianOf(chapter, chapter.difficultyLevels[level]);
            EXPECT_LE(before, after)
                << chapter.name << ": the median optimum falls from " << before
                << " moves at level " << level - 1 << " to " << after << " at level " << level;
        }
    }
}

}  // namespace
