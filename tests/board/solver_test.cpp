#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "board/solver.h"

using Kelvaro::Solver::Board;
using Kelvaro::Solver::Move;
using Kelvaro::Solver::Ring;
namespace Solver = Kelvaro::Solver;

namespace {

// Rings of every colour and slice dropped on random towers with random
// orientations: any position a player could reach, not only dealt ones.
Board RandomBoard(std::mt19937& random, int towers, int rows, int colours, int mechanics,
                  int angle) {
    Board board;
    board.rows = rows;
    board.mechanics = mechanics;
    board.rotationAngle = angle;
    board.numberOfColors = colours;
    board.towers.resize(static_cast<size_t>(towers));
    board.towerColor.assign(static_cast<size_t>(towers), -1);
    std::vector<int> order(static_cast<size_t>(towers));
    for (int t = 0; t < towers; ++t) order[static_cast<size_t>(t)] = t;
    std::shuffle(order.begin(), order.end(), random);
    for (int c = 0; c < colours; ++c)
        board.towerColor[static_cast<size_t>(order[static_cast<size_t>(c)])] = c;
    const int steps = Solver::StepsPerTurn(board);
    for (int c = 0; c < colours; ++c) {
        for (int s = 0; s < rows; ++s) {
            int tower;
            do {
                tower = std::uniform_int_distribution<int>(0, towers - 1)(random);
            } while (static_cast<int>(board.towers[static_cast<size_t>(tower)].size()) == rows);
            const int counter = std::uniform_int_distribution<int>(0, steps - 1)(random);
            board.towers[static_cast<size_t>(tower)].push_back({c, s, counter});
        }
    }
    return board;
}

// Works on its own copy of the board. The check in the loop is an EXPECT because an ASSERT cannot
// be used in a function that returns a value.
int StarsAfter(Board board, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        EXPECT_TRUE(Solver::CanMove(board, move)) << move.from << " -> " << move.to;
        board = Solver::Apply(board, move);
    }
    return Solver::Stars(board);
}

// A search set aside after its first state goes depth-first from the start.
Solver::Result SolveDepthFirst(const Board& board, int stars, bool threads,
                               std::size_t setAsideAgainAt = 0) {
    Solver::Search search(board, stars, 20'000'000);
    search.UseThreads(threads);
    while (!search.Finished() && search.Outcome().statesExplored == 0) search.Run(1);
    search.SetAside();
    bool again = setAsideAgainAt > 0;
    while (!search.Run(97)) {
        if (again && search.Outcome().statesExplored >= setAsideAgainAt) {
            search.SetAside();  // depth-first already: only its table goes
            again = false;
        }
    }
    return search.Outcome();
}

struct OptimalityCase {
    // Also used as the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int towers, rows, colours, mechanics, angle;
    int deals;  // exhaustive search is slow: as many as a few seconds allow
};

void PrintTo(const OptimalityCase& c, std::ostream* os) { *os << c.name; }

class SolverOptimality : public testing::TestWithParam<OptimalityCase> {};

}  // namespace

TEST(Solver, StepsTheCounterAsTheBoardDoes) {
    Board board{3, 1, 90, 1, {{{0, 0, 1}}, {}, {}}, {0, -1, -1}};
    // Spin by 90: counters 1, 2, 3, 0, 1 over four moves to other towers.
    const int expected[] = {2, 3, 0, 1};
    // The lone ring goes 0 to 1, 1 to 2, 2 to 0 and 0 to 1 again, so it ends on tower 1, where the
    // return move below picks it up.
    for (int i = 0; i < 4; ++i) {
        board = Solver::Apply(board, {i % 3, (i + 1) % 3});
        EXPECT_EQ(board.towers[static_cast<size_t>((i + 1) % 3)].back().counter, expected[i]) << i;
    }
    // A return to its own tower changes nothing.
    EXPECT_EQ(Solver::Apply(board, {1, 1}), board);
}

