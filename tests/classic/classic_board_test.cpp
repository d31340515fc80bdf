// The classic tower board: the deal, lifts, markers, drops, the win, and the
// guards around probes, touch presses and moves under way.
#include <gtest/gtest.h>

#include <utility>

#include "classic_fixture.h"

namespace ClassicTest {
namespace {

// The shortest solution for three rings from tower 0 to tower `to`.
std::vector<std::pair<int, int>> ThreeRingSolution(int to) {
    // Towers 0, 1 and 2 add up to 3 and the rings start on 0, so the third tower is 3 - to: 1 when
    // `to` is 2. `to` must be 1 or 2, since 0 would name a tower 3.
    const int spare = 3 - to;
    // For `to` = 2 the smallest ring makes moves one, three, five and seven, ring 2 goes 0 to 1
    // and later 1 to 2, and ring 3 moves once, in the middle.
    return {{0, to}, {0, spare}, {to, spare}, {0, to}, {spare, 0}, {spare, to}, {0, to}};
}

TEST(ClassicDeal, ThreeRingsStandOnTowerZeroAtTheirSlotsFirstTemplateOnTop) {
    ClassicBoard game(3);
    ASSERT_EQ(game.Sizes(0), (std::vector<int>{3, 2, 1}));
    // Slot s stands 0.5 + 0.25 * s above the tower's origin.
    const float heights[] = {0.5f, 0.75f, 1.0f};
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(Engine::PositionsEqual(game.Cell(0, s)->GetTransform().Position(),
                                           game.Origin(0) + Engine::Vec3(0, heights[s], 0)))
            << "slot " << s;
    }
    // A dealt ring carries its template's name, which is how slot 2 is matched to rings[0].
    // Templates therefore run from small to large while slots run from large to small.
    EXPECT_EQ(game.Cell(0, 2)->GetGameObject().Name(), game.board->rings[0]->Name());
    EXPECT_EQ(game.Height(1) + game.Height(2), 0);
    EXPECT_EQ(game.board->column, (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(game.Won());
}

// Sizes stops at the first empty slot, so a full list also proves there is no gap: four rings must
// read {4, 3, 2, 1}.
TEST(ClassicDeal, EveryBoardOfTheMenuDealsItsWholeStack) {
    for (int rings = 3; rings <= 6; ++rings) {
        ClassicBoard game(rings);
        std::vector<int> expected;
        for (int size = rings; size >= 1; --size) expected.push_back(size);
        EXPECT_EQ(game.Sizes(0), expected) << rings << " rings";
    }
}

TEST(ClassicProbes, ProbesStartOutsideTheirRingSoOnlyTheTopRingIsFree) {
    ClassicBoard game(3);
    Selectable& bottom = *game.Cell(0, 0);
    // The engine reports a collider holding a ray's start at distance 0 ...
    const Engine::Vec3 inside = bottom.GetTransform().Position();
    // The ray starts at the bottom ring's own position and points straight up, so a hit on that
    // same ring at distance 0 shows the start lies within its collider.
    const auto hit = game.runner.runtime.Raycast({inside, {0, 1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->GetGameObject(), &bottom.GetGameObject());
    EXPECT_EQ(hit->distance, 0);
    // ... so the probes start outside their ring: the up probe sees the ring
    // resting on it, or nothing.
    for (int s = 0; s < 3; ++s) {
        Selectable& ring = *game.Cell(0, s);
        // obj is the ring one slot up and obj1 the ring one slot down. In the middle slot both are
        // set; the top ring has no obj, and that goes with canSelected being true.
        EXPECT_EQ(ring.obj.Get(), s < 2 ? &game.Cell(0, s + 1)->GetGameObject() : nullptr);
        EXPECT_EQ(ring.canSelected, s == 2);
        EXPECT_EQ(ring.obj1.Get(), s > 0 ? &game.Cell(0, s - 1)->GetGameObject() : nullptr);
    }
}

TEST(ClassicLift, OnlyTheTopRingOfATowerRises) {
    ClassicBoard game(3);
    for (int s : {0, 1}) {
        Selectable& covered = *game.Cell(0, s);
        const Engine::Vec3 before = covered.GetTransform().Position();
        game.Tap(covered);
        // A lift takes several frames, so the checks wait 30 of them; straight after the tap a
        // ring wrongly set to rise might not have moved yet.
        game.runner.Frames(30);
        EXPECT_FALSE(game.board->currentSelected) << "slot " << s;
        EXPECT_TRUE(Engine::PositionsEqual(covered.GetTransform().Position(), before));
        EXPECT_FALSE(game.MarkersShown());
    }
    EXPECT_TRUE(game.LiftTop(0));
    EXPECT_EQ(game.board->currentSelected.Get()->ringSize, 1);
}

TEST(ClassicLift, ASingleTapOnAFreshSpotLiftsTheRingThere) {
    // On a touch screen nothing hovers before the press.
    ClassicBoard game(3);
    // Parks the pointer near a screen corner, away from the rings. The assertion below confirms
    // nothing is hovered, so the tap has to find the ring and press it in one go.
    game.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerMove, {5, 5}});
    game.runner.Frames(3);
    ASSERT_FALSE(game.ray->currentSelectable);
    Selectable& top = *game.Top(0);
    game.Tap(top);
    EXPECT_EQ(game.board->currentSelected.Get(), &top);
}

TEST(ClassicMarkers, OneMarkerPerTowerAtTheLowestFreeSlotAndAtTheRingsOwnSlot) {
    ClassicBoard game(3);
    ASSERT_TRUE(game.LiftTop(0));
    // column holds the landing slot plus one, and 0 means none. Tower 0 keeps two rings after the
    // lift, so its free slot 2 gives 3; the empty towers give 1 for slot 0.
    EXPECT_EQ(game.board->column, (std::vector<int>{3, 1, 1}));
    const float heights[] = {1.0f, 0.5f, 0.5f};
    for (int t = 0; t < 3; ++t) {
        Selectable* marker = game.Marker(t);
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->isT);
        EXPECT_EQ(marker->row, t);
        EXPECT_TRUE(game.Shown(*marker)) << t;
        EXPECT_TRUE(Engine::PositionsEqual(marker->GetTransform().Position(),
                                           game.Origin(t) + Engine::Vec3(0, heights[t], 0)));
    }
    // The ring has left the grid while it waits.
    EXPECT_EQ(game.Height(0), 2);
}

TEST(ClassicMarkers, AMarkerOverASmallerRingStaysHiddenAndCannotBeChosen) {
    ClassicBoard game(3);
    game.MoveRing(0, 2);           // ring 1 onto tower 2
    ASSERT_TRUE(game.LiftTop(0));  // ring 2
    // Ring 3 alone on tower 0 leaves slot 1 free, hence 2. Tower 2 gets 2 as well: the landing
    // slot is worked out even where ring 2 may not go, and the marker's visibility carries the
    // refusal.
    EXPECT_EQ(game.board->column, (std::vector<int>{2, 1, 2}));
    // The hidden marker still exists in selectableT. It is pressed through the runner below
    // because the fixture's own Tap also expects the ray to pick the piece, which must not happen
    // here.
    Selectable& hidden = *game.Marker(2);
    EXPECT_FALSE(hidden.isVisible);
    EXPECT_FALSE(hidden.IsEnabled());
    EXPECT_FALSE(game.Shown(hidden));
    EXPECT_TRUE(game.Shown(*game.Marker(1)));
    // A press where it stands picks nothing: the ring keeps waiting.
    ASSERT_TRUE(game.runner.Tap(hidden.GetGameObject()));
    game.runner.Frames(30);
    EXPECT_FALSE(hidden.isReady);
    EXPECT_FALSE(game.board->currentSelectedT);
    EXPECT_EQ(game.Sizes(2), (std::vector<int>{1}));
    EXPECT_TRUE(game.MarkersShown());
}

TEST(ClassicMarkers, OnePressChoosesOnlyTheMarkerUnderIt) {
    ClassicBoard game(3);
    // The pointer follows the ring up, so the ring is highlighted when its
    // markers are copied from it.
    Selectable& ring = *game.Top(0);
    game.Tap(ring);
    // positions[0] is the point above tower 0 where the ring stops and waits.
    const Engine::Vec3 lift = game.board->positions[0]->GetTransform().Position();
    const Engine::Vec3 screen = game.runner.runtime.MainCamera()->WorldToScreenPoint(
        lift, game.runner.runtime.ScreenSize());
    // Only a move is queued, with no press, so the ring rises into a resting pointer. LiftTop
    // would not do here, as it leaves the pointer where the ring was tapped.
    game.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerMove, {screen.x, screen.y}});
    for (int i = 0; i < 120 && !game.MarkersShown(); ++i) game.runner.Frames(1);
    ASSERT_TRUE(ring.isSelected);
    game.runner.Frames(2);
    game.Tap(*game.Marker(2));
    // This has to run before Settle: once the ring has landed the marker references are empty, and
    // Marker(t) would return null.
    for (int t : {0, 1}) EXPECT_FALSE(game.Marker(t)->isReady) << t;
    game.Settle();
    EXPECT_EQ(game.Sizes(2), (std::vector<int>{1}));
}

