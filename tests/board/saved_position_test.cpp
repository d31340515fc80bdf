// The level in progress as the store keeps it: a board laid out again from
// its record stands exactly as it stood, undo history included, and a
// record that fails any check is dropped whole.
#include <gtest/gtest.h>

#include "board/board_snapshot.h"
#include "board/saved_position.h"
#include "board/solver.h"
#include "board_fixture.h"
#include "progress/keys.h"

namespace BoardTest {
namespace {

namespace Solver = Kelvaro::Solver;
using Kelvaro::SavedPosition;

// A few legal moves that do not win, chosen from the board as it stands.
void PlayMoves(PuzzleBoard& game, int moves) {
    // The board is read again for each move, since the last one changed which moves are legal.
    for (int i = 0; i < moves; ++i) {
        const Solver::Board board = Kelvaro::SnapshotOf(*game.board);
        bool moved = false;
        const int towers = static_cast<int>(board.towers.size());
        // k runs through all pairs of towers and i shifts where the run begins, so successive
        // moves differ. With three towers and i = 0 the pairs tried are 0 to 1, 1 to 1 (skipped),
        // 2 to 1, 0 to 2 and so on; with i = 1 they begin at 1 to 2.
        for (int k = 0; k < towers * towers && !moved; ++k) {
            const Solver::Move move{(k + i) % towers, (k / towers + i + 1) % towers};
            // The order matters: Apply is reached only for a move that CanMove has accepted. A
            // winning move is passed over, because the tests need a level still in progress.
            if (move.from == move.to || !Solver::CanMove(board, move) ||
                Solver::IsSolved(Solver::Apply(board, move)))
                continue;
            ASSERT_TRUE(game.Move(move.from, move.to));
            moved = true;
        }
        // A failure here returns from this helper alone, which is why callers check
        // HasFatalFailure() before going on.
        ASSERT_TRUE(moved);
        game.runner.Frames(30);
    }
}

// Counts over the whole log, which keeps the lines of earlier loads, so a caller has to compare
// the count before and after.
int DroppedLines(const PuzzleBoard& game) {
    int count = 0;
    for (const auto& line : game.runner.runtime.log.Lines())
        count += line.text.starts_with("Saved level dropped: ");
    return count;
}

void Resume(PuzzleBoard& game) {
    // The flag must be set before the load, because the new scene decides between resuming and
    // dealing as it starts. The board pointer is then fetched anew, and ring pointers taken
    // earlier must not be used again.
    Kelvaro::MenuManagerPuzzleRecords::resumeSavedLevel = true;
    game.runner.runtime.LoadSceneNow(Kelvaro::MenuManagerPuzzleRecords::levelData.isHard
                                         ? Scenes::kHardPuzzleScene
                                         : Scenes::kEasyPuzzleScene);
    game.board = game.Scene().FindAll<GameManagerPuzzle>().at(0);
    game.runner.Frames(1);
}

// The fields stand in the order in which Level() takes them.
struct Case {
    int columns, colors, mechanics, angle;
};

class LaidOutAgain : public testing::TestWithParam<Case> {};

TEST_P(LaidOutAgain, StandsAsItStoodAndUndoesItsMoves) {
    const Case c = GetParam();
    PuzzleBoard game(Level(c.columns, c.colors, c.mechanics, c.angle), 11);
    // Taken before any move, since it is the yardstick for two later checks: the deal that the
    // resumed board remembers, and the board after all its moves are undone.
    const Solver::Board dealt = Kelvaro::SnapshotOf(*game.board);
    PlayMoves(game, 4);
    if (HasFatalFailure()) return;
    const SavedPosition before = game.board->CurrentPosition();
    const Solver::Board position = Kelvaro::SnapshotOf(*game.board);
    std::vector<std::pair<Engine::Vec3, Engine::Vec3>> placed;
    // Positions and angles are copied as values because the rings themselves go with the old
    // scene. They are matched by index later, so Rings() has to give the same order after the
    // load.
    for (SelectablePuzzle* ring : game.Rings())
        placed.emplace_back(ring->GetTransform().Position(), ring->GetTransform().EulerAngles());

    Resume(game);
    ASSERT_TRUE(game.board->resumed);
    // Three views are compared: the record with its history, the solver's picture of the towers,
    // and below them the placement of each ring in the scene.
    EXPECT_EQ(game.board->CurrentPosition(), before);
    EXPECT_EQ(Kelvaro::SnapshotOf(*game.board), position);
    EXPECT_EQ(Kelvaro::DealSnapshotOf(*game.board), dealt);
    const auto rings = game.Rings();
    ASSERT_EQ(rings.size(), placed.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        EXPECT_TRUE(Engine::PositionsEqual(rings[i]->GetTransform().Position(), placed[i].first))
            << i;
        // Angles are compared axis by axis after rounding, so that small floating-point
        // differences do not count.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(Engine::RoundAngle(rings[i]->GetTransform().EulerAngles()[axis]),
                      Engine::RoundAngle(placed[i].second[axis]))
                << i;
    }
    // Every move taken back lands where the deal had it.
    for (int i = 0; i < 4; ++i) {
        // The count must match the four moves played above. CanUndo() being false afterwards shows
        // that the resumed history held no more than these.
        ASSERT_TRUE(game.board->CanUndo()) << i;
        game.board->Undo();
        game.runner.Frames(30);
    }
    EXPECT_EQ(Kelvaro::SnapshotOf(*game.board), dealt);
    EXPECT_FALSE(game.board->CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Mechanics, LaidOutAgain,
                         testing::Values(Case{3, 2, 1, 90}, Case{4, 3, 0, 180}, Case{5, 3, 1, 120},
                                         Case{4, 2, 2, 90}));

// A stored record broken in any one way is refused with its reason; the
// board asked to resume it logs one line, deals afresh and ends the record.
TEST(SavedPosition, ABrokenRecordIsDroppedWhole) {
    PuzzleBoard game(Level(3, 2, 1, 90), 5);
    PlayMoves(game, 3);
    if (HasFatalFailure()) return;
    Engine::PreferencesStore& prefs = game.runner.runtime.Prefs();
    const SavedPosition saved = game.board->CurrentPosition();
    // Nothing in this test has stored the position yet, so this shows that the board kept its
    // record up to date while the moves were played.
    ASSERT_EQ(Kelvaro::LoadStoredPosition(prefs).position, saved);
    const int length = prefs.GetInt(Kelvaro::Keys::ResumeWords());

    const struct {
        const char* what;
        std::function<void(Engine::PreferencesStore&)> breakIt;
    } cases[] = {
        {"a word changed",
         [](auto& p) {
             // The checksum is left as it was, so it no longer fits the words.
             p.SetInt(Kelvaro::Keys::ResumeWord(13), p.GetInt(Kelvaro::Keys::ResumeWord(13)) + 1);
         }},
        {"the checksum changed",
         [](auto& p) {
             // Flipping the lowest bit always gives a different number, whatever the checksum was.
             p.SetInt(Kelvaro::Keys::ResumeCheck(), p.GetInt(Kelvaro::Keys::ResumeCheck()) ^ 1);
         }},
        {"shorter", [length](auto& p) { p.SetInt(Kelvaro::Keys::ResumeWords(), length - 1); }},
        {"longer", [length](auto& p) { p.SetInt(Kelvaro::Keys::ResumeWords(), length + 1); }},
        {"a newer format", [](auto& p) { p.SetInt(Kelvaro::Keys::ResumeFormat(), 2); }},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        // Each case needs a good record to break, because the resume in the case before it ended
        // the stored one.
        Kelvaro::StorePosition(prefs, saved);
        broken.breakIt(prefs);
        // Loading only reports the error and leaves the record in place; the resume below still
        // finds it and logs its own line.
        const Kelvaro::DecodedPosition loaded = Kelvaro::LoadStoredPosition(prefs);
        EXPECT_FALSE(loaded.position);
        EXPECT_FALSE(loaded.error.empty());

        const int droppedBefore = DroppedLines(game);
        Resume(game);
        EXPECT_FALSE(game.board->resumed);
        EXPECT_EQ(game.board->moveCount, 0) << "dealt afresh";
        EXPECT_EQ(DroppedLines(game), droppedBefore + 1);
        EXPECT_FALSE(Kelvaro::HasStoredPosition(prefs));
    }
}

// Words that pass the checksum but not the rules of a board.
TEST(SavedPosition, WordsThatBreakTheBoardsRulesAreRefused) {
    // The smallest useful record: three towers, one colour, three rings. Each test case below
    // changes a single thing in a copy of it.
    SavedPosition p;
    p.chapterIndex = 0;
    p.numberOfColumns = 3;
    p.numberOfColors = 1;
    p.numberOfRows = 3;
    p.rotationAngle = 90;
    p.mechanics = 1;
    p.money = 1;
    p.ringsPerColor = 3;
    p.towerColor = {-1, 0, -1};
    // Each ring is given as tower, slot and counter, and its index is its number in the history.
    // Rings 0 and 1 are stacked on tower 0, and ring 2 stands alone on tower 1, the one painted in
    // colour 0.
    p.rings = {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}};
    p.moveCount = 1;
    // Ring 2 came from tower 0, slot 2, with counter 2. One move turned it a step, which agrees
    // with the counter of 3 it has now.
    p.history = {{2, {0, 2, 2}}};
    // The unchanged record must survive the round trip, or the refusals below would prove nothing
    // about the changes.
    ASSERT_EQ(Kelvaro::DecodePosition(Kelvaro::EncodePosition(p)).position, p);

