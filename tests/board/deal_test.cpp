// Board set-up: tower layout, tower colours and the random deal.
#include <map>
#include <set>

#include "board_fixture.h"

namespace BoardTest {
namespace {

// Expected layout for one column count. Indexes refer to the order of the six authored children
// under the scene's tower group.
struct LayoutCase {
    int columns;
    std::vector<int> hidden;        // authored towers made inactive
    std::vector<int> boardColumns;  // authored entry behind each board column
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.columns << " columns"; }

class TowerLayout : public testing::TestWithParam<LayoutCase> {};

// Checks the layout alone. The level has no colours and one case has six columns, which the deal
// refuses, so the towers have to be set out even when no ring is dealt.
TEST_P(TowerLayout, PicksTheTowersInPlay) {
    const LayoutCase& param = GetParam();
    PuzzleBoard game(Level(param.columns, 0, 1, 90));
    Engine::GameObject& group = *game.Scene().Find("Towers");
    // Lift points are authored in the same order as the towers, so one index serves both groups. A
    // mismatch would put a column's lift point over another tower.
    Engine::GameObject& lifts = *game.Scene().Find("LiftPoints");
    for (int i = 0; i < 6; ++i) {
        const bool hidden = std::count(param.hidden.begin(), param.hidden.end(), i) > 0;
        EXPECT_EQ(group.Child(i)->ActiveSelf(), !hidden) << "tower " << i;
    }
    // Board columns need not follow the authored order: with five columns, column 3 is authored
    // tower 5, since tower 3 is the hidden one.
    for (size_t c = 0; c < param.boardColumns.size(); ++c) {
        EXPECT_EQ(game.board->towers[c].Get(), group.Child(param.boardColumns[c]))
            << "column " << c;
        EXPECT_EQ(game.board->positions[c].Get(), lifts.Child(param.boardColumns[c]))
            << "column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, TowerLayout,
                         testing::Values(LayoutCase{3, {3, 4, 5}, {0, 1, 2}},
                                         LayoutCase{4, {4, 5}, {0, 1, 2, 3}},
                                         LayoutCase{5, {3}, {0, 1, 2, 5, 4}},
                                         LayoutCase{6, {}, {0, 1, 2, 3, 4, 5}}),
                         [](const testing::TestParamInfo<LayoutCase>& each) {
                             return std::to_string(each.param.columns) + "Columns";
                         });

// One turning mode to deal with: mechanics 0 flips, 1 spins by the given angle, and 2 does not
// turn the rings.
struct DealCase {
    int mechanics;
    int angle;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DealCase& c, std::ostream* os) {
    *os << "mechanics " << c.mechanics << ", angle " << c.angle;
}

std::string MechanicsName(int mechanics) {
    return mechanics == 0 ? "Flip" : mechanics == 1 ? "Spin" : "None";
}

class DealInvariants : public testing::TestWithParam<DealCase> {};

// Over many seeds and every board size and colour count: towers fill from
// the bottom, every colour gets one ring of every slice, rings sit where
// their fields say, the neighbour rule of the mode holds, counters match
// the dealt orientation, and exactly numberOfColors towers are painted.
TEST_P(DealInvariants, HoldOverManySeeds) {
    const DealCase& param = GetParam();
    // Summed over all boards of one mode, because a single deal may well need no redraw.
    int regenerations = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (int columns = 3; columns <= 5; ++columns) {
            // Colours stay below the number of columns, the most the level check accepts. That
            // makes 2 + 3 + 4 = 9 boards for each seed and 108 for each mode.
            for (int colors = 1; colors < columns; ++colors) {
                PuzzleBoard game(Level(columns, colors, param.mechanics, param.angle),
                                 seed * 100 + columns * 10 + colors);
                GameManagerPuzzle& board = *game.board;
                SCOPED_TRACE("seed " + std::to_string(seed) + " columns " +
                             std::to_string(columns) + " colours " + std::to_string(colors));
                ASSERT_EQ(game.ErrorLines(), 0);
                // Counts redraws through the log, so this text has to match the board's message
                // exactly. If the message changes, the check after the loops fails for the flip
                // and spin modes.
                regenerations += game.LinesSaying("Регенерация!");

                std::map<std::pair<int, int>, int> perColourAndSlice;
                for (int c = 0; c < columns; ++c) {
                    const int height = game.Height(c);
                    // Height stops at the first empty cell, so a ring found above it would be
                    // floating over a gap.
                    for (int r = height; r < board.numberOfRows; ++r)
                        ASSERT_EQ(game.Cell(c, r), nullptr) << "gap";
                    for (int r = 0; r < height; ++r) {
                        SelectablePuzzle& ring = *game.Cell(c, r);
                        ++perColourAndSlice[{ring.color, ring.imagePart}];
                        EXPECT_EQ(ring.column, c);
                        EXPECT_EQ(ring.row, r);
                        // Slots count from 1 while rows count from 0, so row 0 sits at slot 1.
                        EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(),
                                                           game.SlotPosition(c, r + 1)));
                        const int y = Engine::RoundAngle(ring.GetTransform().EulerAngles().y);
                        if (param.mechanics == 0) {
                            // In flip mode the dealt orientation shows in the y angle: 0 goes with
                            // counter 1, and 180 with counter 0.
                            EXPECT_EQ(ring.counter, y == 180 ? 0 : 1) << "flip counter";
                            EXPECT_TRUE(y == 0 || y == 180);
                        } else if (param.mechanics == 1) {
                            EXPECT_EQ(y % param.angle, 0);
                            // The counter runs one step ahead of the turn and wraps at a full one:
                            // with 90 degree steps, 0 gives 1, and 270 gives (3 + 1) % 4 = 0.
                            EXPECT_EQ(ring.counter, (y / param.angle + 1) % (360 / param.angle))
                                << "spin counter";
                        } else {
                            EXPECT_EQ(ring.counter, 1);
                            EXPECT_EQ(y, 0);
                        }
                        // The neighbour rule applies where a ring carries the slice that follows
                        // the one right below it. Colour plays no part in the check; other pairs
                        // may have any orientation.
                        if (r == 0 || ring.imagePart != game.Cell(c, r - 1)->imagePart + 1)
                            continue;
                        // The two modes ask for opposite things of such a pair: flipped rings must
                        // differ in orientation, spun rings must share it.
                        const bool sameOrientation = ring.counter == game.Cell(c, r - 1)->counter;
                        if (param.mechanics == 0) {
                            EXPECT_FALSE(sameOrientation) << "flip neighbour rule";
                        } else if (param.mechanics == 1) {
                            EXPECT_TRUE(sameOrientation) << "spin neighbour rule";
                        }
                    }
                }
                // A colour has three slices, so 4 colours make 12 different pairs. The size shows
                // that none is missing and the counts of 1 that none was dealt twice.
                EXPECT_EQ(perColourAndSlice.size(), static_cast<size_t>(colors * 3));
                for (const auto& [key, count] : perColourAndSlice) EXPECT_EQ(count, 1);

                std::set<int> painted;
                for (int c = 0; c < columns; ++c) {
                    // -1 marks a tower without a colour, which must still show the colour of the
                    // shared tower material.
                    const int colour = board.towerColor[c];
                    const Engine::Color shown =
                        board.towers[c]->GetComponent<Engine::Renderer>()->GetMaterial().color;
                    if (colour == -1) {
                        EXPECT_EQ(
                            shown,
                            game.runner.runtime.assets.Find<Engine::Material>("tower")->color);
                        continue;
                    }
                    // The insert reports false when the colour is already in the set, which means
                    // that two towers were painted alike.
                    EXPECT_TRUE(painted.insert(colour).second)
                        << "colour " << colour << " painted twice";
                    EXPECT_EQ(shown, board.color[colour]);
                }
                EXPECT_EQ(painted.size(), static_cast<size_t>(colors));
            }
        }
    }
    // Without turning there is no neighbour rule and nothing to redraw. In the other modes at
    // least one redraw must have happened, or the rule above would have held by luck alone.
    if (param.mechanics == 2) {
        EXPECT_EQ(regenerations, 0);
    } else {
        EXPECT_GT(regenerations, 0) << "the neighbour rule never redrew";
    }
}