TEST(ClassicDrop, ChoosingTheOwnTowerPutsTheRingBackInItsSlot) {
    ClassicBoard game(3);
    Selectable& top = *game.Top(0);
    const Engine::Vec3 before = top.GetTransform().Position();
    ASSERT_TRUE(game.LiftTop(0));
    game.Tap(*game.Marker(0));
    game.Settle();
    // Compares addresses, so the very same ring object must be back in the grid, not another of
    // equal size.
    EXPECT_EQ(game.Cell(0, 2), &top);
    EXPECT_TRUE(Engine::PositionsEqual(top.GetTransform().Position(), before));
    EXPECT_EQ(top.row, 0);
}

TEST(ClassicDrop, EveryDropClearsTheMarkersAndTheLandingSlots) {
    for (int to : {1, 2}) {
        // Each target needs a new board, because the solution starts from a full tower 0.
        ClassicBoard game(3);
        for (auto [from, onto] : ThreeRingSolution(to)) {
            game.MoveRing(from, onto);
            EXPECT_EQ(game.ObjectsNamed("Marker"), 0) << from << " -> " << onto;
            for (const auto& marker : game.board->selectableT) EXPECT_FALSE(marker);
            EXPECT_EQ(game.board->column, (std::vector<int>{0, 0, 0}));
            EXPECT_FALSE(game.board->currentSelected);
            // Height counts up to the first empty cell, so a ring lost, or left floating above a
            // gap, would bring the sum below 3.
            EXPECT_EQ(game.Height(0) + game.Height(1) + game.Height(2), 3);
        }
        EXPECT_EQ(game.Sizes(to), (std::vector<int>{3, 2, 1}));
        // Each ring rests at its slot, on its tower.
        for (int s = 0; s < 3; ++s) {
            EXPECT_TRUE(Engine::PositionsEqual(
                game.Cell(to, s)->GetTransform().Position(),
                game.Origin(to) + Engine::Vec3(0, 0.25f * static_cast<float>(s + 2), 0)));
            // Despite its name, row holds the index of the tower the ring stands on.
            EXPECT_EQ(game.Cell(to, s)->row, to);
        }
        EXPECT_TRUE(game.Won()) << "tower " << to;
    }
}