    const struct {
        const char* what;
        std::function<void(SavedPosition&)> change;
    } cases[] = {
        {"two rings in one slot",
         [](auto& q) {
             // Slot 0 of tower 0 already belongs to ring 0.
             q.rings[1] = {0, 0, 1};
         }},
        {"a gap in a tower",
         [](auto& q) {
             // Ring 1 is raised to slot 2, which leaves slot 1 empty beneath it.
             q.rings[1] = {0, 2, 1};
         }},
        {"a counter past the turn", [](auto& q) { q.rings[0].counter = 4; }},
        {"a colour painting no tower",
         [](auto& q) {
             // Colour 0 loses tower 1, the only one painted for it.
             q.towerColor = {-1, -1, -1};
         }},
        {"a move count beside its history", [](auto& q) { q.moveCount = 2; }},
        {"a move from the same tower",
         [](auto& q) {
             // Tower 1 is where ring 2 stands now, so it cannot also be where it came from.
             q.history[0].from = {1, 1, 2};
         }},
        {"a move of a ring not on top", [](auto& q) { q.history[0].ring = 0; }},
        {"a move that skips a turn", [](auto& q) { q.history[0].from.counter = 1; }},
        {"as many colours as towers", [](auto& q) { q.numberOfColors = 3; }},
        {"a step that does not divide a turn", [](auto& q) { q.rotationAngle = 70; }},
    };
    // Some cases rest on arithmetic. A step of 90 gives counters 0 to 3, so 4 is out of range; a
    // ring that left with counter 1 would arrive with 2, not 3; and 70 goes into 360 five times
    // with 10 left over.
    for (const auto& broken : cases) {
        SavedPosition q = p;
        broken.change(q);
        EXPECT_FALSE(Kelvaro::DecodePosition(Kelvaro::EncodePosition(q)).position) << broken.what;
    }
    // The words come from the valid record, so the missing last one is the sole reason for a
    // refusal.
    std::vector<std::int32_t> words = Kelvaro::EncodePosition(p);
    words.pop_back();
    EXPECT_FALSE(Kelvaro::DecodePosition(words).position) << "truncated";
}

}  // namespace
}  // namespace BoardTest
