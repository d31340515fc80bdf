// The victory check, the stars and the win sequence.
#include "board_fixture.h"
#include "progress/level_finish.h"

namespace BoardTest {
namespace {

// Towers are listed left to right and each tower's rings from the bottom up. A ring is given as
// colour, slice and, where it is turned away from home, a number of turns. `before` and `after`
// hold one entry per colour, not per tower, and `win` needs every entry of `after` to be true.
struct VictoryCase {
    const char* name;
    int mechanics;
    std::vector<std::vector<PlacedRing>> towers;
    std::vector<bool> before;  // colorCheck before the check
    std::vector<bool> after;
    bool win;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const VictoryCase& c, std::ostream* os) { *os << c.name; }

class Victory : public testing::TestWithParam<VictoryCase> {};

TEST_P(Victory, ChecksEveryFullTower) {
    const VictoryCase& param = GetParam();
    // Two colours on three towers leave one tower free. The angle follows the mode: half turns for
    // flip (mechanics 0), quarter turns otherwise.
    PuzzleBoard game(Level(3, 2, param.mechanics, param.mechanics == 0 ? 180 : 90));
    game.Arrange(param.towers, false);
    // Set after the rings are placed and just before the check, so that `after` shows which
    // entries the check wrote and which it left alone.
    game.board->colorCheck = param.before;
    game.board->VictoryCondition();
    EXPECT_EQ(game.board->colorCheck, param.after);
    EXPECT_EQ(game.board->isRowOk, param.win);
    // The end mark goes to all rings or none: one complete tower beside an incomplete one marks
    // nothing, not even its own rings.
    for (SelectablePuzzle* ring : game.Rings()) EXPECT_EQ(ring->isEnd, param.win);
    EXPECT_EQ(game.board->winScreen->ActiveSelf(), param.win);
}

const std::vector<PlacedRing> kColour0{{0, 0}, {0, 1}, {0, 2}};
const std::vector<PlacedRing> kColour1{{1, 0}, {1, 1}, {1, 2}};

// Starting values are often the opposite of the expected ones, so that a write is visible. In
// PartialTowerMarksItsTopColour both entries start true: the two-ring tower turns colour 0 false,
// while the single ring of colour 1 writes nothing and its entry stays true. Single rings alone
// therefore change nothing, as in NothingWrittenKeepsTheLastValues. NoModeNeverHome uses towers
// that win in both other modes, yet neither colour counts as complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, Victory,
    testing::Values(
        VictoryCase{
            "BothComplete", 1, {kColour0, kColour1, {}}, {false, false}, {true, true}, true},
        VictoryCase{
            "CompleteOnAnyTower", 1, {{}, kColour1, kColour0}, {false, false}, {true, true}, true},
        VictoryCase{"SlicesOutOfOrder",
                    1,
                    {{{0, 0}, {0, 2}, {0, 1}}, kColour1, {}},
                    {false, false},
                    {false, true},
                    false},
        VictoryCase{"OneRingTurned",
                    1,
                    {{{0, 0}, {0, 1, 1}, {0, 2}}, kColour1, {}},
                    {false, false},
                    {false, true},
                    false},
        VictoryCase{"BottomRingTurned",
                    1,
                    {{{0, 0, 2}, {0, 1}, {0, 2}}, kColour1, {}},
                    {false, false},
                    {false, true},
                    false},
        VictoryCase{"ColoursMixed",
                    1,
                    {{{0, 0}, {1, 1}, {0, 2}}, {{1, 0}, {0, 1}, {1, 2}}, {}},
                    {true, true},
                    {false, false},
                    false},
        VictoryCase{"PartialTowerMarksItsTopColour",
                    1,
                    {{{0, 0}, {0, 1}}, {{1, 0}}, {}},
                    {true, true},
                    {false, true},
                    false},
        VictoryCase{"NothingWrittenKeepsTheLastValues",
                    1,
                    {{{0, 0}}, {}, {{1, 2}}},
                    {true, false},
                    {true, false},
                    false},
        VictoryCase{
            "FlipComplete", 0, {kColour0, kColour1, {}}, {false, false}, {true, true}, true},
        VictoryCase{"FlipOneRingFlipped",
                    0,
                    {kColour0, {{1, 0}, {1, 1}, {1, 2, 1}}, {}},
                    {false, false},
                    {true, false},
                    false},
        VictoryCase{
            "NoModeNeverHome", 2, {kColour0, kColour1, {}}, {false, false}, {false, false}, false}),
    [](const testing::TestParamInfo<VictoryCase>& each) { return each.param.name; });

// `onOwnTower` is how many colours end on the tower that carries their colour. All of them give 3
// stars, at least half give 2, fewer give 1.
struct StarCase {
    int colours;
    int onOwnTower;
    int stars;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.colours << " colours, " << c.onOwnTower << " on their own tower";
}

class Stars : public testing::TestWithParam<StarCase> {};

TEST_P(Stars, CountColoursOnTheirOwnTower) {
    const StarCase& param = GetParam();
    // With two colours the third column stays empty, which also covers a column without a colour
    // in the checks at the end.
    const int columns = std::max(3, param.colours);
    PuzzleBoard game(Level(columns, param.colours, 1, 90));
    std::vector<std::vector<PlacedRing>> towers(static_cast<size_t>(columns));
    // Colour k is always complete on tower k, so every case wins and only the tower colours set
    // below change the star count.
    for (int k = 0; k < param.colours; ++k) towers[k] = {{k, 0}, {k, 1}, {k, 2}};
    game.Arrange(towers, false);
    // With 4 colours and 1 on its own tower the tower colours become 0, 2, -1, 0: only tower 0
    // matches its rings. The odd towers take (k + 1) % colours, which never equals k here, so no
    // extra match slips in.
    for (int k = 0; k < columns; ++k) {
        // Towers past the count carry another colour, or none.
        game.board->towerColor[k] =
            k < param.onOwnTower ? k : (k % 2 == 0 ? -1 : (k + 1) % param.colours);
    }
    game.board->VictoryCondition();
    // The star values are only worth comparing on a won board, so a missed win ends the test here.
    ASSERT_TRUE(game.board->isRowOk);
    EXPECT_EQ(game.board->starCounter, param.onOwnTower);
    EXPECT_EQ(game.board->numberOfStars, param.stars);
    for (int k = 0; k < columns; ++k)
        EXPECT_EQ(game.board->colorColumn[k], k < param.colours ? k : -1);
}

// The cases sit on both sides of the half mark. For 3 colours half is 1.5, so 1 falls short and 2
// reaches it; for 5 it is 2.5, so 2 falls short and 3 reaches it; for 4 exactly 2 is enough.
INSTANTIATE_TEST_SUITE_P(Table, Stars,
                         testing::Values(StarCase{2, 0, 1}, StarCase{2, 1, 2}, StarCase{2, 2, 3},
                                         StarCase{3, 0, 1}, StarCase{3, 1, 1}, StarCase{3, 2, 2},
                                         StarCase{3, 3, 3}, StarCase{4, 1, 1}, StarCase{4, 2, 2},
                                         StarCase{4, 3, 2}, StarCase{4, 4, 3}, StarCase{5, 2, 1},
                                         StarCase{5, 3, 2}, StarCase{5, 4, 2}, StarCase{5, 5, 3}),
                         [](const testing::TestParamInfo<StarCase>& each) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the readable text of PrintTo cannot serve here.
                             return std::to_string(each.param.colours) + "ColoursWith" +
                                    std::to_string(each.param.onOwnTower) + "OnTheirOwnTower";
                         });

