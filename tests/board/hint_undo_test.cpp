// Hint, undo and the move count, played through presses on the board's
// buttons, rings and markers.
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

#include "board/board_snapshot.h"
#include "board/puzzle_hint.h"
#include "board_fixture.h"
#include "engine/automation/automation_fields.h"

namespace BoardTest {
namespace {

using Kelvaro::PuzzleHint;
namespace Solver = Kelvaro::Solver;

// Fixture for tests that share one deal: seed 1 unless a subclass passes another, on three towers
// with two colours and a turn of 90 degrees.
class HintAndUndo : public testing::Test {
protected:
    // The board has to be built before the scene can be searched for its helper. at(0) throws when
    // the scene holds none, so a test never starts with a null helper.
    explicit HintAndUndo(std::uint64_t seed = 1) : game(Level(3, 2, 1, 90), seed) {
        help = game.Scene().FindAll<PuzzleHint>().at(0);
    }
    // A missing button gives false just as a failed tap does, so the ASSERT_TRUE around each call
    // stops the test instead of following a null pointer.
    bool Press(Engine::Button* button) {
        return button != nullptr && game.runner.Tap(button->GetGameObject());
    }
    // The hash the driver reports, with the pointer resting on the move
    // counter: what lies under the pointer is part of the state.
    // The saved level is left out (the store cannot drop the word of the
    // move taken back, nor a record that did not exist before the first
    // move); whenever one is stored it must be the board's position.
    std::string Hash() {
        game.runner.Tap(help->moveCounter->GetGameObject());
        game.runner.Frames(2);
        // Before the first move there may be no stored record, and then there is nothing to
        // compare. The check is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        if (const auto saved = Kelvaro::LoadStoredPosition(game.runner.runtime.Prefs()).position) {
            EXPECT_EQ(Kelvaro::PositionHash(*saved),
                      Kelvaro::PositionHash(game.board->CurrentPosition()));
        }
        // The filter picks out the stored keys that begin with "resume". That is the saved level,
        // which was compared with the board just above instead.
        return Engine::Automation::StateHash(game.runner.runtime, {}, [](std::string_view key) {
            return key.starts_with("resume");
        });
    }
    // Sounds and the press flash over, so nothing changes but by a move.
    void Settle() { game.runner.Frames(150); }

