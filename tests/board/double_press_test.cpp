// Two rings pressed close together: only the first is lifted, the second
// only flashes, whatever the gap and wherever the presses fall between
// fixed steps (a 60 Hz frame and a 50 Hz step line up every six frames).
#include <tuple>

#include "board_fixture.h"

namespace BoardTest {
namespace {

class DoublePress : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DoublePress, LiftsOnlyTheFirstRing) {
    const auto [phase, gap] = GetParam();
    PuzzleBoard game(Level(4, 2, 1, 90), 7);
    GameManagerPuzzle& board = *game.board;
    game.runner.Frames(1 + phase);  // the first frame runs no board step
    SelectablePuzzle* first = game.Top(0);
    SelectablePuzzle* second = game.Top(1);
    ASSERT_TRUE(first && second && first->canSelected && second->canSelected);
    const Engine::Vec3 secondAt = second->GetTransform().Position();
    const int rings = static_cast<int>(game.Rings().size());

    // A press and its release within one frame.
    auto press = [&](SelectablePuzzle& ring) {
        const Engine::Vec2 point = *game.runner.ScreenPointOf(ring.GetGameObject());
        game.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerDown, point});
        game.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerUp, point});
    };
    press(*first);
    if (gap > 0) game.runner.Frames(gap);
    press(*second);
    game.runner.Frames(1);
    EXPECT_EQ(second->GetGameObject().GetComponent<Engine::Renderer>()->GetMaterial().color,
              SelectablePuzzle::kRefusedFlash)
        << "the second press flashes its ring: no";
    EXPECT_FALSE(second->isUp);

    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    game.runner.Frames(10);
    EXPECT_EQ(board.currentSelected.Get(), first);
    EXPECT_EQ(board.podnatie->PlayCount(), 1) << "one lift sound";
    int markers = 0;
    for (SelectablePuzzle* piece : game.Scene().FindAll<SelectablePuzzle>(true))
        markers += piece->isT;
    EXPECT_EQ(markers, 4) << "one marker per tower";
    EXPECT_TRUE(Engine::PositionsEqual(second->GetTransform().Position(), secondAt));

    // Land it on the first other tower with room, then check the board.
    int target = -1;
    for (int k = 1; k < 4 && target < 0; ++k) {
        if (board.selectableT[k]->GetGameObject().ActiveSelf()) target = k;
    }
    ASSERT_GE(target, 0);
    ASSERT_TRUE(game.runner.Tap(board.selectableT[target]->GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return !board.isSthUp; }));
    game.runner.Frames(2);
    EXPECT_EQ(static_cast<int>(game.Rings().size()), rings);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < game.Height(c); ++r) {
            SelectablePuzzle& ring = *game.Cell(c, r);
            EXPECT_EQ(ring.column, c);
            EXPECT_EQ(ring.row, r);
            EXPECT_TRUE(
                Engine::PositionsEqual(ring.GetTransform().Position(), game.SlotPosition(c, r + 1)))
                << "ring at " << c << "," << r << " rests on its slot";
        }
    }
    markers = 0;
    for (SelectablePuzzle* piece : game.Scene().FindAll<SelectablePuzzle>(true))
        markers += piece->isT;
    EXPECT_EQ(markers, 0);
    EXPECT_EQ(board.column, std::vector<int>(4, 0));
    EXPECT_TRUE(game.Move(1, 0) || game.Move(1, 3)) << "the second ring can move next";
}

INSTANTIATE_TEST_SUITE_P(PhasesAndGaps, DoublePress,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 4)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& each) {
                             return "Phase" + std::to_string(std::get<0>(each.param)) + "Gap" +
                                    std::to_string(std::get<1>(each.param));
                         });

}  // namespace
}  // namespace BoardTest