// Records what the win screen looked like when the rewards were asked for.
class RecordingLevelFinish final : public Kelvaro::LevelFinish {
public:
    // Must be set before the rewards are asked for, since the call reads through it unchecked.
    GameManagerPuzzle* board = nullptr;
    int calls = 0;
    // The buttons and win screen flags start opposite to what the test expects, so a call that
    // never came cannot pass for a correct one.
    bool thirdSprayShown = false, buttonsShown = false, winScreenShown = true;
    int stars = 0;
    void AddMoneyAndTokens() override {
        ++calls;
        thirdSprayShown = board->sprays[2]->ActiveSelf();
        buttonsShown = board->buttonsToHide[0]->ActiveSelf();
        winScreenShown = board->winScreen->ActiveSelf();
        stars = board->numberOfStars;
    }
};

// The parameter is the hard flag and only the TEST_P below reads it. The TEST_F tests share the
// helpers but have no parameter, so GetParam() must not be called from Win or the other helpers.
class WinSequence : public testing::TestWithParam<bool> {
protected:
    // Three colours; `own` of them on their own tower.
    void Win(bool hard, int own) {
        game = std::make_unique<PuzzleBoard>(Level(3, 3, 1, 90, hard));
        game->Arrange({kColour0, kColour1, {{2, 0}, {2, 1}, {2, 2}}}, false);
        // With `own` 2 the tower colours are 0, 1, 0, and with `own` 1 they are 0, 2, 0, so
        // exactly `own` towers match their rings.
        for (int k = 0; k < 3; ++k) game->board->towerColor[k] = k < own ? k : (k + 1) % 3;
        auto& finish = game->Scene().CreateObject("LevelEnd").AddComponent<RecordingLevelFinish>();
        finish.board = game->board;
        // Has to be in place before VictoryCondition below, which asks for the rewards during the
        // call itself and not on a later frame.
        game->board->countUpRewards = [&finish] { finish.AddMoneyAndTokens(); };
        recorder = &finish;
        // Taken with no frame between it and the check, so star times count from the win.
        start = game->runner.runtime.time.time;
        game->board->VictoryCondition();
    }
    // Game time after the win at which each star first shows.
    std::vector<double> StarTimes(double until) {
        // -1 stands for a star that never showed. Later frames do not overwrite a time, because
        // only negative entries are filled in.
        std::vector<double> shown(3, -1);
        while (game->runner.runtime.time.time - start < until) {
            game->runner.Frames(1);
            for (int i = 0; i < 3; ++i) {
                if (shown[i] < 0 && game->board->stars[i]->ActiveSelf())
                    shown[i] = game->runner.runtime.time.time - start;
            }
        }
        return shown;
    }
    std::vector<std::string> Played(int controller) const {
        return game->board->animator[controller]->playedStates;
    }

