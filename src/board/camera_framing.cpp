/*
 * Gathers the corner points of everything that must stay visible and solves for the closest camera
 * position that shows them all. OnStart first trims the scenery of small boards, then calls Frame,
 * which collects the points, widens the bands by the safe insets and moves the camera. Frame also
 * remembers the screen, insets, rotation and position it worked with, and OnLateFrame frames again
 * as soon as one of them differs. The column count is the board manager's, set from the level in
 * its OnStart, so the level's count is seen only after that has run.
 */
#include "board/camera_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/game_manager_puzzle.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

using Engine::Vec3;

Vec3 FramedCameraPosition(const std::vector<Vec3>& points, const Engine::Quat& rotation,
                          float fieldOfViewDegrees, float aspect, const FramingBands& bands) {
    if (points.empty()) return Vec3(0);
    const Vec3 right = rotation * Vec3(1, 0, 0);
    const Vec3 up = rotation * Vec3(0, 1, 0);
    const Vec3 forward = rotation * Vec3(0, 0, 1);
    const float tanV = std::tan(glm::radians(fieldOfViewDegrees) / 2);
    const float tanH = tanV * aspect;
    // Slopes of the usable part of the view: x / z and y / z must stay
    // within [-side, side] and [-low, high].
    const float side = tanH * (1 - 2 * bands.side);
    // The view is 2 * tanV high at depth 1, so a band of 0.1 takes 0.2 * tanV off its edge and
    // leaves a slope of 0.8 * tanV.
    const float high = tanV * (1 - 2 * bands.top);
    const float low = tanV * (1 - 2 * bands.bottom);
    // With the camera at x * right + y * up - d * forward, each limit is
    // linear in (x, y, d): solve for the nearest d, then centre x and y.
    constexpr float kBig = std::numeric_limits<float>::max();
    float xLow = -kBig, xHigh = kBig, yLow = -kBig, yHigh = kBig;
    for (const Vec3& point : points) {
        const float px = glm::dot(point, right), py = glm::dot(point, up), pz = glm::dot(point, forward);
        // In view space the point is (px - x, py - y, pz + d), so x must lie between px - side *
        // (pz + d) and px + side * (pz + d). The d terms are the same for all points, so keeping
        // the tightest remainder is enough.
        xLow = std::max(xLow, px - side * pz);
        xHigh = std::min(xHigh, px + side * pz);
        yLow = std::max(yLow, py - high * pz);
        yHigh = std::min(yHigh, py + low * pz);
    }
    // The interval for x opens by 2 * side per unit of d. Two points at px = -1 and 1 with pz = 0
    // and side = 0.5 give xLow = 1, xHigh = -1 and a distance of 2. The larger need of the two
    // axes wins, so both fit.
    const float distance =
        std::max((xLow - xHigh) / (2 * side), (yLow - yHigh) / (high + low));
    const float x = (xLow + xHigh) / 2;
    // Top and bottom slopes can differ, so d does not cancel here as it does for x.
    const float y = ((yLow - high * distance) + (yHigh + low * distance)) / 2;
    return x * right + y * up - distance * forward;
}

std::vector<Vec3> CameraFraming::PointsToFrame() const {
    std::vector<Vec3> points;
    const GameManagerPuzzle* manager = board.Get();
    if (manager == nullptr) return points;
    const size_t columns = std::min({static_cast<size_t>(std::max(manager->numberOfColumns, 0)),
                                     manager->towers.size(), manager->positions.size()});
    for (size_t c = 0; c < columns; ++c) {
        const Engine::GameObject* tower = manager->towers[c].Get();
        const Engine::GameObject* lift = manager->positions[c].Get();
        if (tower != nullptr) {
            const Vec3 base = tower->GetTransform().Position();
            for (float dx : {-ringRadius, ringRadius})
                for (float dz : {-ringRadius, ringRadius}) points.push_back(base + Vec3(dx, 0, dz));
        }
        if (lift != nullptr) {
            const Vec3 at = lift->GetTransform().Position();
            for (float dx : {-ringRadius, ringRadius}) {
                for (float dy : {-ringHeight / 2, ringHeight / 2})
                    for (float dz : {-ringRadius, ringRadius}) points.push_back(at + Vec3(dx, dy, dz));
            }
        }
    }
    if (const Engine::GameObject* wall = manager->wall.Get()) {
        const Engine::Transform& transform = wall->GetTransform();
        const Vec3 scale = transform.localScale;  // the wall stands at the top level
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f})
                points.push_back(transform.Position() + transform.Rotation() * (Vec3(sx, sy, 0) * scale));
    }
    return points;
}

void CameraFraming::OnStart() {
    GameManagerPuzzle* manager = board.Get();
    if (manager != nullptr && manager->numberOfColumns <= frontTowers) {
        if (shelf) shelf->SetActive(false);
        Engine::GameObject* wall = manager->wall.Get();
        // Stays at this value when no lift point exists, and the wall is then left alone.
        float liftTop = -1e9f;
        for (int c = 0; c < manager->numberOfColumns && c < static_cast<int>(manager->positions.size()); ++c) {
            if (const Engine::GameObject* lift = manager->positions[static_cast<size_t>(c)].Get())
                liftTop = std::max(liftTop, lift->GetTransform().Position().y + ringHeight / 2);
        }
        if (wall != nullptr && liftTop > -1e9f) {
            Engine::Transform& transform = wall->GetTransform();
            const float bottom = liftTop + wallClearance;
            // min can lower the wall but not raise it. A lift top of 3.18 plus 0.45 puts the
            // bottom at 3.63, and a wall 2 high is centred at 4.63.
            transform.localPosition.y = std::min(transform.localPosition.y, bottom + transform.localScale.y / 2);
        }
    }
    Frame();
}

void CameraFraming::Frame() {
    auto* camera = GetGameObject().GetComponent<Engine::Camera>();
    const Engine::Vec2 screen = GetRuntime().ScreenSize();
    if (camera == nullptr || screen.x <= 0 || screen.y <= 0) return;
    const auto points = PointsToFrame();
    // Nothing has been remembered yet at this point, so OnLateFrame still sees a difference and
    // tries again.
    if (points.empty()) return;
    framedFor_ = screen;
    framedInsets_ = GetRuntime().canvas.safeInsets;
    // The controls move off a notch or a home bar, and the board with them.
    FramingBands safeBands = bands;
    safeBands.top += std::max(framedInsets_.top, 0.0f) / screen.y;
    safeBands.bottom += std::max(framedInsets_.bottom, 0.0f) / screen.y;
    Engine::Transform& transform = GetTransform();
    framedRotation_ = transform.Rotation();
    transform.SetPosition(FramedCameraPosition(points, transform.Rotation(), camera->fieldOfView,
                                               screen.x / screen.y, safeBands));
    // Read back from the transform, since OnLateFrame compares exactly.
    framedPosition_ = transform.Position();
}

void CameraFraming::OnLateFrame() {
    // A new screen shape, or the orbit rig has placed the camera anew.
    const Engine::Transform& transform = GetTransform();
    if (GetRuntime().ScreenSize() != framedFor_ || GetRuntime().canvas.safeInsets != framedInsets_ || transform.Rotation() != framedRotation_ ||
        transform.Position() != framedPosition_) {
        Frame();
    }
}

void CameraFraming::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("board", board);
    visitor("shelf", shelf);
    visitor("frontTowers", frontTowers);
    visitor("wallClearance", wallClearance);
    visitor("ringRadius", ringRadius);
    visitor("ringHeight", ringHeight);
}

}  // namespace Kelvaro