TEST(Solver, StarsFollowTheTableAndNeedEveryRingHome) {
    // Two colours, one of them on its painted tower: two stars.
    Board board{2, 1, 90, 2, {{{0, 0, 1}, {0, 1, 1}}, {{1, 0, 1}, {1, 1, 1}}, {}}, {0, -1, 1}};
    EXPECT_EQ(Solver::Stars(board), 2);
    // Colour 1 stood complete on tower 1 while tower 2 carried its paint. Moving the paint, with
    // no ring touched, gives the third star.
    board.towerColor = {0, 1, -1};
    EXPECT_EQ(Solver::Stars(board), 3);
    board.towers[1][1].counter = 2;  // turned a quarter away
    EXPECT_EQ(Solver::Stars(board), 0);
    board.mechanics = 2;  // neither spin nor flip: never home
    // The quarter turn is undone, so the missing stars can come only from the mode.
    board.towers[1][1].counter = 1;
    EXPECT_EQ(Solver::Stars(board), 0);
    EXPECT_FALSE(Solver::Solve(board, 1).found);
}

TEST(Solver, RefusesBoardsItCannotHold) {
    Board board{3, 1, 90, 1, {{{0, 0, 1}, {0, 0, 1}}, {{0, 2, 1}}, {}}, {0, -1, -1}};
    EXPECT_TRUE(Solver::Validate(board).has_value()) << "a slice twice, one missing";
    board.towers = {{{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}, {}, {}};
    EXPECT_FALSE(Solver::Validate(board).has_value());
    // The towers are valid by now, so only the angle is at fault: 360 / 100 is 3.6, and no whole
    // number of steps makes a turn.
    board.rotationAngle = 100;
    EXPECT_TRUE(Solver::Validate(board).has_value());
}

TEST(Solver, RingsInEachOthersWayTakeWholeExtraTurns) {
    // Rings one quarter turn from home that cannot all go straight home.
    struct Case {
        const char* name;
        Board board;
        std::size_t optimum;
    };
    const Case cases[] = {
        // The top one must wait somewhere while the bottom one goes first:
        // 1 + 5 moves, not 1 + 1.
        {"a higher slice on a lower one",
         {2, 1, 90, 1, {{{0, 0, 0}, {0, 1, 0}}, {}, {}}, {-1, 0, -1}},
         6},
        // Two conflicts through one ring: the upper slice of colour 0 sits on
        // the lower one, and the lower one and colour 1's lowest ring each
        // stand on the other's tower. Whichever ring waits for the second,
        // the first still costs a turn of its own.
        {"two conflicts sharing a ring",
         {2, 1, 90, 2, {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}}, {{1, 1, 1}}}, {1, 0, -1}},
         19},
    };
    for (const Case& c : cases) {
        const auto best = Solver::Solve(c.board, 3);
        const auto exhaustive = Solver::SolveExhaustively(c.board, 3);
        ASSERT_TRUE(best.found) << c.name;
        ASSERT_TRUE(exhaustive.found) << c.name;
        EXPECT_EQ(best.moves.size(), exhaustive.moves.size()) << c.name;
        EXPECT_EQ(best.moves.size(), c.optimum) << c.name;
        EXPECT_EQ(StarsAfter(c.board, best.moves), 3) << c.name;
    }
}

TEST_P(SolverOptimality, MatchesExhaustiveSearchAndItsMovesReachTheStars) {
    const OptimalityCase& c = GetParam();
    std::mt19937 random(1234);
    for (int deal = 0; deal < c.deals; ++deal) {
        const Board board = RandomBoard(random, c.towers, c.rows, c.colours, c.mechanics, c.angle);
        for (int stars = 1; stars <= 3; ++stars) {
            const auto best = Solver::Solve(board, stars);
            const auto exhaustive = Solver::SolveExhaustively(board, stars);
            ASSERT_FALSE(exhaustive.gaveUp);
            ASSERT_EQ(best.found, exhaustive.found) << "deal " << deal << ", " << stars << " stars";
            if (!best.found) continue;
            EXPECT_EQ(best.moves.size(), exhaustive.moves.size())
                << "deal " << deal << ", " << stars << " stars";
            EXPECT_GE(StarsAfter(board, best.moves), stars) << "deal " << deal;
            EXPECT_LE(best.statesExplored, exhaustive.statesExplored);
            // Depth-first from the deal, round after round, for every goal.
            const auto deep = SolveDepthFirst(board, stars, false);
            ASSERT_TRUE(deep.found) << "deal " << deal << ", " << stars << " stars";
            EXPECT_EQ(deep.moves.size(), exhaustive.moves.size())
                << "deal " << deal << ", " << stars << " stars, depth-first";
            EXPECT_GE(StarsAfter(board, deep.moves), stars) << "deal " << deal;
        }
    }
}