// The angle is part of the name because spin appears twice, as Spin90 and Spin180, and test names
// must be unique within a suite.
INSTANTIATE_TEST_SUITE_P(Mechanics, DealInvariants,
                         testing::Values(DealCase{0, 180}, DealCase{1, 90}, DealCase{1, 180},
                                         DealCase{2, 90}),
                         [](const testing::TestParamInfo<DealCase>& each) {
                             return MechanicsName(each.param.mechanics) +
                                    std::to_string(each.param.angle);
                         });

// Spin angle 90 deals all four turns with their counters.
TEST(Deal, SpinNinetyUsesEveryTurn) {
    // Keeps the last counter seen for each angle. Five boards of 12 rings give 60 draws, enough
    // for the four turns to turn up with these fixed seeds; that each single ring agrees is
    // checked in DealInvariants.
    std::map<int, int> counterOfAngle;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        PuzzleBoard game(Level(5, 4, 1, 90), seed);
        for (SelectablePuzzle* ring : game.Rings()) {
            counterOfAngle[Engine::RoundAngle(ring->GetTransform().EulerAngles().y)] =
                ring->counter;
        }
    }
    EXPECT_EQ(counterOfAngle, (std::map<int, int>{{0, 1}, {90, 2}, {180, 3}, {270, 0}}));
}

