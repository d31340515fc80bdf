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
void PrintTo(const Shape& c, std::ostream* os) { *os << c.columns << " towers at " << c.screen.x << "x" << c.screen.y; }

std::string Name(const testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.columns) + "Towers" + std::to_string(int(info.param.screen.x)) +
           "x" + std::to_string(int(info.param.screen.y)) + (info.param.insets.top > 0 ? "Notched" : "");
}

// Every tower count on every shape the game is made for, from 9:21
// portrait to landscape, and a tall phone with a notch and a home bar.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (Engine::Vec2 screen : {Engine::Vec2(540, 960), Engine::Vec2(1080, 1920), Engine::Vec2(540, 1200),
                                Engine::Vec2(540, 1260), Engine::Vec2(960, 540), Engine::Vec2(440, 1040)}) {
        for (int columns : {3, 4, 5}) shapes.push_back({columns, screen});
    }
    for (int columns : {3, 5}) shapes.push_back({columns, {540, 1200}, {48, 34}});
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
    const Engine::Rect stickArea = game.Scene().Find("Hud/CameraStick")->GetComponent<Engine::UIRect>()->CanvasRect();
    const Engine::Vec2 stickFrom = game.runner.runtime.canvas.CanvasToScreen({stickArea.x, stickArea.y});
    const Engine::Vec2 stickTo = game.runner.runtime.canvas.CanvasToScreen(
        {stickArea.x + stickArea.width, stickArea.y + stickArea.height});
    Engine::Vec2 low(1e9f), high(-1e9f);
    for (const Engine::Vec3& point : points) {
        const Engine::Vec3 at = camera.WorldToScreenPoint(point, shape.screen);
        EXPECT_GT(at.z, 0);
        EXPECT_GE(at.x, 0);
        EXPECT_LE(at.x, shape.screen.x);
        EXPECT_GE(at.y, (shape.screen.y * framing->bands.top + shape.insets.top) * 0.99f) << "under the controls";
        EXPECT_LE(at.y, shape.screen.y * (1 - bottomBand * 0.99f) - shape.insets.bottom) << "off the bottom";
        EXPECT_FALSE(at.x >= stickFrom.x && at.x <= stickTo.x && at.y >= stickFrom.y && at.y <= stickTo.y)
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
    const Engine::Vec2 free(1 - 2 * framing->bands.side - stickColumn, 1 - framing->bands.top - framing->bands.bottom -
                                                             (shape.insets.top + shape.insets.bottom) / shape.screen.y);
    const Engine::Vec2 used = (high - low) / shape.screen / free;
    EXPECT_GT(std::max(used.x, used.y), 0.8f) << "the board is framed too small";
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, CameraFramingShapes, testing::ValuesIn(Shapes()), Name);

}  // namespace

// Tilted anywhere the stick allows, the back towers' poles and a ring lifted
// above them stay below the wall picture on screen (the picture stands
// behind them, so a view from below lifts them into it), and the picture's
// sides stand upright.
TEST(CameraFramingTilt, TheBackTowersStayBelowTheWallPictureAtEveryTilt) {
    for (Engine::Vec2 screen : {Engine::Vec2(540, 960), Engine::Vec2(1080, 1920), Engine::Vec2(540, 1200)}) {
        for (int columns : {4, 5}) {
            SCOPED_TRACE(std::to_string(columns) + " towers at " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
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
                const Engine::Vec3 wallBottom = at.Position() + at.Rotation() * Engine::Vec3(0, -at.localScale.y / 2, 0);
                const float wallY = camera.WorldToScreenPoint(wallBottom, screen).y;
                // Its sides upright on screen, not leaning (a stair on the edge).
                for (float side : {-0.5f, 0.5f}) {
                    const auto corner = [&](float up) {
                        return camera.WorldToScreenPoint(
                            at.Position() + at.Rotation() * (Engine::Vec3(side, up, 0) * at.localScale), screen);
                    };
                    EXPECT_NEAR(corner(-0.5f).x, corner(0.5f).x, 0.5f) << "the wall's side leans at tilt " << tilt;
                }
                for (int c = 0; c < columns; ++c) {
                    const Engine::Vec3 liftTop = game.board->positions[static_cast<size_t>(c)]->GetTransform().Position() +
                                                 Engine::Vec3(0, framing.ringHeight / 2, 0);
                    EXPECT_GT(camera.WorldToScreenPoint(liftTop, screen).y, wallY)
                        << "tower " << c << " runs into the wall at tilt " << tilt;
                }
            }
        }
    }
}