    // Owns the scene in which the helper lives, so the raw pointer below is good only as long as
    // this member.
    PuzzleBoard game;
    PuzzleHint* help = nullptr;
};

TEST_F(HintAndUndo, HintsFollowedMoveByMoveSolveToThreeStarsInTheOptimalCount) {
    // Taken before any move, because the win card compares the player's count with the best from
    // the deal, not from a later position.
    const Solver::Board deal = Kelvaro::SnapshotOf(*game.board);
    const auto optimal = Solver::Solve(deal, 3);
    ASSERT_TRUE(optimal.found);
    // Headless, nothing is searched unasked; a hint from the deal measures the best.
    game.runner.Frames(5);
    // -1 stands for not measured yet.
    EXPECT_EQ(help->bestMoves, -1);
    ASSERT_TRUE(Press(help->hintButton.Get()));
    EXPECT_GE(help->hintFrom, 0) << "the hint shows in the step of the press";
    EXPECT_EQ(help->bestMoves, static_cast<int>(optimal.moves.size()));

    // One move of the player's own first, off any plan, then only hints.
    int from = 0;
    while (game.Height(from) == 0) ++from;
    // The next tower round, wrapping from the last to the first: 0 to 1, 1 to 2, 2 to 0.
    const int to = (from + 1) % 3;
    ASSERT_TRUE(game.Move(from, to));
    // Solved again from where the player's own move left the board, since that move may have
    // brought the goal nearer or pushed it away. The final count is checked against this second
    // answer.
    const auto rest = Solver::Solve(Kelvaro::SnapshotOf(*game.board), 3);
    ASSERT_TRUE(rest.found);

    // The cap of 100 moves ends the loop if the hints go round in circles. The check for a
    // finished board after the loop then fails, rather than the test hanging.
    while (!game.board->isRowOk && game.board->moveCount < 100) {
        ASSERT_TRUE(Press(help->hintButton.Get()));
        // A hint is ready once its source tower is 0 or more, since -1 means none. If the wait
        // runs out, the helper's own message is printed to tell why.
        ASSERT_TRUE(game.RunUntil([&] { return help->hintFrom >= 0; }, 4000))
            << help->message->text;
        EXPECT_TRUE(help->ringGlow->ActiveSelf());
        EXPECT_TRUE(help->targetGlow->ActiveSelf());
        ASSERT_TRUE(game.Move(help->hintFrom, help->hintTo));
        EXPECT_FALSE(help->ringGlow->ActiveSelf()) << "a move puts the hint out";
        game.runner.Frames(2);
    }
    ASSERT_TRUE(game.RunUntil([&] { return game.board->isRowOk; }, 10));
    EXPECT_EQ(game.board->numberOfStars, 3);
    // One move of the player's own plus the shortest rest. If the rest takes 5 moves the count
    // must be 6, so a single hint that strays from a shortest solution breaks the equality.
    EXPECT_EQ(game.board->moveCount, 1 + static_cast<int>(rest.moves.size()));
    game.runner.Frames(2);
    // The two numbers have different starting points: the count includes the player's own first
    // move, while the best is that of the deal. With 6 moves made and a best of 5 the card reads
    // "6 moves, best 5".
    EXPECT_EQ(help->winMoves->text, std::to_string(game.board->moveCount) + " moves, best " +
                                        std::to_string(optimal.moves.size()));
    EXPECT_FALSE(help->hintButton->GetGameObject().ActiveInHierarchy())
        << "the win hides the helpers";
}

TEST_F(HintAndUndo, UndoRestoresTheExactStateOfThePositionBeforeTheMove) {
    // The first hash must be taken at rest, or a sound still playing would be part of it and the
    // hash after the undo could not match.
    Settle();
    EXPECT_FALSE(help->undoButton->interactable) << "nothing to take back yet";
    const std::string before = Hash();
    const Solver::Board position = Kelvaro::SnapshotOf(*game.board);

    int from = 0;
    while (game.Height(from) == 0) ++from;
    ASSERT_TRUE(game.Move(from, (from + 1) % 3));
    Settle();
    const std::string afterOne = Hash();
    const Solver::Board positionAfterOne = Kelvaro::SnapshotOf(*game.board);
    EXPECT_EQ(game.board->moveCount, 1);
    EXPECT_EQ(help->moveCounter->text, "Moves 1");
    // The same ring goes on to the third tower, so the two undos below have to come back in
    // reverse order. From tower 0 the path is 0 to 1 to 2.
    ASSERT_TRUE(game.Move((from + 1) % 3, (from + 2) % 3));
    Settle();
    EXPECT_EQ(game.board->moveCount, 2);

    // Not while a ring is up.
    SelectablePuzzle* top = game.Top((from + 2) % 3);
    ASSERT_TRUE(game.runner.Tap(top->GetGameObject()));
    game.runner.Frames(3);
    EXPECT_FALSE(help->undoButton->interactable);
    EXPECT_FALSE(help->hintButton->interactable);
    // Called directly, past the disabled button: the method itself has to refuse while a ring is
    // up, and the count stays at 2.
    help->UndoMove();
    EXPECT_EQ(game.board->moveCount, 2);
    ASSERT_TRUE(game.RunUntil([&] { return game.MarkersShown(); }));
    // The marker of the tower the ring came from, so the lift is called off and neither the count
    // nor the undo history grows.
    ASSERT_TRUE(game.runner.Tap(game.board->selectableT.at((from + 2) % 3)->GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return !game.board->isSthUp; }));
    EXPECT_EQ(game.board->moveCount, 2) << "a ring put back where it was is no move";
    Settle();

    ASSERT_TRUE(Press(help->undoButton.Get()));
    Settle();
    // The first undo takes back only the latest move; the second one, below, returns to the deal.
    EXPECT_EQ(Kelvaro::SnapshotOf(*game.board), positionAfterOne);
    EXPECT_EQ(game.board->moveCount, 1);
    ASSERT_TRUE(Press(help->undoButton.Get()));
    Settle();
    EXPECT_EQ(Kelvaro::SnapshotOf(*game.board), position);
    EXPECT_EQ(Hash(), before);
    EXPECT_EQ(help->moveCounter->text, "Moves 0");
    EXPECT_FALSE(help->undoButton->interactable);
    (void)afterOne;
}