TEST(ClassicWin, AFullTowerWinsAnywhereButOnTowerZero) {
    for (int tower : {0, 1, 2}) {
        ClassicBoard game(3);
        game.board->SetEnabled(false);
        // The stack is copied before its cells are cleared, so the tower 0 case can write it back
        // to the same place. Only the grid is edited; the rings keep their positions, so the win
        // is judged from the grid.
        std::vector<Engine::Ref<Selectable>> stack = game.board->selectable[0];
        for (auto& cell : game.board->selectable[0]) cell = nullptr;
        game.board->selectable[static_cast<size_t>(tower)] = stack;
        game.board->SetEnabled(true);
        game.runner.Frames(1);
        EXPECT_EQ(game.Won(), tower != 0) << "tower " << tower;
    }
}

TEST(ClassicWin, RingsBroughtBackToTowerZeroDoNotWin) {
    ClassicBoard game(3);
    // Tower 0 is full from the deal on, so this checks that completing it again by real moves is
    // still no win.
    game.MoveRing(0, 1);
    game.MoveRing(1, 0);
    EXPECT_EQ(game.Sizes(0), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(game.Won());
}

TEST(ClassicArrival, ARingHasArrivedWithinAHundredThousandthOfItsTarget) {
    // The offsets lie on either side of 0.00001: half of it counts as arrived, twice it does not.
    const std::pair<float, bool> cases[] = {{0.000005f, true}, {0.00002f, false}};
    for (auto [offset, arrives] : cases) {
        ClassicBoard game(3);
        game.board->speedUp = 0;  // the ring stays where it is put
        Selectable& top = *game.Top(0);
        game.Tap(top);
        const Engine::Vec3 lift = game.board->positions[0]->GetTransform().Position();
        top.GetTransform().SetPosition(lift + Engine::Vec3(0, offset, 0));
        game.runner.Frames(2);
        // Markers appear once the ring has arrived, so a non-null marker on tower 0 stands for
        // arrival.
        EXPECT_EQ(static_cast<bool>(game.Marker(0)), arrives) << offset;
    }
}

TEST(ClassicOneMove, AnotherRingPressedDuringAMoveIsIgnored) {
    ClassicBoard game(3);
    game.MoveRing(0, 2);  // ring 1 alone on tower 2, free to lift
    Selectable& free = *game.Top(2);
    // Without this the test would prove nothing, since a ring that cannot be lifted ignores
    // presses anyway.
    ASSERT_TRUE(free.canSelected);
    game.Tap(*game.Top(0));  // ring 2 starts rising
    game.Tap(free);          // pressed while ring 2 rises
    game.runner.Frames(60);
    EXPECT_FALSE(free.isUp);
    EXPECT_EQ(game.board->currentSelected->ringSize, 2);
    EXPECT_EQ(game.Sizes(2), (std::vector<int>{1}));
    game.Tap(free);  // and again while ring 2 waits over its markers
    game.runner.Frames(10);
    EXPECT_EQ(game.board->currentSelected->ringSize, 2);
    // Finishing the move shows that neither ignored press was kept for later: ring 2 lands on
    // tower 1, and ring 1 has not left tower 2.
    game.Tap(*game.Marker(1));
    game.Settle();
    EXPECT_EQ(game.Sizes(0), (std::vector<int>{3}));
    EXPECT_EQ(game.Sizes(1), (std::vector<int>{2}));
    EXPECT_EQ(game.Sizes(2), (std::vector<int>{1}));
    EXPECT_EQ(game.ObjectsNamed("Marker"), 0);
}

TEST(ClassicOneMove, PressingTheWaitingRingDoesNotLiftItAgainAfterItLands) {
    ClassicBoard game(3);
    ASSERT_TRUE(game.LiftTop(0));
    Selectable& ring = *game.board->currentSelected;
    game.Tap(ring);
    game.Tap(*game.Marker(1));
    game.Settle();
    // These frames give a press remembered from the waiting time the chance to lift the ring
    // again.
    game.runner.Frames(30);
    EXPECT_FALSE(game.board->currentSelected);
    EXPECT_EQ(game.Sizes(1), (std::vector<int>{1}));
    EXPECT_FALSE(ring.isUp);
}

TEST(ClassicBoardSetup, ShortAuthoredArraysLeaveAnEmptyBoardAndSaySo) {
    Engine::HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    runner.runtime.RegisterScene(0, [](Engine::Scene& scene) {
        auto& board = scene.CreateObject("Board").AddComponent<GameManager>();
        board.numberOfRings = 3;  // but no towers, lift points or templates
    });
    runner.runtime.LoadSceneNow(0);
    runner.Frames(2);
    auto* board = runner.runtime.CurrentScene().FindAll<GameManager>().at(0);
    // The grid is still sized although no tower was authored, so code that indexes its outer level
    // finds entries there.
    EXPECT_EQ(board->selectable.size(), 3u);
    int errors = 0;
    for (const auto& line : runner.runtime.log.Lines())
        errors += line.level == Engine::Log::Level::Error;
    // Two frames have run, so exactly one error also means that it is not logged again on each
    // frame.
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace ClassicTest

namespace {

// The path must lead to an object with a Text, as neither pointer is checked before use.
std::string TextAt(ClassicTest::ClassicBoard& game, const std::string& path) {
    return game.Scene().Find(path)->GetComponent<Engine::Text>()->text;
}

}  // namespace

// The board counts its moves against the fewest possible (2^n - 1), and the
// win screen says how it went, with its own Menu the only one left.
TEST(ClassicMoves, CountedAgainstTheFewestAndShownOnTheWin) {
    ClassicTest::ClassicBoard game(3);
    EXPECT_EQ(TextAt(game, "Hud/MoveCounter"), "Moves 0 \u00B7 best 7");
    game.MoveRing(0, 2);
    game.MoveRing(2, 2);  // set back down where it was: still a move
    EXPECT_EQ(TextAt(game, "Hud/MoveCounter"), "Moves 2 \u00B7 best 7");
    game.MoveRing(2, 1);
    game.MoveRing(1, 2);
    // Ring 1 is on tower 2 again after four moves, where the shortest solution has it after one.
    // These are that solution's other six moves, so the win comes at 4 + 6 = 10, three over the
    // best.
    for (const auto& [from, to] : {std::pair{0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}})
        game.MoveRing(from, to);
    ASSERT_TRUE(game.Won());
    EXPECT_EQ(TextAt(game, "WinCanvas/WinScreen/Moves"), "10 moves \u00B7 best 7");
    EXPECT_FALSE(game.Scene().Find("Hud/MenuButton")->ActiveInHierarchy());
    EXPECT_TRUE(game.Scene().Find("WinCanvas/WinScreen/MenuButton")->ActiveInHierarchy());
}
