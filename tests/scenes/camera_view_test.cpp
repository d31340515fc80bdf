/*
 * Starts a real puzzle scene without a window and checks what the player sees and touches as the
 * camera tilts. The tilt is set on the orbit rig or pulled through queued pointer input; in the
 * view test a frame must then run before anything is measured, because the framing refits the
 * board there. Visibility is judged by projecting mesh bounds to the screen, and the stick's area
 * by casting rays through it. Each test builds its own board, so no tilt or lifted ring carries
 * over.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/camera_control.h"
#include "board/game_manager_puzzle.h"
#include "board/selectable_puzzle.h"
#include "engine/core/headless.h"
#include "platform/orbit_camera.h"
#include "progress/keys.h"
#include "scenes/puzzle_scene.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

using Engine::GameObject;
using Engine::Vec3;

namespace {

struct Board {
    Engine::HeadlessRunner runner;
    Engine::Runtime& Runtime() { return runner.runtime; }

    // StartScene returns nullopt on success and an error otherwise. The check is an EXPECT because
    // a fatal ASSERT cannot be used in a constructor.
    explicit Board(const std::string& puzzle = "columns=5,colors=3") {
        EXPECT_EQ(Scenes::StartScene(Runtime(), puzzle), std::nullopt);
        runner.Frames(2);
    }
    Engine::Scene& Scene() { return Runtime().CurrentScene(); }
    Engine::OrbitCameraRig& Rig() { return *Scene().FindAll<Engine::OrbitCameraRig>().at(0); }
    Engine::Joystick& Stick() { return *Scene().FindAll<Engine::Joystick>().at(0); }
    Kelvaro::GameManagerPuzzle& Manager() {
        return *Scene().FindAll<Kelvaro::GameManagerPuzzle>().at(0);
    }

    // Every corner of the object's mesh bounds on screen.
    bool InView(const GameObject& object) {
        const auto* renderer = object.GetComponent<Engine::Renderer>();
        // An object without a mesh has nothing to show and counts as in view, so a true result
        // does not prove that something is drawn.
        if (renderer == nullptr || !renderer->mesh) return true;
        const Engine::Camera& camera = *Runtime().MainCamera();
        const glm::mat4 world = object.GetTransform().LocalToWorld();
        // The three low bits of the corner number choose the maximum or minimum on x, y and z:
        // corner 5, binary 101, takes the largest x, the smallest y and the largest z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 local{
                corner & 1 ? renderer->mesh->boundsMax.x : renderer->mesh->boundsMin.x,
                corner & 2 ? renderer->mesh->boundsMax.y : renderer->mesh->boundsMin.y,
                corner & 4 ? renderer->mesh->boundsMax.z : renderer->mesh->boundsMin.z};
            const Vec3 point = camera.WorldToScreenPoint(Vec3(world * glm::vec4(local, 1)),
                                                         Runtime().ScreenSize());
            // Depth is tested too, since a point behind the camera can still project to
            // coordinates inside the screen. Points exactly on the screen's edge count as in view.
            if (point.z <= 0 || point.x < 0 || point.y < 0 || point.x > Runtime().ScreenSize().x ||
                point.y > Runtime().ScreenSize().y) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

TEST(CameraView, EveryTowerRingAndTheWallStayInViewAcrossTheRigsRange) {
    Board board;
    // The small margin lets the last step run even if repeated float additions land just above the
    // highest tilt.
    for (float height = Scenes::kCameraLowest; height <= Scenes::kCameraHighest + 1e-4f;
         height += 1) {
        board.Rig().SetVerticalAxisValue(height);
        board.runner.Frames(1);  // the framing fits the board to the new tilt
        for (const auto& tower : board.Manager().towers) {
            if (tower && tower->ActiveInHierarchy()) {
                EXPECT_TRUE(board.InView(*tower)) << tower->Path() << " at " << height;
            }
        }
        EXPECT_TRUE(board.InView(*board.Scene().Find("Wall"))) << height;
        for (int column = 0; column < board.Manager().numberOfColumns; ++column) {
            for (int row = 0; row < board.Manager().numberOfRows; ++row) {
                const auto& ring =
                    board.Manager()
                        .selectable[static_cast<size_t>(column)][static_cast<size_t>(row)];
                if (ring) {
                    EXPECT_TRUE(board.InView(ring->GetGameObject()))
                        << ring->GetGameObject().Path() << " at " << height;
                }
            }
        }
    }
}

TEST(CameraView, TheCameraStaysAboveTheFloor) {
    Board board;
    board.Rig().SetVerticalAxisValue(Scenes::kCameraLowest);
    EXPECT_GT(board.Runtime().MainCamera()->GetTransform().Position().y, 0.2f);
}

TEST(CameraStick, NoColliderLiesBehindTheStickWhereverTheCameraIs) {
    Board board;
    // A ring lifted too, so its markers stand on the board.
    Engine::Ref<Kelvaro::SelectablePuzzle> top;
    // Later rows overwrite earlier ones, so this ends with the highest ring on the first tower,
    // skipping empty slots.
    for (const auto& ring : board.Manager().selectable[0]) {
        if (ring) top = ring;
    }
    ASSERT_TRUE(top);
    ASSERT_TRUE(board.runner.Tap(top->GetGameObject()));
    board.runner.Frames(30);
    // If no ring were up, the rays below would pass without ever meeting the markers.
    ASSERT_TRUE(board.Manager().isSthUp);
    const Engine::Rect stick = Scenes::kCameraStick;
    for (float elevation : {Scenes::kCameraLowest, 4.0f, Scenes::kCameraHighest}) {
        board.Rig().SetVerticalAxisValue(elevation);
        // A step of 0.125 is exact in binary, so both loops reach 1.0 and the stick's far edges: 9
        // by 9 points, or 81 rays for each tilt.
        for (float u = 0; u <= 1.0f; u += 0.125f) {
            for (float v = 0; v <= 1.0f; v += 0.125f) {
                const Engine::Vec2 point = board.Runtime().canvas.CanvasToScreen(
                    {stick.x + stick.width * u, stick.y + stick.height * v});
                const auto hit = board.Runtime().Raycast(board.Runtime().ScreenPointToRay(point));
                EXPECT_FALSE(hit) << "a collider of " << hit->collider->GetGameObject().Path()
                                  << " lies behind the stick at " << u << ", " << v
                                  << " (elevation " << elevation << ")";
            }
        }
    }
}

TEST(CameraStick, WorkingTheStickTiltsTheViewAndLiftsNoRing) {
    Board board;
    board.Runtime().Prefs().SetFloat(Kelvaro::Keys::CameraSensitivity(), 0.1f);
    const float before = board.Rig().VerticalAxisValue();
    const Engine::Rect stick = Scenes::kCameraStick;
    const Engine::Vec2 centre = board.Runtime().canvas.CanvasToScreen(stick.Center());
    const Engine::Vec2 down =
        board.Runtime().canvas.CanvasToScreen({stick.Center().x, stick.y + stick.height});
    // Press on the stick and pull it down to the rim for half a second.
    board.Runtime().QueueInput({Engine::InputEvent::Type::PointerDown, centre});
    // The press gets a frame of its own at the centre, where the stick has no deflection, so the
    // 30 frames after the move are the only ones that tilt.
    board.runner.Frames(1);
    board.Runtime().QueueInput({Engine::InputEvent::Type::PointerMove, down});
    board.runner.Frames(30);
    EXPECT_FLOAT_EQ(board.Stick().Vertical(), -1);
    // The axis runs against the stick: a full pull of -1 raises it by the sensitivity each frame,
    // 30 x 0.1 = 3 in all.
    EXPECT_NEAR(board.Rig().VerticalAxisValue(), before + 30 * 0.1f, 1e-3f);
    board.Runtime().QueueInput({Engine::InputEvent::Type::PointerUp, down});
    board.runner.Frames(2);
    EXPECT_EQ(board.Stick().Vertical(), 0);
    const float after = board.Rig().VerticalAxisValue();
    board.runner.Frames(10);
    EXPECT_EQ(board.Rig().VerticalAxisValue(), after);  // at rest, nothing moves

    // The same press and drag must not also reach the board, so the manager's flag, its selection
    // and every ring are checked separately.
    EXPECT_FALSE(board.Manager().isSthUp);
    EXPECT_FALSE(board.Manager().currentSelected);
    for (const auto& column : board.Manager().selectable) {
        for (const auto& ring : column) {
            if (ring) {
                EXPECT_FALSE(ring->isUp) << ring->GetGameObject().Path();
            }
        }
    }
}
