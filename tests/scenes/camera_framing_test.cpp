// The board's camera framing on every window shape the game supports.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/camera_framing.h"
#include "platform/orbit_camera.h"

namespace {

using BoardTest::Level;
using BoardTest::PuzzleBoard;

struct Shape {
    int columns;
    Engine::Vec2 screen;
    Engine::SafeInsets insets{};  // a notch and a home bar, in screen pixels
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Shape& c, std::ostream* os) {
    *os << c.columns << " towers at " << c.screen.x << "x" << c.screen.y;
}

std::string Name(const testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.columns) + "Towers" +
           std::to_string(int(info.param.screen.x)) + "x" +
           std::to_string(int(info.param.screen.y)) +
           (info.param.insets.top > 0    ? "Notched"
            : info.param.insets.left > 0 ? "SideNotch"
                                         : "");
}

// Every tower count on every shape the game is made for, from 9:21
// portrait to landscape, and a tall phone with a notch and a home bar.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (Engine::Vec2 screen :
         {Engine::Vec2(540, 960), Engine::Vec2(1080, 1920), Engine::Vec2(540, 1200),
          Engine::Vec2(540, 1260), Engine::Vec2(960, 540), Engine::Vec2(440, 1040),
          Engine::Vec2(844, 390), Engine::Vec2(1920, 1080)}) {
        for (int columns : {3, 4, 5}) shapes.push_back({columns, screen});
    }
    for (int columns : {3, 5}) shapes.push_back({columns, {540, 1200}, {48, 34}});
    // A phone held sideways: the notch at one side, the home bar below.
    for (int columns : {4, 5}) shapes.push_back({columns, {844, 390}, {0, 21, 47, 47}});
    return shapes;
}

class CameraFramingShapes : public testing::TestWithParam<Shape> {};

// Every tower base and lift point in play, with a ring's size around it,
// and the wall's corners stay inside the view, clear of the top band the
// controls use; and the board fills the view along one axis.
TEST_P(CameraFramingShapes, KeepsTheBoardInViewAndUsesTheScreen) {
    const Shape shape = GetParam();
    PuzzleBoard game(Level(shape.columns, 2, 1, 90));
    game.runner.runtime.SetScreenSize(shape.screen);
    game.runner.runtime.canvas.safeInsets = shape.insets;
    game.runner.Frames(2);
    Engine::Camera& camera = *game.runner.runtime.MainCamera();
    auto* framing = camera.GetGameObject().GetComponent<Kelvaro::CameraFraming>();
    ASSERT_NE(framing, nullptr);
    const auto points = framing->PointsToFrame();
    // Four corners per base, eight per lift point, four for the wall.
    ASSERT_EQ(points.size(), static_cast<size_t>(shape.columns) * 12 + 4);
    // Upright the stick keeps a band across the bottom; sideways it sits in
    // a corner, and the board may come down beside it.
    const bool sideways = shape.screen.x > shape.screen.y;
    const float bottomBand = sideways ? Kelvaro::FramingBands{}.bottom : framing->bands.bottom;
    const Engine::Rect stickArea =
        game.Scene().Find("Hud/CameraStick")->GetComponent<Engine::UIRect>()->CanvasRect();
    const Engine::Vec2 stickFrom =
        game.runner.runtime.canvas.CanvasToScreen({stickArea.x, stickArea.y});
    const Engine::Vec2 stickTo = game.runner.runtime.canvas.CanvasToScreen(
        {stickArea.x + stickArea.width, stickArea.y + stickArea.height});
    Engine::Vec2 low(1e9f), high(-1e9f);
    for (const Engine::Vec3& point : points) {
        const Engine::Vec3 at = camera.WorldToScreenPoint(point, shape.screen);
        EXPECT_GT(at.z, 0);
        EXPECT_GE(at.x, shape.insets.left);
        EXPECT_LE(at.x, shape.screen.x - shape.insets.right);
        EXPECT_GE(at.y, (shape.screen.y * framing->bands.top + shape.insets.top) * 0.99f)
            << "under the controls";
        EXPECT_LE(at.y, shape.screen.y * (1 - bottomBand * 0.99f) - shape.insets.bottom)
            << "off the bottom";
        EXPECT_FALSE(at.x >= stickFrom.x && at.x <= stickTo.x && at.y >= stickFrom.y &&
                     at.y <= stickTo.y)
            << "behind the camera stick";
        low = glm::min(low, Engine::Vec2(at));
        high = glm::max(high, Engine::Vec2(at));
    }
    // No tower, base or lifted ring shows on the wall picture.
    Engine::Vec2 wallLow(1e9f), wallHigh(-1e9f);
    for (size_t i = points.size() - 4; i < points.size(); ++i) {
        const Engine::Vec3 at = camera.WorldToScreenPoint(points[i], shape.screen);
        wallLow = glm::min(wallLow, Engine::Vec2(at));
        wallHigh = glm::max(wallHigh, Engine::Vec2(at));
    }
    for (size_t i = 0; i + 4 < points.size(); ++i) {
        const Engine::Vec3 at = camera.WorldToScreenPoint(points[i], shape.screen);
        EXPECT_FALSE(at.x > wallLow.x && at.x < wallHigh.x && at.y > wallLow.y && at.y < wallHigh.y)
            << "point " << i << " shows on the wall picture";
    }
    // Of the screen the bands leave to the board (sideways less the stick's
    // column).
    const float stickColumn = sideways ? stickTo.x / shape.screen.x : 0;
    const Engine::Vec2 free(1 - 2 * framing->bands.side - stickColumn,
                            1 - framing->bands.top - framing->bands.bottom -
                                (shape.insets.top + shape.insets.bottom) / shape.screen.y);
    const Engine::Vec2 used = (high - low) / shape.screen / free;
    EXPECT_GT(std::max(used.x, used.y), 0.8f) << "the board is framed too small";
    // Sideways the towers stand in one row, so the board spans the width.
    if (sideways) {
        EXPECT_TRUE(framing->InOneRow() || shape.columns <= framing->frontTowers);
        EXPECT_GT(used.x, 0.8f) << "the board leaves the width unused";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, CameraFramingShapes, testing::ValuesIn(Shapes()), Name);

}  // namespace