TEST(Solver, ASearchSetAsideMidwayStillFindsTheOptimum) {
    // Flips: best-first stores many states before it finds the goal; each
    // search is set aside halfway through.
    std::mt19937 random(77);
    int setAside = 0;
    for (int deal = 0; deal < 8; ++deal) {
        const Board board = RandomBoard(random, 5, 3, 3, 0, 180);
        const auto straight = Solver::Solve(board, 3);
        ASSERT_TRUE(straight.found) << "deal " << deal;
        const std::size_t half = straight.statesExplored / 2;
        if (half < 10) continue;
        Solver::Search search(board, 3, 20'000'000);
        while (!search.Finished() && search.Outcome().statesExplored < half) search.Run(5);
        ASSERT_FALSE(search.Finished()) << "deal " << deal;
        search.SetAside();
        ++setAside;
        while (!search.Run(1 << 14)) {
        }
        ASSERT_TRUE(search.Outcome().found) << "deal " << deal;
        EXPECT_EQ(search.Outcome().moves.size(), straight.moves.size()) << "deal " << deal;
        EXPECT_EQ(StarsAfter(board, search.Outcome().moves), 3) << "deal " << deal;
    }
    EXPECT_GT(setAside, 0) << "no deal long enough to set aside";
}

TEST(Solver, DepthFirstWalkersFindTheOptimumOnOneThreadOrSeveral) {
    // Small boards against exhaustive search: the walkers' batches and
    // shared table lose no solution.
    struct Case {
        int towers, rows, colours, mechanics, angle, deals;
    };
    const Case cases[] = {{3, 3, 1, 1, 90, 12}, {3, 2, 2, 0, 180, 8}, {4, 2, 2, 1, 90, 3}};
    std::mt19937 random(4321);
    for (const Case& c : cases) {
        for (int deal = 0; deal < c.deals; ++deal) {
            const Board board =
                RandomBoard(random, c.towers, c.rows, c.colours, c.mechanics, c.angle);
            const auto exhaustive = Solver::SolveExhaustively(board, 3);
            const auto alone = SolveDepthFirst(board, 3, false);
            ASSERT_EQ(alone.found, exhaustive.found) << c.towers << "x" << c.rows << " " << deal;
            if (!alone.found) continue;
            EXPECT_EQ(alone.moves.size(), exhaustive.moves.size())
                << c.towers << "x" << c.rows << " deal " << deal;
            EXPECT_EQ(StarsAfter(board, alone.moves), 3);
#ifndef __EMSCRIPTEN__
            EXPECT_EQ(SolveDepthFirst(board, 3, true).moves, alone.moves);
#endif
        }
    }
}

TEST(Solver, DepthFirstOnThreadsMakesTheSameMovesAsOnOne) {
    // The largest boards; the second takes a few batches. One search also
    // gives up its table midway (as a waiting search does).
    std::mt19937 random(6);
    for (int deal = 0; deal < 2; ++deal) {
        const Board board = RandomBoard(random, 5, 3, 4, 1, 90);
        const auto straight = Solver::Solve(board, 3);
        const auto alone = SolveDepthFirst(board, 3, false);
        ASSERT_TRUE(alone.found) << "deal " << deal;
        EXPECT_EQ(alone.moves.size(), straight.moves.size()) << "deal " << deal;
        EXPECT_EQ(StarsAfter(board, alone.moves), 3) << "deal " << deal;
        const auto dropped = SolveDepthFirst(board, 3, false, alone.statesExplored / 2);
        EXPECT_EQ(dropped.moves.size(), straight.moves.size()) << "deal " << deal;
#ifndef __EMSCRIPTEN__
        const auto threaded = SolveDepthFirst(board, 3, true);
        EXPECT_EQ(threaded.moves, alone.moves) << "deal " << deal;
        EXPECT_EQ(threaded.statesExplored, alone.statesExplored) << "deal " << deal;
#endif
    }
}

