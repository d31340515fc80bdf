// The authored puzzle scenes and the --puzzle start.
#include <gtest/gtest.h>

#include <ostream>

#include "board/board_fixture.h"
#include "scenes/puzzle_scene.h"
#include "scenes/start.h"

namespace {

using BoardTest::Level;
using BoardTest::PlacedRing;
using BoardTest::PuzzleBoard;

// The parameter is the number of columns in play, so each check in the test body runs once per
// board width.
class Framing : public testing::TestWithParam<int> {};

// Every slot of every tower in play can be pressed: a full board's rings
// are all on screen and a press on each one's centre reaches that ring.
TEST_P(Framing, EveryRingOfAFullBoardTakesItsPress) {
    const int columns = GetParam();
    PuzzleBoard game(Level(columns, columns, 1, 90));
    std::vector<std::vector<PlacedRing>> towers;
    // Each column gets three rings, rows 0 to 2, so 3 columns hold 9 rings and 5 columns hold 15.
    for (int c = 0; c < columns; ++c) towers.push_back({{c, 0}, {c, 1}, {c, 2}});
    game.Arrange(towers);
    const Engine::Vec2 screen = game.runner.runtime.ScreenSize();
    for (Kelvaro::SelectablePuzzle* ring : game.Rings()) {
        const auto point = game.runner.ScreenPointOf(ring->GetGameObject());
        ASSERT_TRUE(point.has_value());
        // The centre must lie more than 20 units inside every edge of the screen, not merely on
        // it, so a ring at the border still leaves room for a finger.
        EXPECT_GT(point->x, 20);
        EXPECT_LT(point->x, screen.x - 20);
        EXPECT_GT(point->y, 20);
        EXPECT_LT(point->y, screen.y - 20);
        // The ray goes back through the ring's own screen point. Comparing addresses demands that
        // very object, so a neighbour or another collider standing in front fails the test even if
        // it looks the same.
        const auto hit = game.runner.runtime.Raycast(game.runner.runtime.ScreenPointToRay(*point));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->GetGameObject(), &ring->GetGameObject())
            << "column " << ring->column << " row " << ring->row;
    }
    Engine::Camera& camera = *game.runner.runtime.MainCamera();
    // The loop stops at the columns in play, because the scene authors six positions whatever the
    // level uses.
    for (int c = 0; c < columns; ++c) {
        const Engine::Vec3 lift =
            camera.WorldToScreenPoint(game.board->positions[c]->GetTransform().Position(), screen);
        EXPECT_GT(lift.y, 20) << "lift point " << c;
        // A point behind the camera can still project to plausible x and y values; a positive
        // depth rules that out.
        EXPECT_GT(lift.z, 0);
    }
    // These are the authored templates, not the dealt rings checked above. Each must project left
    // or right of the screen, or it would show as a stray ring beside the board.
    for (auto& ring : game.board->rings) {
        const Engine::Vec3 at = camera.WorldToScreenPoint(ring->GetTransform().Position(), screen);
        EXPECT_TRUE(at.x < 0 || at.x > screen.x) << "templates stay out of view";
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, Framing, testing::Values(3, 4, 5));

TEST(PuzzleScene, AuthoredForThreeSlicesAndFiveColours) {
    PuzzleBoard game(Level(3, 2, 1, 90));
    Kelvaro::GameManagerPuzzle& board = *game.board;
    EXPECT_EQ(board.numberOfRows, 3);
    // This has to stop the test on failure, since the loop below indexes the three entries.
    ASSERT_EQ(board.rings.size(), 3u);
    for (int part = 0; part < 3; ++part) {
        // A template's index is its slice number, so reordering the list would put the wrong part
        // of the picture on a ring.
        EXPECT_EQ(board.rings[part]->GetComponent<Kelvaro::SelectablePuzzle>()->imagePart, part);
        EXPECT_NE(board.rings[part]->Child(0)->GetComponent<Engine::Renderer>(), nullptr)
            << "picture face";
    }
    ASSERT_EQ(board.color.size(), 5u);
    // Starting j at i + 1 compares each pair once, 10 pairs for five colours. Two equal colours
    // would make their rings look alike.
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = i + 1; j < 5; ++j) EXPECT_FALSE(board.color[i] == board.color[j]);
    EXPECT_TRUE(board.material && board.material->transparent);
    EXPECT_EQ(board.stars.size(), 3u);
    EXPECT_EQ(board.sprays.size(), 3u);
    EXPECT_EQ(board.animator.size(), 6u);
    EXPECT_EQ(board.animState.size(), 4u);
    EXPECT_EQ(board.towers.size(), 6u);
    EXPECT_EQ(board.positions.size(), 6u);
    EXPECT_FALSE(board.buttonsToHide.empty());
    // The check takes the templates' authored rotation and the board's own speed, so changing
    // either value in the scene is tested here.
    EXPECT_TRUE(board.TurningMeetsTargets(Scenes::RingTemplateRotation(), board.speedRotation));
}

