// A whole level played to its win through pointer presses only: a solver
// plans the moves on a copy of the dealt board, the presses carry them out.
#include <deque>
#include <unordered_map>

#include "board_fixture.h"

namespace BoardTest {
namespace {

struct PlanRing {
    int color, part, counter;
};
using PlanState = std::vector<std::vector<PlanRing>>;  // towers, bottom first

std::string Key(const PlanState& state) {
    std::string key;
    for (const auto& tower : state) {
        for (const PlanRing& ring : tower) {
            key += static_cast<char>('a' + ring.color * 16 + ring.part * 4 + ring.counter);
        }
        key += '|';
    }
    return key;
}

// With `towerColor`, every colour must stand on the tower of its colour.
bool Solved(const PlanState& state, int rows, int colours, const std::vector<int>& towerColor) {
    int complete = 0;
    for (size_t c = 0; c < state.size(); ++c) {
        const auto& tower = state[c];
        if (static_cast<int>(tower.size()) != rows) continue;
        bool ok = true;
        for (int j = 0; j < rows; ++j) {
            ok = ok && tower[j].counter == 1 && tower[j].color == tower[0].color &&
                 tower[j].part == j;
        }
        if (!towerColor.empty()) ok = ok && towerColor[c] == tower[0].color;
        complete += ok;
    }
    return complete == colours;
}

// Breadth first: the shortest list of (from, to) moves to a solved board.
std::vector<std::pair<int, int>> Plan(const PlanState& start, int rows, int colours, int angle,
                                      const std::vector<int>& towerColor) {
    std::unordered_map<std::string, std::pair<std::string, std::pair<int, int>>> cameFrom;
    std::deque<PlanState> queue{start};
    const std::string startKey = Key(start);
    cameFrom[startKey] = {"", {-1, -1}};
    while (!queue.empty()) {
        PlanState state = queue.front();
        queue.pop_front();
        if (Solved(state, rows, colours, towerColor)) {
            std::vector<std::pair<int, int>> moves;
            for (std::string key = Key(state); key != startKey; key = cameFrom[key].first) {
                moves.insert(moves.begin(), cameFrom[key].second);
            }
            return moves;
        }
        for (size_t from = 0; from < state.size(); ++from) {
            if (state[from].empty()) continue;
            for (size_t to = 0; to < state.size(); ++to) {
                if (to == from || static_cast<int>(state[to].size()) >= rows) continue;
                PlanState next = state;
                PlanRing ring = next[from].back();
                next[from].pop_back();
                ++ring.counter;
                if (angle * ring.counter == 360) ring.counter = 0;
                next[to].push_back(ring);
                const std::string key = Key(next);
                if (cameFrom.count(key)) continue;
                cameFrom[key] = {Key(state), {static_cast<int>(from), static_cast<int>(to)}};
                queue.push_back(std::move(next));
            }
        }
    }
    return {};
}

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

    PlanState start(3);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < game.Height(c); ++r) {
            const SelectablePuzzle& ring = *game.Cell(c, r);
            start[c].push_back({ring.color, ring.imagePart, ring.counter});
        }
    }
    const auto moves = Plan(start, board.numberOfRows, param.colours, param.angle,
                            param.ownTowers ? board.towerColor : std::vector<int>{});
    ASSERT_FALSE(moves.empty()) << "the deal is already solved or unsolvable";
    RecordProperty("moves", static_cast<int>(moves.size()));

    for (size_t i = 0; i < moves.size(); ++i) {
        ASSERT_FALSE(board.isRowOk) << "won early, before move " << i;
        ASSERT_TRUE(game.Move(moves[i].first, moves[i].second)) << "move " << i;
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
    game.runner.Seconds(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board.stars[i]->ActiveSelf(), i < expected) << "star " << i;
    for (SelectablePuzzle* ring : game.Rings())
        EXPECT_TRUE(ring->isEnd);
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