    std::unique_ptr<PuzzleBoard> game;
    // Points to a component in the scene of `game`, so it is valid only after Win and while that
    // board lives.
    RecordingLevelFinish* recorder = nullptr;
    double start = 0;
};

TEST_P(WinSequence, ShowsTheScreenAndAsksForTheRewardsInOrder) {
    const bool hard = GetParam();
    Win(hard, 3);
    GameManagerPuzzle& board = *game->board;
    EXPECT_EQ(recorder->calls, 1);
    // The count is already final when the rewards are asked for, so a payout can depend on it.
    EXPECT_EQ(recorder->stars, 3);
    EXPECT_EQ(recorder->thirdSprayShown, hard) << "the third marker is set before the rewards";
    EXPECT_TRUE(recorder->buttonsShown) << "the controls hide after the rewards";
    EXPECT_FALSE(recorder->winScreenShown) << "the screen opens last";
    EXPECT_EQ(board.sprays[2]->ActiveSelf(), hard);
    EXPECT_TRUE(board.sprays[0]->ActiveSelf());
    EXPECT_TRUE(board.sprays[1]->ActiveSelf());
    // Together with the recorded values this fixes the order: the buttons were still shown and the
    // screen still closed during the rewards call, and both have changed by the time the check
    // returns.
    EXPECT_FALSE(board.buttonsToHide[0]->ActiveSelf());
    EXPECT_TRUE(board.winScreen->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Difficulty, WinSequence, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "Hard" : "Easy";
                         });

// Star times are read after whole frames, so they can be off by up to one frame; the small extra
// absorbs rounding.
constexpr double kFrame = Engine::HeadlessRunner::kFrameSeconds + 1e-6;

TEST_F(WinSequence, ThreeStarsAtOneAndAHalfTwoAndTwoAndAHalfSeconds) {
    Win(false, 3);
    GameManagerPuzzle& board = *game->board;
    EXPECT_EQ(board.winSound->PlayCount(), 1) << "the win sound starts at once";
    EXPECT_TRUE(board.audioSource->mute);
    for (auto& star : board.stars) EXPECT_FALSE(star->ActiveSelf());

    const std::vector<double> shown = StarTimes(3);
    EXPECT_NEAR(shown[0], 1.5, kFrame);
    EXPECT_NEAR(shown[1], 2.0, kFrame);
    EXPECT_NEAR(shown[2], 2.5, kFrame);
    EXPECT_EQ(board.threeStar->PlayCount(), 1);
    EXPECT_EQ(board.twoStar->PlayCount() + board.oneStar->PlayCount(), 0);
    // Comparing the whole list also proves that the state was played once and that nothing else
    // ran on that animator.
    EXPECT_EQ(Played(0), std::vector<std::string>{"StarPop"});
    EXPECT_EQ(Played(1), std::vector<std::string>{"StarPop"});
    EXPECT_EQ(Played(2), std::vector<std::string>{"StarPop"});
    EXPECT_EQ(Played(3), std::vector<std::string>{"Burst"});
    EXPECT_EQ(Played(4), std::vector<std::string>{"BurstLeft"});
    EXPECT_EQ(Played(5), std::vector<std::string>{"BurstRight"});
}