// One option text with the level expected from it. When ok is false the other expectations are not
// read, which is why the refused cases carry zeros.
struct OptionCase {
    const char* text;
    bool ok;
    int columns, colors, mechanics, angle;
    bool hard;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class PuzzleOption : public testing::TestWithParam<OptionCase> {};

TEST_P(PuzzleOption, FillsTheLevelOrSaysWhatIsWrong) {
    const OptionCase& param = GetParam();
    Kelvaro::MenuManagerPuzzleRecords::LevelData level;
    // Known values are set first so that an entry left out of the text can be seen to keep them:
    // "mechanics=0,angle=180" must still give 3 columns and 2 colours. The hard flag is not set
    // here, so those cases rely on a new LevelData having it false.
    level.numberOfColumns = 3;
    level.numberOfColors = 2;
    level.mechanics = 1;
    level.rotationAngle = 90;
    const auto error = Scenes::ParsePuzzleOption(param.text, level);
    EXPECT_EQ(!error.has_value(), param.ok) << error.value_or("");
    // After a refusal the level's contents are not checked, so callers should not count on them.
    if (!param.ok) return;
    EXPECT_EQ(level.numberOfColumns, param.columns);
    EXPECT_EQ(level.numberOfColors, param.colors);
    EXPECT_EQ(level.mechanics, param.mechanics);
    EXPECT_EQ(level.rotationAngle, param.angle);
    EXPECT_EQ(level.isHard, param.hard);
}

// The accepted texts fix the grammar: a bare "hard" means true, a later entry wins over an earlier
// one ("hard=1,hard=false" gives false), and empty entries between or after commas are skipped.
// Five columns pass with 4 colours but not with 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, PuzzleOption,
    testing::Values(OptionCase{"columns=4,colors=3,mechanics=1,angle=90,hard", true, 4, 3, 1, 90,
                               true},
                    OptionCase{"mechanics=0,angle=180", true, 3, 2, 0, 180, false},
                    OptionCase{"hard=1,hard=false", true, 3, 2, 1, 90, false},
                    OptionCase{"columns=5,,colors=4,", true, 5, 4, 1, 90, false},
                    // What the content check refuses in a chapter.
                    OptionCase{"columns=5,colors=5", false, 0, 0, 0, 0, false},
                    OptionCase{"mechanics=2", false, 0, 0, 0, 0, false},
                    OptionCase{"", true, 3, 2, 1, 90, false},
                    OptionCase{"columns=four", false, 0, 0, 0, 0, false},
                    OptionCase{"columns=", false, 0, 0, 0, 0, false},
                    OptionCase{"colours=3", false, 0, 0, 0, 0, false},
                    OptionCase{"hard=yes", false, 0, 0, 0, 0, false},
                    OptionCase{"angle=9x", false, 0, 0, 0, 0, false},
                    OptionCase{"money=abc", false, 0, 0, 0, 0, false}));