// Checks the hash with one move still standing, where the test above goes all the way back to the
// untouched deal.
TEST_F(HintAndUndo, UndoRestoresTheHashOfTheLastMoveTakenBack) {
    int from = 0;
    while (game.Height(from) == 0) ++from;
    ASSERT_TRUE(game.Move(from, (from + 1) % 3));
    Settle();
    const std::string before = Hash();
    ASSERT_TRUE(game.Move((from + 1) % 3, (from + 2) % 3));
    Settle();
    // Shows that the hash does react to a move. Without this, a hash that ignored the board would
    // pass the final comparison.
    ASSERT_NE(Hash(), before);
    ASSERT_TRUE(Press(help->undoButton.Get()));
    Settle();
    EXPECT_EQ(Hash(), before);
}

TEST_F(HintAndUndo, TheRingFliesBackOverTheTowersWhileNothingElseCanMove) {
    int from = 0;
    while (game.Height(from) == 0) ++from;
    const int to = (from + 1) % 3;
    SelectablePuzzle* ring = game.Top(from);
    const Engine::Vec3 before = ring->GetTransform().localPosition;
    // The move also turns the ring, so the undo has to bring back the rotation as well as the
    // place.
    const Engine::Quat beforeRotation = ring->GetTransform().localRotation;
    ASSERT_TRUE(game.Move(from, to));
    Settle();
    const Engine::Vec3 after = ring->GetTransform().localPosition;

    ASSERT_TRUE(Press(help->undoButton.Get()));
    // Starts from the higher of the two resting places, so that only a real rise above both can
    // pass the check at the end.
    float highest = std::max(before.y, after.y);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(game.board->MoveUnderWay()) << "a flight, not a jump";
        EXPECT_FALSE(game.board->CanUndo());
        // The tower that had no part in the move. It may be empty, and then there is no ring to
        // press.
        SelectablePuzzle* other = game.Top((from + 2) % 3);
        if (other != nullptr) game.runner.Tap(other->GetGameObject());
        EXPECT_FALSE(game.board->isSthUp) << "no ring lifts while one flies back";
        highest = std::max(highest, ring->GetTransform().localPosition.y);
    }
    // Follows the rest of the flight frame by frame to catch its highest point, for 200 frames at
    // most so that a flight that does not end cannot hang the test.
    for (int steps = 0; game.board->MoveUnderWay() && steps < 200; ++steps) {
        game.runner.Frames(1);
        highest = std::max(highest, ring->GetTransform().localPosition.y);
    }
    // With resting heights of 0.3 and 0.6, for example, the ring must have passed 0.7 on its way.
    EXPECT_GT(highest, std::max(before.y, after.y) + 0.1f) << "over the towers, not through them";
    EXPECT_EQ(ring->GetTransform().localPosition, before);
    EXPECT_EQ(ring->GetTransform().localRotation, beforeRotation);
}

TEST(HintAndUndoAtTheWin, NoUndoAfterTheWinAndTheMovesShowBesideTheBest) {
    PuzzleBoard game(Level(3, 1, 1, 90));
    // One colour, solved but for its top ring standing on the next tower,
    // home after one more move.
    game.Arrange({{{0, 0}, {0, 1}}, {{0, 2, 3}}, {}});
    game.board->towerColor = {0, -1, -1};
    auto* help = game.Scene().FindAll<PuzzleHint>().at(0);
    ASSERT_TRUE(game.Move(1, 0));
    ASSERT_TRUE(game.RunUntil([&] { return game.board->isRowOk; }, 10));
    game.runner.Frames(2);
    EXPECT_FALSE(game.board->CanUndo());
    EXPECT_FALSE(help->undoButton->interactable);
    // Called directly as well as through the disabled button: after the win the method must leave
    // the count at 1 and all three rings on the tower.
    game.board->Undo();
    EXPECT_EQ(game.board->moveCount, 1);
    EXPECT_EQ(game.Height(0), 3);
    // Only the first six characters are compared, which leaves the rest of the text open.
    EXPECT_EQ(help->winMoves->text.substr(0, 6), "1 move");
}