TEST_F(WinSequence, TwoStars) {
    Win(false, 2);
    const std::vector<double> shown = StarTimes(3);
    EXPECT_NEAR(shown[0], 1.5, kFrame);
    EXPECT_NEAR(shown[1], 2.0, kFrame);
    // Running to 3 seconds passes the 2.5 at which a third star would show, so -1 means it was
    // left out, not late.
    EXPECT_EQ(shown[2], -1);
    EXPECT_EQ(game->board->twoStar->PlayCount(), 1);
    EXPECT_EQ(Played(1), std::vector<std::string>{"StarPop"});
    EXPECT_EQ(Played(3), std::vector<std::string>{"Burst"});
    EXPECT_TRUE(Played(2).empty());
    // Two stars play the middle burst only; the side bursts belong to three stars.
    EXPECT_TRUE(Played(4).empty());
}

TEST_F(WinSequence, OneStar) {
    Win(false, 1);
    EXPECT_EQ(game->board->numberOfStars, 1);
    const std::vector<double> shown = StarTimes(3);
    EXPECT_NEAR(shown[0], 1.5, kFrame);
    EXPECT_EQ(shown[1], -1);
    EXPECT_EQ(game->board->oneStar->PlayCount(), 1);
    EXPECT_EQ(Played(0), std::vector<std::string>{"StarPop"});
    EXPECT_TRUE(Played(3).empty());
}

TEST_F(WinSequence, StarCountOutOfRangeStopsAfterTheWinSound) {
    // A separate board without a win is used, since a win would set the star count itself; the
    // fixture's own `game` stays empty.
    PuzzleBoard board(Level(3, 1, 1, 90));
    board.board->numberOfStars = 0;
    board.board->StartSequence(board.board->PlayWinSounds());
    board.runner.Seconds(3);
    EXPECT_EQ(board.board->winSound->PlayCount(), 1);
    for (auto& star : board.board->stars) EXPECT_FALSE(star->ActiveSelf());
    EXPECT_EQ(board.board->oneStar->PlayCount(), 0);
}

TEST(Win, WithoutALevelEndScreen) {
    PuzzleBoard game(Level(3, 1, 1, 90));
    game.Arrange({kColour0, {}, {}}, false);
    // The rewards callback is optional: without one the win must still run through to its last
    // step, opening the screen.
    game.board->countUpRewards = nullptr;
    game.board->VictoryCondition();
    EXPECT_TRUE(game.board->winScreen->ActiveSelf());
}

// The step that finds the win still refreshes selectability and runs the
// move step once; after it the board does nothing, and presses are ignored.
TEST(Win, FreezesTheBoard) {
    PuzzleBoard game(Level(3, 1, 1, 90));
    game.Arrange({kColour0, {}, {}}, false);
    SelectablePuzzle& top = *game.Top(0);
    top.isUp = true;  // pressed just before the winning step
    game.board->OnFixedStep();
    EXPECT_TRUE(game.board->isRowOk);
    EXPECT_EQ(game.board->currentSelected.Get(), &top);
    EXPECT_TRUE(top.canSelected);

    // Enabled explicitly, so that the checks below cannot pass merely because the board component
    // is switched off.
    game.board->SetEnabled(true);
    game.runner.Seconds(1);
    EXPECT_TRUE(top.isUp) << "no further step ran";
    EXPECT_FALSE(game.board->selectableT[0]);

    SelectablePuzzle& bottom = *game.Cell(0, 0);
    // Forced on, so that the ignored press must come from the finished board and not from a ring
    // that could not be selected anyway.
    bottom.canSelected = true;
    ASSERT_TRUE(game.runner.Tap(bottom.GetGameObject()));
    EXPECT_FALSE(bottom.isUp);
    // An accepted press might show as a colour change, so the ring must still have its own colour.
    EXPECT_EQ(bottom.GetGameObject().GetComponent<Engine::Renderer>()->GetMaterial().color,
              bottom.objectColor);
}

}  // namespace
}  // namespace BoardTest