// Tilted anywhere the stick allows, the back towers' poles and a ring lifted
// above them stay below the wall picture on screen (the picture stands
// behind them, so a view from below lifts them into it), and the picture's
// sides stand upright.
TEST(CameraFramingTilt, TheBackTowersStayBelowTheWallPictureAtEveryTilt) {
    for (Engine::Vec2 screen :
         {Engine::Vec2(540, 960), Engine::Vec2(1080, 1920), Engine::Vec2(540, 1200)}) {
        for (int columns : {4, 5}) {
            SCOPED_TRACE(std::to_string(columns) + " towers at " + std::to_string(int(screen.x)) +
                         "x" + std::to_string(int(screen.y)));
            PuzzleBoard game(Level(columns, 2, 1, 90));
            game.runner.runtime.SetScreenSize(screen);
            Engine::Camera& camera = *game.runner.runtime.MainCamera();
            auto& rig = *camera.GetGameObject().GetComponent<Engine::OrbitCameraRig>();
            auto& framing = *camera.GetGameObject().GetComponent<Kelvaro::CameraFraming>();
            const Engine::GameObject& wall = *game.board->wall;
            for (float tilt = rig.minVertical; tilt <= rig.maxVertical; tilt += 5) {
                rig.SetVerticalAxisValue(tilt);
                game.runner.Frames(1);
                const Engine::Transform& at = wall.GetTransform();
                const Engine::Vec3 wallBottom =
                    at.Position() + at.Rotation() * Engine::Vec3(0, -at.localScale.y / 2, 0);
                const float wallY = camera.WorldToScreenPoint(wallBottom, screen).y;
                // Its sides upright on screen, not leaning (a stair on the edge).
                for (float side : {-0.5f, 0.5f}) {
                    const auto corner = [&](float up) {
                        return camera.WorldToScreenPoint(
                            at.Position() +
                                at.Rotation() * (Engine::Vec3(side, up, 0) * at.localScale),
                            screen);
                    };
                    EXPECT_NEAR(corner(-0.5f).x, corner(0.5f).x, 0.5f)
                        << "the wall's side leans at tilt " << tilt;
                }
                for (int c = 0; c < columns; ++c) {
                    const Engine::Vec3 liftTop =
                        game.board->positions[static_cast<size_t>(c)]->GetTransform().Position() +
                        Engine::Vec3(0, framing.ringHeight / 2, 0);
                    EXPECT_GT(camera.WorldToScreenPoint(liftTop, screen).y, wallY)
                        << "tower " << c << " runs into the wall at tilt " << tilt;
                }
            }
        }
    }
}

