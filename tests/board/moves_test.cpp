// Selection and moves, played through pointer presses on rings and markers.
#include "board/player_ray_puzzle.h"
#include "board_fixture.h"

namespace BoardTest {
namespace {

// Fixture with a fixed layout instead of a random deal, so that towers, rows and slots can be
// written as plain numbers in the tests.
class Moves : public testing::Test {
protected:
    // Four towers: two rings, a full tower, an empty one, one ring.
    Moves() : game(Level(4, 2, 1, 90)) {
        // Each ring is given as its colour and its image part, from the bottom of the tower
        // upwards. Three rings fill a tower.
        game.Arrange({{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 2}}, {}, {{0, 2}}});
    }
    // Counts landings by their sound, which also plays when a ring goes back to its own tower.
    int DropCount() const { return game.board->kladenie->PlayCount(); }
    Engine::Color Shown(SelectablePuzzle& ring) const {
        return ring.GetGameObject().GetComponent<Engine::Renderer>()->GetMaterial().color;
    }
    PuzzleBoard game;
};

TEST_F(Moves, OnlyUncoveredRingsMayBeLiftedAndNoneDuringAMove) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < game.Height(c); ++r) {
            // Rows count from 0, so in the full tower of height 3 only row 2 may be lifted.
            EXPECT_EQ(game.Cell(c, r)->canSelected, r == game.Height(c) - 1) << c << "," << r;
        }
    }
    ASSERT_TRUE(game.runner.Tap(game.Top(0)->GetGameObject()));
    game.runner.Frames(3);
    // The lifted ring is included: it cannot be selected a second time either.
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_FALSE(ring->canSelected);
}

TEST_F(Moves, LiftShowsAMarkerWhereverTheRingCanLand) {
    GameManagerPuzzle& board = *game.board;
    SelectablePuzzle& ring = *game.Top(0);
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    EXPECT_TRUE(ring.isUp);
    EXPECT_EQ(board.podnatie->PlayCount(), 1);

    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(),
                                       board.positions[0]->GetTransform().Position()));
    // The flag covers only the rise. Once the ring hovers at the lift point, the board's own flag
    // and selection are what mark the move as open.
    EXPECT_FALSE(ring.isUp);
    EXPECT_TRUE(board.isSthUp);
    EXPECT_EQ(board.currentSelected.Get(), &ring);
    // Tower and row of the cell the ring was lifted from.
    EXPECT_EQ(board.fi, (std::vector<int>{0, 1}));
    // Slots count from 1 where rows count from 0. Tower 0 offers the slot just left, 1 + 1 = 2;
    // tower 1 is full and stays at 3; the empty tower gives 0 + 1 = 1; tower 3 gives 1 + 1 = 2.
    EXPECT_EQ(board.column, (std::vector<int>{2, 3, 1, 2})) << "own slot, full tower, heights + 1";
    for (int k = 0; k < 4; ++k) {
        SelectablePuzzle& marker = *board.selectableT[k];
        EXPECT_TRUE(marker.isT);
        EXPECT_EQ(marker.column, k);
        EXPECT_TRUE(Engine::PositionsEqual(marker.GetTransform().Position(),
                                           game.SlotPosition(k, board.column[k])));
        EXPECT_EQ(marker.GetGameObject().GetComponent<Engine::Renderer>()->SharedMaterial(),
                  board.material);
        for (const auto& child : marker.GetGameObject().Children())
            EXPECT_FALSE(child->ActiveSelf());
        // The full tower has a marker object too, with a column and a position like the others,
        // but it is inactive.
        EXPECT_EQ(marker.GetGameObject().ActiveSelf(), k != 1) << "only the full tower shows none";
    }
    EXPECT_EQ(game.Cell(0, 1), &ring) << "the ring keeps its cell until it has travelled";

    // A marker that is not shown cannot be chosen.
    game.runner.Tap(board.selectableT[1]->GetGameObject());
    game.runner.Frames(3);
    EXPECT_FALSE(board.selectableT[1]->isReady);
    EXPECT_EQ(board.currentSelected.Get(), &ring);
}

// Tries a press in each stage of one move: on another ring during the rise, on the hovering ring
// itself, and on another ring after a target is chosen. The single lift sound at the end shows
// that none of them started a second lift.
TEST_F(Moves, PressesDuringAMoveOnlyFlash) {
    SelectablePuzzle& ring = *game.Top(0);
    SelectablePuzzle& other = *game.Top(3);
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    game.runner.Frames(2);
    ASSERT_TRUE(game.runner.Tap(other.GetGameObject()));
    EXPECT_EQ(Shown(other), SelectablePuzzle::kRefusedFlash);
    EXPECT_FALSE(other.isUp);
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    EXPECT_FALSE(ring.isUp);
    ASSERT_TRUE(game.runner.Tap(game.board->selectableT[2]->GetGameObject()));
    ASSERT_TRUE(game.runner.Tap(other.GetGameObject()));
    EXPECT_FALSE(other.isUp);
    EXPECT_EQ(game.board->podnatie->PlayCount(), 1);
}