TEST(Deal, DefaultRecordLeavesAnEmptyUnpaintedBoard) {
    PuzzleBoard game(LevelData{});
    EXPECT_TRUE(game.Rings().empty());
    // The text has to match the whole log line and appear once, so the board must not repeat the
    // refusal.
    EXPECT_EQ(game.LinesSaying("Level rejected: \"numberOfColumns\" must be from 3 to 5, not 0. "
                               "The board stays empty."),
              1);
    // Lets the board run on for a while: having no rings must not be taken for finished rows.
    game.runner.Seconds(1);
    EXPECT_FALSE(game.board->isRowOk);
}

TEST(Deal, SetsModeWallAndTemplateMaterials) {
    LevelData level = Level(3, 2, 0, 180);
    // Fresh objects made for this test, so comparing pointers is enough to show that the level's
    // own materials and picture arrived.
    level.wallPicture = std::make_shared<Engine::Texture>();
    level.ringMaterial = std::make_shared<Engine::Material>();
    level.ringPicture = std::make_shared<Engine::Material>();
    PuzzleBoard game(level);
    EXPECT_TRUE(game.board->zRotation);
    EXPECT_FALSE(game.board->yRotation);
    EXPECT_EQ(
        game.board->wall->GetComponent<Engine::Renderer>()->GetMaterial().GetTexture("_BaseMap"),
        level.wallPicture);
    // Checks the template rings, which carry the picture on their first child. The loop after this
    // one checks the dealt rings, which have to bring the same picture material along.
    for (auto& ring : game.board->rings) {
        EXPECT_EQ(ring->GetComponent<Engine::Renderer>()->SharedMaterial(), level.ringMaterial);
        EXPECT_EQ(ring->Child(0)->GetComponent<Engine::Renderer>()->SharedMaterial(),
                  level.ringPicture);
        EXPECT_EQ(ring->GetComponent<SelectablePuzzle>()->podnatie, game.board->podnatie);
    }
    for (SelectablePuzzle* ring : game.Rings()) {
        // A ring remembers its colour in objectColor, so the board's colour must be on it before
        // that value is taken; otherwise it would hold the template's.
        EXPECT_EQ(ring->objectColor, game.board->color[ring->color]) << "captured the dealt colour";
        EXPECT_EQ(
            ring->GetGameObject().Child(0)->GetComponent<Engine::Renderer>()->SharedMaterial(),
            level.ringPicture);
    }
    // State at the start of play: no stars, the spray objects in view and the win screen closed.
    for (auto& star : game.board->stars) EXPECT_FALSE(star->ActiveSelf());
    for (auto& spray : game.board->sprays) EXPECT_TRUE(spray->ActiveSelf());
    EXPECT_FALSE(game.board->winScreen->ActiveSelf());
}