// Sideways, tilted anywhere the stick allows, the row of towers and a ring
// lifted above any of them stay in view and off the wall picture beside them.
TEST(CameraFramingTilt, SidewaysTheRowStaysInViewAndBesideTheWallAtEveryTilt) {
    for (Engine::Vec2 screen :
         {Engine::Vec2(844, 390), Engine::Vec2(960, 540), Engine::Vec2(1920, 1080)}) {
        for (int columns : {4, 5}) {
            SCOPED_TRACE(std::to_string(columns) + " towers at " + std::to_string(int(screen.x)) +
                         "x" + std::to_string(int(screen.y)));
            PuzzleBoard game(Level(columns, 2, 1, 90));
            game.runner.runtime.SetScreenSize(screen);
            Engine::Camera& camera = *game.runner.runtime.MainCamera();
            auto& rig = *camera.GetGameObject().GetComponent<Engine::OrbitCameraRig>();
            auto& framing = *camera.GetGameObject().GetComponent<Kelvaro::CameraFraming>();
            for (float tilt = rig.minVertical; tilt <= rig.maxVertical; tilt += 5) {
                rig.SetVerticalAxisValue(tilt);
                game.runner.Frames(1);
                const auto points = framing.PointsToFrame();
                Engine::Vec2 wallLow(1e9f), wallHigh(-1e9f);
                for (size_t i = points.size() - 4; i < points.size(); ++i) {
                    const Engine::Vec3 at = camera.WorldToScreenPoint(points[i], screen);
                    wallLow = glm::min(wallLow, Engine::Vec2(at));
                    wallHigh = glm::max(wallHigh, Engine::Vec2(at));
                }
                for (size_t i = 0; i + 4 < points.size(); ++i) {
                    const Engine::Vec3 at = camera.WorldToScreenPoint(points[i], screen);
                    EXPECT_TRUE(at.x >= 0 && at.x <= screen.x && at.y >= 0 && at.y <= screen.y)
                        << "point " << i << " leaves the screen at tilt " << tilt;
                    EXPECT_FALSE(at.x > wallLow.x && at.x < wallHigh.x && at.y > wallLow.y &&
                                 at.y < wallHigh.y)
                        << "point " << i << " shows on the wall picture at tilt " << tilt;
                }
            }
        }
    }
}

// Turned sideways mid-level and back, the towers change places but the game
// does not: every ring still sits in its slot on its own tower, the saved
// position reads the same, a move still lands, and an undo flies the ring
// back to its old slot where that tower now stands.
TEST(CameraFramingTurn, TurningTheScreenMidLevelMovesTheRingsWithTheirTowers) {
    const Engine::Vec2 upright(540, 960), sideways(844, 390);
    PuzzleBoard game(Level(5, 4, 1, 90));
    game.runner.runtime.SetScreenSize(upright);
    game.runner.Frames(2);
    auto& framing =
        *game.runner.runtime.MainCamera()->GetGameObject().GetComponent<Kelvaro::CameraFraming>();
    ASSERT_FALSE(framing.InOneRow());
    std::vector<Engine::Vec3> built;
    for (int c = 0; c < 5; ++c)
        built.push_back(game.board->towers.at(c)->GetTransform().Position());
    const auto everyRingInItsSlot = [&] {
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < game.Height(c); ++r) {
                const Engine::Vec3 at = game.Cell(c, r)->GetTransform().Position();
                EXPECT_LT(glm::length(at - game.SlotPosition(c, r + 1)), 1e-3f)
                    << "ring " << r << " of tower " << c;
            }
        }
    };

    const Kelvaro::SavedPosition before = game.board->CurrentPosition();
    game.runner.runtime.SetScreenSize(sideways);
    game.runner.Frames(2);
    ASSERT_TRUE(framing.InOneRow());
    for (int c = 1; c < 5; ++c) {
        const Engine::Vec3 left = game.board->towers.at(c - 1)->GetTransform().Position();
        const Engine::Vec3 at = game.board->towers.at(c)->GetTransform().Position();
        EXPECT_NEAR(at.y, left.y, 1e-4f);
        EXPECT_NEAR(at.z, left.z, 1e-4f);
        EXPECT_GT(at.x, left.x) << "the row runs left to right in column order";
    }
    EXPECT_FALSE(framing.shelf->ActiveSelf());
    everyRingInItsSlot();
    EXPECT_EQ(game.board->CurrentPosition(), before);

    bool moved = false;
    for (int from = 0; from < 5 && !moved; ++from) {
        for (int to = 0; to < 5 && !moved; ++to) {
            if (to != from && game.Height(from) > 0 && game.Height(to) < game.board->numberOfRows)
                moved = game.Move(from, to);
        }
    }
    ASSERT_TRUE(moved);
    game.runner.Frames(2);
    everyRingInItsSlot();

    game.runner.runtime.SetScreenSize(upright);
    game.runner.Frames(2);
    EXPECT_FALSE(framing.InOneRow());
    EXPECT_TRUE(framing.shelf->ActiveSelf());
    for (int c = 0; c < 5; ++c)
        EXPECT_LT(glm::length(game.board->towers.at(c)->GetTransform().Position() - built[c]),
                  1e-4f);
    everyRingInItsSlot();

    game.board->Undo();
    ASSERT_TRUE(game.RunUntil([&] { return !game.board->MoveUnderWay(); }));
    game.runner.Frames(1);
    everyRingInItsSlot();
    EXPECT_EQ(game.board->CurrentPosition(), before);
}