TEST_F(Moves, DropLandsOnTheTowerTurnsAndClearsTheMarkers) {
    GameManagerPuzzle& board = *game.board;
    SelectablePuzzle& ring = *game.Top(0);
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    // A copy of the handles, so the markers can still be looked at after the landing, whatever the
    // board does with its own list.
    std::vector<Engine::Ref<SelectablePuzzle>> markers = board.selectableT;
    ASSERT_TRUE(game.runner.Tap(markers[3]->GetGameObject()));
    game.runner.Frames(2);
    for (auto& marker : markers)
        EXPECT_FALSE(marker->GetGameObject().ActiveSelf()) << "all markers hide";
    // No target is set while the ring is still crossing; the wait below uses the moment it appears
    // as the sign of arrival above the tower.
    EXPECT_FALSE(board.currentSelectedT);

    // Over the lift point: the old cell empties, then the ring turns.
    ASSERT_TRUE(game.RunUntil([&] { return static_cast<bool>(board.currentSelectedT); }));
    EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(),
                                       board.positions[3]->GetTransform().Position()));
    game.runner.Frames(2);
    // The old cell is given up only after the crossing, and the landing sound has not played yet.
    EXPECT_EQ(game.Cell(0, 1), nullptr);
    EXPECT_EQ(DropCount(), 0);

    ASSERT_TRUE(game.RunUntil([&] { return !board.isSthUp; }));
    EXPECT_EQ(DropCount(), 1);
    EXPECT_EQ(game.Cell(3, 1), &ring);
    EXPECT_EQ(ring.column, 3);
    EXPECT_EQ(ring.row, 1);
    // The counter starts at 1, so the first turn goes to 90 x 1 = 90 degrees and the counter then
    // steps to 2.
    EXPECT_EQ(ring.counter, 2);
    EXPECT_EQ(Engine::RoundAngle(ring.GetTransform().EulerAngles().y), 90);
    // Row 1 rests on slot 2, as slots are counted from 1.
    EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(), game.SlotPosition(3, 2)));
    EXPECT_EQ(ring.pos.Get(), &ring.GetTransform());
    EXPECT_FALSE(board.currentSelected);
    EXPECT_EQ(board.column, (std::vector<int>{0, 0, 0, 0}));
    // The markers are gone one frame after the landing, and their handles then test as false.
    game.runner.Frames(1);
    for (auto& marker : markers) EXPECT_FALSE(marker) << "destroyed";

    // The next lift starts from a clean slate.
    ASSERT_TRUE(game.Move(1, 2));
    EXPECT_EQ(board.column, (std::vector<int>{0, 0, 0, 0}));
    // The ring with part 2 was on top of tower 1 and is now the bottom ring of the tower that was
    // empty.
    EXPECT_EQ(game.Cell(2, 0)->imagePart, 2);
    EXPECT_EQ(DropCount(), 2);
}

TEST_F(Moves, OwnTowerMarkerReturnsTheRingUnturned) {
    GameManagerPuzzle& board = *game.board;
    SelectablePuzzle& ring = *game.Top(0);
    const Engine::Vec3 start = ring.GetTransform().Position();
    const float liftHeight = board.positions[0]->GetTransform().Position().y;
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    ASSERT_TRUE(game.runner.Tap(board.selectableT[0]->GetGameObject()));
    float highest = 0;
    // The condition also records the height each time it is asked, so the whole way down is
    // watched and not just its end.
    ASSERT_TRUE(game.RunUntil([&] {
        highest = std::max(highest, ring.GetTransform().Position().y);
        return !board.isSthUp;
    }));
    // Going home must not take the ring above the lift point; the small margin only absorbs float
    // rounding.
    EXPECT_LE(highest, liftHeight + 1e-5f);
    EXPECT_EQ(game.Cell(0, 1), &ring);
    EXPECT_EQ(ring.row, 1);
    // No turn was made, so the counter does not step on, although the landing sound plays as for
    // any drop.
    EXPECT_EQ(ring.counter, 1);
    EXPECT_EQ(Engine::RoundAngle(ring.GetTransform().EulerAngles().y), 0);
    EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(), start));
    EXPECT_EQ(DropCount(), 1);
}