// A level that must be refused. Spin is the default mode, so the cases that name no mechanics
// differ in sizes and angle alone.
struct RejectCase {
    const char* name;
    int columns, colors, angle, rows;
    int mechanics = 1;
    const char* why = "";  // part of the error line
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class DealRejects : public testing::TestWithParam<RejectCase> {};

// A level the deal could never finish is refused with an error, and the
// scene runs on with an empty board instead of hanging.
TEST_P(DealRejects, WithAnErrorAndAnEmptyBoard) {
    const RejectCase& param = GetParam();
    // The row count belongs to the board and not to the level record, so it is changed through the
    // hook that runs before the start frame deals.
    PuzzleBoard game(Level(param.columns, param.colors, param.mechanics, param.angle), 7,
                     [&](GameManagerPuzzle& board) { board.numberOfRows = param.rows; });
    EXPECT_TRUE(game.Rings().empty());
    // Stops the test here unless exactly one error was logged, since the checks below read the
    // last log line and expect it to be that error.
    ASSERT_EQ(game.ErrorLines(), 1);
    // Searching backwards from position 0 can match only at the very start, so this asks for the
    // prefix and not just for the words somewhere in the line.
    EXPECT_EQ(game.runner.runtime.log.Lines().back().text.rfind("Level rejected: ", 0), 0u)
        << game.runner.runtime.log.Lines().back().text;
    EXPECT_NE(game.runner.runtime.log.Lines().back().text.find(param.why), std::string::npos)
        << game.runner.runtime.log.Lines().back().text;
    // A refused level must leave the towers unpainted too, not just empty.
    for (int colour : game.board->towerColor) EXPECT_EQ(colour, -1);
    game.runner.Seconds(0.5);
    EXPECT_FALSE(game.board->isRowOk);
}

// MoreRingsThanSlots has 4 columns of 2 rows, which is 8 slots, while 3 colours of 3 slices need
// 9. Its sizes are fine otherwise, so the message must be about the rings. The last case shows
// that the angle is checked even in the mode that does not turn.
INSTANTIATE_TEST_SUITE_P(
    Levels, DealRejects,
    testing::Values(RejectCase{"MoreColoursThanTowers", 3, 4, 90, 3},
                    RejectCase{"MoreRingsThanSlots", 4, 3, 90, 2, 1, "rings do not fit"},
                    RejectCase{"MoreTowersThanTheScene", 7, 2, 90, 3},
                    RejectCase{"MoreColoursThanAuthored", 6, 6, 90, 3},
                    RejectCase{"NoTurningStep", 3, 2, 0, 3},
                    // The content check's rules, which the board once let through.
                    RejectCase{"FlipByAQuarterTurn", 3, 2, 90, 3, 0, "must be 180"},
                    RejectCase{"StepNotDividingATurn", 3, 2, 100, 3, 1,
                               "must divide a full turn (360), not 100"},
                    RejectCase{"NegativeStep", 3, 2, -90, 3, 1, "not -90"},
                    RejectCase{"StepOfTwoTurns", 3, 2, 720, 3, 1, "not 720"},
                    RejectCase{"AsManyColoursAsTowers", 3, 3, 90, 3, 1,
                               "\"numberOfColors\" must be from 1 to 2, not 3"},
                    RejectCase{"TwoColumns", 2, 1, 90, 3, 1, "not 2"},
                    RejectCase{"SixColumns", 6, 2, 90, 3, 1, "not 6"},
                    RejectCase{"NoTurningModeStillNeedsAStep", 3, 2, 0, 3, 2,
                               "\"rotationAngle\" must be from 1 to 360, not 0"}),
    [](const testing::TestParamInfo<RejectCase>& each) { return each.param.name; });

}  // namespace
}  // namespace BoardTest