// On a worker thread the hint shows a few frames later, but it is the same
// move, and the win card's best is measured without being asked.
TEST(HintOffTheFrame, OnAThreadTheHintAndTheBestAreThoseOfTheStep) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page has no threads";
#endif
    // Frames with a pause between, so a thread has real time to answer.
    auto runUntilReal = [](PuzzleBoard& game, const std::function<bool()>& done) {
        // Each round sleeps at least a millisecond, so the limit gives a worker at least 20
        // seconds. The condition is asked once more on return, so an answer that comes in the last
        // frame still counts.
        for (int i = 0; i < 20000 && !done(); ++i) {
            game.runner.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // Switches the static search place for one scope and puts the old one back on leaving it, so
    // other tests are not affected. The member initializer of the saved value runs before the
    // constructor body, so it reads the setting before it is overwritten.
    struct Place {
        explicit Place(Kelvaro::SearchPlace place) { PuzzleHint::searchPlace = place; }
        ~Place() { PuzzleHint::searchPlace = before; }
        Kelvaro::SearchPlace before = PuzzleHint::searchPlace;
    };
    auto hintIn = [&](Kelvaro::SearchPlace place) {
        // Declared before the board, so the setting is in force while the board is built and, as
        // locals are destroyed in reverse order, until after it is gone.
        const Place here(place);
        PuzzleBoard game(Level(4, 3, 1, 90), 17);
        auto* help = game.Scene().FindAll<PuzzleHint>().at(0);
        game.runner.Frames(2);
        // On a thread the best may take many frames, so it is waited for. In a step it is only
        // read, before the hint button is pressed, as it should still be -1.
        const bool measuredUnasked = place == Kelvaro::SearchPlace::OnThread
                                         ? runUntilReal(game, [&] { return help->bestMoves >= 0; })
                                         : help->bestMoves >= 0;
        EXPECT_TRUE(game.runner.Tap(help->hintButton->GetGameObject()));
        EXPECT_TRUE(runUntilReal(game, [&] { return help->hintFrom >= 0; })) << help->message->text;
        return std::make_tuple(measuredUnasked, help->bestMoves, help->hintFrom, help->hintTo);
    };
    const auto inStep = hintIn(Kelvaro::SearchPlace::InStep);
    const auto onThread = hintIn(Kelvaro::SearchPlace::OnThread);
    EXPECT_FALSE(std::get<0>(inStep)) << "nothing is searched unasked in a step";
    EXPECT_TRUE(std::get<0>(onThread)) << "the best is ready for the win card";
    // The two values were reached in different ways, one by the press on the hint button and one
    // unasked, yet both belong to the same deal from seed 17.
    EXPECT_EQ(std::get<1>(inStep), std::get<1>(onThread));
    EXPECT_EQ(std::get<2>(inStep), std::get<2>(onThread));
    EXPECT_EQ(std::get<3>(inStep), std::get<3>(onThread));
}

TEST(HintAndUndoBudget, SaysSoWhenTheSearchStopsBeforeAnAnswer) {
    PuzzleBoard game(Level(3, 2, 1, 90), 7, [](Kelvaro::GameManagerPuzzle& board) {
        // Set through the callback given to the constructor, so the small limit is in place before
        // the first frame that the test runs.
        board.GetGameObject().GetScene().FindAll<PuzzleHint>().at(0)->stateLimit = 20;
    });
    auto* help = game.Scene().FindAll<PuzzleHint>().at(0);
    game.runner.Frames(5);
    ASSERT_TRUE(game.runner.Tap(help->hintButton->GetGameObject()));
    ASSERT_TRUE(game.RunUntil([&] { return !help->thinking; }, 100));
    EXPECT_EQ(help->message->text, "No hint for this board yet");
    // A search cut short leaves no partial result: neither a move to show nor a best count.
    EXPECT_EQ(help->hintFrom, -1);
    EXPECT_EQ(help->bestMoves, -1);
    EXPECT_FALSE(help->ringGlow->ActiveSelf());
}

}  // namespace
}  // namespace BoardTest