// The deals shrink as the positions grow: four rings have 2^4 = 16 combinations of orientation at
// 180 degrees but 4^4 = 256 at 90, so the first case gets 3 deals and the next 8.
INSTANTIATE_TEST_SUITE_P(
    SmallBoards, SolverOptimality,
    testing::Values(OptimalityCase{"Spin90ThreeTowersTwoRows", 3, 2, 2, 1, 90, 3},
                    OptimalityCase{"Spin180ThreeTowersTwoRows", 3, 2, 2, 1, 180, 8},
                    OptimalityCase{"Flip180ThreeTowersTwoRows", 3, 2, 2, 0, 180, 8},
                    OptimalityCase{"Spin120FourTowersTwoRows", 4, 2, 2, 1, 120, 2},
                    OptimalityCase{"Flip180ThreeTowersThreeRowsOneColour", 3, 3, 1, 0, 180, 12},
                    // Rings in each other's way: the ordering conflicts the bound counts.
                    OptimalityCase{"Spin90ThreeTowersThreeRowsOneColour", 3, 3, 1, 1, 90, 40},
                    OptimalityCase{"Spin90FourTowersTwoRowsTwoColours", 4, 2, 2, 1, 90, 4},
                    OptimalityCase{"Flip180ThreeTowersThreeRowsTwoColours", 3, 3, 2, 0, 180, 2}),
    [](const testing::TestParamInfo<OptimalityCase>& each) { return each.param.name; });

namespace {

// The worker answers as the search does in place, on a thread or not, the
// more urgent search first; a dropped one never answers and holds nothing up.
class SolverWorker : public testing::TestWithParam<bool> {};

TEST_P(SolverWorker, AnswersAsTheSearchInPlaceDoesAndDropsWhatNobodyNeeds) {
#ifdef __EMSCRIPTEN__
    if (GetParam()) GTEST_SKIP() << "the page has no threads";
#endif
    std::mt19937 random(99);
    std::vector<Board> boards;
    for (int i = 0; i < 4; ++i) boards.push_back(RandomBoard(random, 4, 3, 2, 1, 90));
    Solver::Worker worker(GetParam());
    std::vector<Solver::Worker::Ticket> tickets;
    for (size_t i = 0; i < boards.size(); ++i)
        tickets.push_back(worker.Submit(boards[i], 3, 1'000'000, static_cast<int>(i % 2)));
    const auto dropped = worker.Submit(RandomBoard(random, 5, 3, 4, 1, 90), 3, 1'000'000, 5);
    worker.Drop(dropped);
    worker.Finish(dropped);  // returns at once: nothing will answer
    EXPECT_FALSE(Solver::Worker::Ready(dropped));
    for (size_t i = 0; i < boards.size(); ++i) {
        worker.Finish(tickets[i]);
        ASSERT_TRUE(Solver::Worker::Ready(tickets[i]));
        const auto inPlace = Solver::Solve(boards[i], 3, 1'000'000);
        EXPECT_EQ(Solver::Worker::ResultOf(tickets[i]).moves, inPlace.moves) << "board " << i;
    }
    EXPECT_FALSE(worker.Busy());
    // Left running at the end: the worker stops it and waits for its thread.
    worker.Submit(RandomBoard(random, 5, 3, 4, 1, 90), 3, 1'000'000, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, SolverWorker, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "OnAThread" : "InPlace";
                         });

}  // namespace
