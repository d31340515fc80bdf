// Turning: the Euler readings the board compares, on the ring templates'
// authored orientation, and the guard for a turning speed that cannot meet
// its targets.
#include "board_fixture.h"
#include "scenes/puzzle_scene.h"

namespace BoardTest {
namespace {

struct FlipCase {
    float step;  // degrees per fixed step
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.step << " degrees a step"; }

class FlipReadings : public testing::TestWithParam<FlipCase> {};

// Flip mode turns about world z but reads the local Euler y angle. On the
// template orientation the rounded reading must be 180 exactly at each half
// turn and 0 exactly at each full turn, never earlier, over many flips.
TEST_P(FlipReadings, MeetHalfAndFullTurnsExactly) {
    Engine::HeadlessRunner runner;
    runner.runtime.RegisterScene(0, [](Engine::Scene& scene) { scene.CreateObject("Ring"); });
    runner.runtime.LoadSceneNow(0);
    Engine::Transform& ring = runner.runtime.CurrentScene().Find("Ring")->GetTransform();
    ring.localRotation = Scenes::RingTemplateRotation();
    ASSERT_EQ(Engine::RoundAngle(ring.LocalEulerAngles().y), 0);

    const float step = GetParam().step;
    const int stepsPerHalf = static_cast<int>(std::lround(180 / step));
    for (int flip = 0; flip < 400; ++flip) {
        const int target = flip % 2 == 0 ? 180 : 0;
        for (int i = 1; i <= stepsPerHalf; ++i) {
            ring.RotateAroundWorldAxis({0, 0, 1}, step);
            const int reading = Engine::RoundAngle(ring.LocalEulerAngles().y);
            if (i < stepsPerHalf) {
                ASSERT_NE(reading, target) << "flip " << flip << " step " << i;
            } else {
                ASSERT_EQ(reading, target) << "flip " << flip;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, FlipReadings,
                         testing::Values(FlipCase{10}, FlipCase{5}, FlipCase{6}, FlipCase{12},
                                         FlipCase{18}, FlipCase{30}, FlipCase{45}, FlipCase{90},
                                         FlipCase{180}),
                         [](const testing::TestParamInfo<FlipCase>& each) {
                             return "Step" + std::to_string(static_cast<int>(each.param.step));
                         });

// Spin mode reads the world Euler y angle: degree for degree, also dealt
// rings that were flipped or spun first.
TEST(SpinReadings, FollowTheTurnDegreeForDegree) {
    Engine::HeadlessRunner runner;
    runner.runtime.RegisterScene(0, [](Engine::Scene& scene) { scene.CreateObject("Ring"); });
    runner.runtime.LoadSceneNow(0);
    Engine::Transform& ring = runner.runtime.CurrentScene().Find("Ring")->GetTransform();
    ring.localRotation = Scenes::RingTemplateRotation();
    for (int step = 1; step <= 36 * 300; ++step) {
        ring.RotateAroundWorldAxis({0, 1, 0}, 10);
        ASSERT_EQ(Engine::RoundAngle(ring.EulerAngles().y), step * 10 % 360) << "step " << step;
    }
}

struct SpeedCase {
    const char* name;
    int mechanics;
    int angle;
    float speed;
    bool meets;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class TurningSpeeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(TurningSpeeds, MeetTheTargetsOrNot) {
    const SpeedCase& param = GetParam();
    PuzzleBoard game(Level(3, 0, param.mechanics, param.angle));
    EXPECT_EQ(game.board->TurningMeetsTargets(Scenes::RingTemplateRotation(), param.speed),
              param.meets);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurningSpeeds,
    testing::Values(
        SpeedCase{"Spin90By10", 1, 90, 10, true}, SpeedCase{"Spin90By9", 1, 90, 9, true},
        SpeedCase{"Spin90By7", 1, 90, 7, false}, SpeedCase{"Spin90By0", 1, 90, 0, false},
        SpeedCase{"Spin45By10", 1, 45, 10, false}, SpeedCase{"Spin45By9", 1, 45, 9, true},
        SpeedCase{"Spin100NeverWraps", 1, 100, 10, false},
        SpeedCase{"Flip180By10", 0, 180, 10, true}, SpeedCase{"Flip180By7", 0, 180, 7, false},
        SpeedCase{"Flip180By12", 0, 180, 12, true},
        SpeedCase{"Flip180By9Point99", 0, 180, 9.99f, false}, SpeedCase{"NoMode", 2, 90, 7, true}),
    [](const testing::TestParamInfo<SpeedCase>& each) { return each.param.name; });

// An authored speed that never meets the targets is replaced at start by the
// largest whole divisor below it that does, with an error in the log; the
// turn then ends exactly on the target.
TEST(TurningGuard, ReplacesASpeedThatNeverMeetsTheTarget) {
    for (const auto& [mechanics, angle, expected] :
         {std::tuple{1, 90, 6.0f}, std::tuple{0, 180, 6.0f}}) {
        PuzzleBoard game(Level(3, 1, mechanics, angle), 3,
                         [](GameManagerPuzzle& board) { board.speedRotation = 7; });
        EXPECT_EQ(game.board->speedRotation, expected);
        ASSERT_EQ(game.ErrorLines(), 1);
        game.Arrange({{{0, 0, 0}}, {}, {}});
        SelectablePuzzle* ring = game.Top(0);
        ASSERT_TRUE(game.Move(0, 1));
        const bool flip = mechanics == 0;
        const float y =
            flip ? ring->GetTransform().LocalEulerAngles().y : ring->GetTransform().EulerAngles().y;
        EXPECT_EQ(Engine::RoundAngle(y), flip ? 180 : 90);
    }
}

// An orientation no speed can bring to the target (an upright ring in a flip
// level never reads 180) is lowered after a full turn instead of spinning for
// ever.
TEST(TurningGuard, LandsARingThatCanNeverMeetItsTarget) {
    PuzzleBoard game(Level(3, 1, 0, 180), 3, [](GameManagerPuzzle& board) {
        for (auto& ring : board.rings)
            ring->GetTransform().localRotation = Engine::Quat(1, 0, 0, 0);
    });
    EXPECT_EQ(game.ErrorLines(), 1) << "no speed works";
    game.Arrange({{{0, 0, 0}}, {}, {}});
    ASSERT_TRUE(game.Move(0, 1));
    EXPECT_EQ(game.Cell(1, 0), game.Rings().at(0));
    EXPECT_EQ(game.ErrorLines(), 2);
    EXPECT_NE(
        game.runner.runtime.log.Lines().back().text.find("cannot reach its turning target of 180"),
        std::string::npos);
}

}  // namespace
}  // namespace BoardTest
