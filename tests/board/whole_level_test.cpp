// A whole level played to its win through pointer presses only: a solver
// plans the moves on a copy of the dealt board, the presses carry them out.
#include "board/board_snapshot.h"
#include "board/solver.h"
#include "board_fixture.h"

namespace BoardTest {
namespace {

struct LevelCase {
    const char* name;
    int colours, mechanics, angle;
    std::uint64_t seed;
    bool ownTowers;  // plan for every colour on its own tower
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class WholeLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(WholeLevel, PlaysToTheWinScreenWithTheRightStars) {
    const LevelCase& param = GetParam();
    PuzzleBoard game(Level(3, param.colours, param.mechanics, param.angle), param.seed);
    GameManagerPuzzle& board = *game.board;

    const Kelvaro::Solver::Result plan =
        Kelvaro::Solver::Solve(Kelvaro::SnapshotOf(board), param.ownTowers ? 3 : 1);
    const std::vector<Kelvaro::Solver::Move>& moves = plan.moves;
    ASSERT_FALSE(moves.empty()) << "the deal is already solved or unsolvable";
    RecordProperty("moves", static_cast<int>(moves.size()));

    for (size_t i = 0; i < moves.size(); ++i) {
        ASSERT_FALSE(board.isRowOk) << "won early, before move " << i;
        ASSERT_TRUE(game.Move(moves[i].from, moves[i].to)) << "move " << i;
    }
    ASSERT_TRUE(game.RunUntil([&] { return board.isRowOk; }, 10));

    int own = 0;
    for (int c = 0; c < 3; ++c) {
        if (game.Height(c) == board.numberOfRows && board.towerColor[c] == game.Cell(c, 0)->color)
            ++own;
    }
    const int expected = own == param.colours ? 3 : param.colours * 0.5f <= own ? 2 : 1;
    if (param.ownTowers) {
        EXPECT_EQ(expected, 3);
    }
    EXPECT_EQ(board.numberOfStars, expected);
    RecordProperty("stars", expected);
    EXPECT_TRUE(board.winScreen->ActiveSelf());
    EXPECT_EQ(game.LinesSaying("AddMoneyAndTokens"), 1)
        << "the scene's level-end screen took the win";
    game.runner.Seconds(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board.stars[i]->ActiveSelf(), i < expected) << "star " << i;
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_TRUE(ring->isEnd);
    EXPECT_EQ(game.ErrorLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeLevel,
                         testing::Values(LevelCase{"SpinOneColour", 1, 1, 90, 11, false},
                                         LevelCase{"SpinOneColourOnItsTower", 1, 1, 90, 11, true},
                                         LevelCase{"FlipTwoColours", 2, 0, 180, 5, false}),
                         [](const testing::TestParamInfo<LevelCase>& each) {
                             return each.param.name;
                         });

}  // namespace
}  // namespace BoardTest