// A full tower's own marker stands where its top ring came from; it shows,
// and choosing it puts the ring back.
TEST_F(Moves, FullTowerShowsItsOwnMarkerAndTakesTheRingBack) {
    GameManagerPuzzle& board = *game.board;
    SelectablePuzzle& ring = *game.Top(1);
    const Engine::Vec3 start = ring.GetTransform().Position();
    ASSERT_TRUE(game.runner.Tap(ring.GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    // The same slot number as for a full tower that hides its marker when another tower's ring is
    // up. The number alone therefore does not decide whether a marker shows; it also matters that
    // the lifted ring came from here.
    EXPECT_EQ(board.column[1], 3);
    SelectablePuzzle& marker = *board.selectableT[1];
    EXPECT_TRUE(marker.GetGameObject().ActiveSelf());
    EXPECT_TRUE(Engine::PositionsEqual(marker.GetTransform().Position(), start));
    ASSERT_TRUE(game.runner.Tap(marker.GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return !board.isSthUp; }));
    EXPECT_EQ(game.Cell(1, 2), &ring);
    EXPECT_EQ(ring.counter, 1);
    EXPECT_TRUE(Engine::PositionsEqual(ring.GetTransform().Position(), start));
    EXPECT_EQ(DropCount(), 1);
}

// One row of the turn table. Both lists need one entry per move, because the loop runs over the
// counters and uses the same index for the readings.
struct CounterCase {
    const char* name;
    int mechanics;
    int angle;
    std::vector<int> readings;  // Euler y after each move
    std::vector<int> counters;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class CounterSequence : public testing::TestWithParam<CounterCase> {};

// One ring moved round three towers: the turn reaches rotationAngle x counter
// and the counter steps on, wrapping to 0 at a full turn.
TEST_P(CounterSequence, FollowsTheMoves) {
    const CounterCase& param = GetParam();
    PuzzleBoard game(Level(3, 1, param.mechanics, param.angle));
    game.Arrange({{{0, 0}}, {}, {}});
    SelectablePuzzle& ring = *game.Top(0);
    // A flipped ring is read by its local angles, a spun one by its world angles.
    const bool flip = game.board->zRotation;
    int from = 0;
    for (size_t move = 0; move < param.counters.size(); ++move) {
        // Goes round 0, 1, 2 and back to 0. With a single ring on the board the next tower is
        // always empty.
        const int to = (from + 1) % 3;
        ASSERT_TRUE(game.Move(from, to)) << "move " << move;
        from = to;
        const float y =
            flip ? ring.GetTransform().LocalEulerAngles().y : ring.GetTransform().EulerAngles().y;
        EXPECT_EQ(Engine::RoundAngle(y), param.readings[move]) << "move " << move;
        EXPECT_EQ(ring.counter, param.counters[move]) << "move " << move;
    }
}

// The counter starts at 1. Spin90 reads 90 x 1 = 90, then 180, then 270; the next would be 360, so
// the counter wraps to 0 and the fourth move reads 0. Spin180 wraps after one move, since 180 x 2
// is already a full turn. In NeitherTurns the counter steps on in the same way while the ring
// stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Mechanics, CounterSequence,
    testing::Values(CounterCase{"Spin90", 1, 90, {90, 180, 270, 0, 90}, {2, 3, 0, 1, 2}},
                    CounterCase{"Spin180", 1, 180, {180, 0, 180}, {0, 1, 0}},
                    CounterCase{"Flip180", 0, 180, {180, 0, 180, 0}, {0, 1, 0, 1}},
                    CounterCase{"NeitherTurns", 2, 90, {0, 0, 0, 0, 0}, {2, 3, 0, 1, 2}}),
    [](const testing::TestParamInfo<CounterCase>& each) { return each.param.name; });

}  // namespace
}  // namespace BoardTest

namespace BoardTest {
namespace {

// Only pointer moves are queued, with no press, so what is tested is the hover target and not a
// selection.
TEST(PlayerRay, FollowsTheRingUnderThePointer) {
    PuzzleBoard game(Level(3, 1, 1, 90));
    game.Arrange({{{0, 0}}, {}, {}});
    auto* ray = game.Scene().FindAll<Kelvaro::PlayerRayPuzzle>().at(0);
    SelectablePuzzle& ring = *game.Top(0);
    game.runner.runtime.QueueInput(
        {Engine::InputEvent::Type::PointerMove, *game.runner.ScreenPointOf(ring.GetGameObject())});
    game.runner.Frames(1);
    EXPECT_EQ(ray->currentSelectable.Get(), &ring);
    // A point near the corner of the screen, away from the ring: the target must be cleared, not
    // kept from the frame before.
    game.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerMove, {5, 5}});
    game.runner.Frames(1);
    EXPECT_FALSE(ray->currentSelectable);
}

}  // namespace
}  // namespace BoardTest