TEST(StartScene, OpensTheBootSceneOrAPuzzleBoard) {
    {
        // Each block has its own runner, so no scene from one start can be mistaken for the result
        // of the next.
        Engine::HeadlessRunner runner;
        EXPECT_FALSE(Scenes::StartScene(runner.runtime, ""));
        EXPECT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kBootScene);
    }
    {
        Engine::HeadlessRunner runner;
        EXPECT_FALSE(Scenes::StartScene(
            runner.runtime, "columns=4,colors=3,mechanics=1,angle=90,hard,chapter=Letters"));
        EXPECT_EQ(runner.runtime.CurrentScene().Index(), Scenes::kHardPuzzleScene);
        // The level is static data, which is how the start options reach the board without being
        // passed to the scene.
        const auto& level = Kelvaro::MenuManagerPuzzleRecords::levelData;
        EXPECT_EQ(level.chapterName, "Letters");
        EXPECT_TRUE(level.ringMaterial && level.ringPicture && level.wallPicture);
        runner.Frames(1);
        auto* board = runner.runtime.CurrentScene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
        EXPECT_EQ(board->numberOfColumns, 4);
        EXPECT_TRUE(board->yRotation);
        // Slots may be empty, so only those holding a ring are counted. Three colours of three
        // slices make 9.
        int rings = 0;
        for (auto& tower : board->selectable)
            for (auto& ring : tower) rings += static_cast<bool>(ring);
        EXPECT_EQ(rings, 9);
    }
    {
        Engine::HeadlessRunner runner;
        const auto error = Scenes::StartScene(runner.runtime, "columns=4,speed=2");
        ASSERT_TRUE(error.has_value());
        // The message must name the refused key, and the valid "columns=4" before it does not save
        // the text: no scene is opened.
        EXPECT_NE(error->find("speed"), std::string::npos);
        EXPECT_FALSE(runner.runtime.HasCurrentScene());
    }
}

}  // namespace

namespace {

// The ring meshes are drawn in the templates' turned frame; on the board a
// ring stands upright, 0.36 high, with the picture's front toward the camera.
TEST(PuzzleScene, RingsStandUprightWithThePictureInFront) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);  // then replace two meshes by known ones
    auto band = std::make_shared<Engine::Mesh>();
    band->name = "ringBand1";
    // The two vertices sit at opposite heights, 0.125 and -0.125, one at the front and one at the
    // side, so a flip, a wrong turn or a wrong height each moves at least one of them.
    band->vertices = {{{0, 0.125f, -0.5f}, {0, 0, -1}, {0.5f, 0.667f}},
                      {{0.5f, -0.125f, 0}, {1, 0, 0}, {0.75f, 0.333f}}};
    runner.runtime.assets.Add(band);
    // The copy keeps the same vertices, so one set of expected values serves both the ring and its
    // child.
    auto ring = std::make_shared<Engine::Mesh>(*band);
    ring->name = "ring";
    runner.runtime.assets.Add(ring);
    Scenes::RegisterAll(runner.runtime);
    Kelvaro::MenuManagerPuzzleRecords::levelData = Scenes::DefaultPuzzleLevel(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
    runner.Frames(1);
    auto* board = runner.runtime.CurrentScene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
    for (Engine::GameObject* object : {board->rings[1].Get(), board->rings[1]->Child(0)}) {
        const auto* mesh = object->GetComponent<Engine::Renderer>()->mesh.get();
        ASSERT_NE(mesh, nullptr);
        const Engine::Quat turn = object->GetTransform().Rotation();
        // Only the rotation is applied, and a rotation cannot change lengths. Going from 0.125 to
        // 0.18 must therefore already be in the renderer's mesh, whose heights are 1.44 times the
        // registered ones.
        const Engine::Vec3 top = turn * mesh->vertices[0].position;
        const Engine::Vec3 side = turn * mesh->vertices[1].position;
        EXPECT_NEAR(glm::distance(top, Engine::Vec3(0, 0.18f, -0.5f)), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(side, Engine::Vec3(0.5f, -0.18f, 0)), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(turn * mesh->vertices[0].normal, Engine::Vec3(0, 0, -1)), 0,
                    1e-5f);
        // Reshaping the mesh must leave the texture coordinates alone, or the picture would shift
        // on the ring.
        EXPECT_EQ(mesh->vertices[0].uv, band->vertices[0].uv);
    }
}

}  // namespace
