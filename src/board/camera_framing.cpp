#include "board/camera_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/game_manager_puzzle.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

using Engine::Vec3;

namespace {

// Room kept round the camera stick, in screen pixels.
constexpr float kStickRoom = 40;

}  // namespace

Vec3 FramedCameraPosition(const std::vector<Vec3>& points, const Engine::Quat& rotation,
                          float fieldOfViewDegrees, float aspect, const FramingBands& bands) {
    if (points.empty()) return Vec3(0);
    const Vec3 right = rotation * Vec3(1, 0, 0);
    const Vec3 up = rotation * Vec3(0, 1, 0);
    const Vec3 forward = rotation * Vec3(0, 0, 1);
    const float tanV = std::tan(glm::radians(fieldOfViewDegrees) / 2);
    const float tanH = tanV * aspect;
    // Slopes of the usable part of the view: x / z and y / z must stay
    // within [-toLeft, toRight] and [-low, high].
    const float toLeft = tanH * (1 - 2 * (bands.side + bands.leftExtra));
    const float toRight = tanH * (1 - 2 * (bands.side + bands.rightExtra));
    const float high = tanV * (1 - 2 * bands.top);
    const float low = tanV * (1 - 2 * bands.bottom);
    // With the camera at x * right + y * up - d * forward, each limit is
    // linear in (x, y, d): solve for the nearest d, then centre x and y.
    constexpr float kBig = std::numeric_limits<float>::max();
    float xLow = -kBig, xHigh = kBig, yLow = -kBig, yHigh = kBig;
    for (const Vec3& point : points) {
        const float px = glm::dot(point, right), py = glm::dot(point, up),
                    pz = glm::dot(point, forward);
        xLow = std::max(xLow, px - toRight * pz);
        xHigh = std::min(xHigh, px + toLeft * pz);
        yLow = std::max(yLow, py - high * pz);
        yHigh = std::min(yHigh, py + low * pz);
    }
    const float distance =
        std::max((xLow - xHigh) / (toLeft + toRight), (yLow - yHigh) / (high + low));
    const float x = ((xLow - toRight * distance) + (xHigh + toLeft * distance)) / 2;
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
                    for (float dz : {-ringRadius, ringRadius})
                        points.push_back(at + Vec3(dx, dy, dz));
            }
        }
    }
    if (const Engine::GameObject* wall = manager->wall.Get()) {
        const Engine::Transform& transform = wall->GetTransform();
        const Vec3 scale = transform.localScale;  // the wall stands at the top level
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f})
                points.push_back(transform.Position() +
                                 transform.Rotation() * (Vec3(sx, sy, 0) * scale));
    }
    return points;
}

void CameraFraming::OnStart() {
    GameManagerPuzzle* manager = board.Get();
    if (manager != nullptr && manager->numberOfColumns <= frontTowers) {
        if (shelf) shelf->SetActive(false);
        Engine::GameObject* wall = manager->wall.Get();
        float liftTop = -1e9f;
        for (int c = 0;
             c < manager->numberOfColumns && c < static_cast<int>(manager->positions.size()); ++c) {
            if (const Engine::GameObject* lift = manager->positions[static_cast<size_t>(c)].Get())
                liftTop = std::max(liftTop, lift->GetTransform().Position().y + ringHeight / 2);
        }
        if (wall != nullptr && liftTop > -1e9f) {
            Engine::Transform& transform = wall->GetTransform();
            const float bottom = liftTop + wallClearance;
            transform.localPosition.y =
                std::min(transform.localPosition.y, bottom + transform.localScale.y / 2);
        }
    }
    Frame();
}

bool CameraFraming::ArrangeTowers(bool oneRow) {
    GameManagerPuzzle* manager = board.Get();
    if (manager == nullptr || oneRow == inRow_) return true;
    const size_t columns = std::min({static_cast<size_t>(std::max(manager->numberOfColumns, 0)),
                                     manager->towers.size(), manager->positions.size()});
    if (builtBases_.size() != columns) {
        builtBases_.clear();
        for (size_t c = 0; c < columns; ++c) {
            const Engine::GameObject* tower = manager->towers[c].Get();
            builtBases_.push_back(tower != nullptr ? tower->GetTransform().Position() : Vec3(0));
        }
    }
    // Boards no wider than the front row already stand in one.
    if (columns <= static_cast<size_t>(std::max(frontTowers, 0)) || columns < 2) return true;
    if (manager->MoveUnderWay()) return false;
    // Left to right in column order, at the front row's spacing, centred.
    const float spacing =
        std::max(glm::length(builtBases_[1] - builtBases_[0]), 2 * ringRadius + 0.1f);
    const float middle = static_cast<float>(columns - 1) / 2;
    for (size_t c = 0; c < columns; ++c) {
        const Engine::GameObject* tower = manager->towers[c].Get();
        if (tower == nullptr) continue;
        const Vec3 target = oneRow ? Vec3((static_cast<float>(c) - middle) * spacing,
                                          builtBases_[0].y, builtBases_[0].z)
                                   : builtBases_[c];
        manager->ShiftColumn(static_cast<int>(c), target - tower->GetTransform().Position());
    }
    if (shelf) shelf->SetActive(!oneRow);
    if (Engine::GameObject* floor = stage.Get()) {
        Engine::Transform& transform = floor->GetTransform();
        if (!stageScale_) stageScale_ = transform.localScale;
        transform.localScale = *stageScale_;
        if (oneRow) {
            transform.localScale.x = std::max(
                stageScale_->x, static_cast<float>(columns - 1) * spacing + 2 * ringRadius + 0.6f);
        }
    }
    inRow_ = oneRow;
    return true;
}

void CameraFraming::PlaceWall(bool beside) {
    GameManagerPuzzle* manager = board.Get();
    Engine::GameObject* wall = manager != nullptr ? manager->wall.Get() : nullptr;
    if (wall == nullptr) return;
    Engine::Transform& transform = wall->GetTransform();
    if (!wallAbove_) wallAbove_ = transform.localPosition;
    if (!beside) {
        transform.localPosition = *wallAbove_;
        return;
    }
    // Right of the rightmost tower, its middle level with the towers'.
    float right = -1e9f, low = 1e9f, high = -1e9f;
    const size_t columns = std::min({static_cast<size_t>(std::max(manager->numberOfColumns, 0)),
                                     manager->towers.size(), manager->positions.size()});
    for (size_t c = 0; c < columns; ++c) {
        if (const Engine::GameObject* tower = manager->towers[c].Get()) {
            right = std::max(right, tower->GetTransform().Position().x + ringRadius);
            low = std::min(low, tower->GetTransform().Position().y);
        }
        if (const Engine::GameObject* lift = manager->positions[c].Get())
            high = std::max(high, lift->GetTransform().Position().y + ringHeight / 2);
    }
    if (right < -1e8f || high < -1e8f) return;
    const Engine::Vec3 scale = transform.localScale;
    transform.localPosition = {right + wallClearance + scale.x / 2,
                               std::max((low + high) / 2, low + scale.y / 2), wallAbove_->z};
}

void CameraFraming::Frame() {
    auto* camera = GetGameObject().GetComponent<Engine::Camera>();
    const Engine::Vec2 screen = GetRuntime().ScreenSize();
    if (camera == nullptr || screen.x <= 0 || screen.y <= 0) return;
    framedFor_ = screen;
    framedInsets_ = GetRuntime().canvas.safeInsets;
    const bool landscape = screen.x > screen.y;
    rowPending_ = !ArrangeTowers(landscape);
    PlaceWall(landscape);
    FaceWallToView(GetTransform().Rotation());
    const auto points = PointsToFrame();
    // The controls move off a notch or a home bar, and the board with them;
    // sideways the top bar takes a larger share of the height.
    FramingBands safeBands = bands;
    if (landscape) safeBands.top = std::max(safeBands.top, 0.18f);
    safeBands.side += std::max(std::max(framedInsets_.left, framedInsets_.right), 0.0f) / screen.x;
    safeBands.top += std::max(framedInsets_.top, 0.0f) / screen.y;
    safeBands.bottom += std::max(framedInsets_.bottom, 0.0f) / screen.y;
    if (points.empty()) return;
    Engine::Transform& transform = GetTransform();
    framedRotation_ = transform.Rotation();
    // Sideways the stick sits in a bottom corner (the left, or the right
    // when mirrored), not across the bottom: the board keeps beside its
    // column instead, and comes down to the margin.
    const Engine::UIRect* stickRect = stick ? stick->GetComponent<Engine::UIRect>() : nullptr;
    if (landscape && stickRect != nullptr && stick->ActiveInHierarchy()) {
        const Engine::Rect area = stickRect->CanvasRect();
        const auto& canvas = GetRuntime().canvas;
        const float stickLeft = canvas.CanvasToScreen({area.x, 0}).x - kStickRoom;
        const float stickRight = canvas.CanvasToScreen({area.x + area.width, 0}).x + kStickRoom;
        if (stickLeft + stickRight < screen.x) {
            safeBands.leftExtra = std::max(0.0f, stickRight / screen.x - safeBands.side);
        } else {
            safeBands.rightExtra = std::max(0.0f, 1 - stickLeft / screen.x - safeBands.side);
        }
        safeBands.bottom = FramingBands{}.bottom + std::max(framedInsets_.bottom, 0.0f) / screen.y;
    }
    const float aspect = screen.x / screen.y;
    transform.SetPosition(
        FramedCameraPosition(points, transform.Rotation(), camera->fieldOfView, aspect, safeBands));
    // Seen from below, the towers in front of the wall rise into its
    // picture: the wall goes up until they are clear, and the board is
    // framed again with it (the framing moves the camera a little, so more
    // than once). Sideways, likewise, the wall goes right.
    for (int pass = 0; pass < 3 && (landscape ? MoveWallBeside(transform.Position())
                                              : RaiseWallAbove(transform.Position()));
         ++pass) {
        transform.SetPosition(FramedCameraPosition(PointsToFrame(), transform.Rotation(),
                                                   camera->fieldOfView, aspect, safeBands));
    }
    framedPosition_ = transform.Position();
}

bool CameraFraming::MoveWallBeside(const Vec3& eye) {
    GameManagerPuzzle* manager = board.Get();
    Engine::GameObject* wall = manager != nullptr ? manager->wall.Get() : nullptr;
    if (wall == nullptr) return false;
    Engine::Transform& transform = wall->GetTransform();
    const Vec3 edge = transform.Position() - Vec3(transform.localScale.x / 2, 0, 0);
    // The towers' and lifted rings' points (the wall's own come last).
    std::vector<Vec3> points = PointsToFrame();
    if (points.size() <= 4) return false;
    points.resize(points.size() - 4);
    float needed = -1e9f;
    for (const Vec3& point : points) {
        if (point.z <= eye.z || point.z >= edge.z) continue;
        // Where the line from the eye past the point meets the wall's plane.
        needed =
            std::max(needed, point.x + (point.x - eye.x) * (edge.z - point.z) / (point.z - eye.z));
    }
    constexpr float kMargin = 0.2f;
    if (needed + kMargin <= edge.x + 1e-4f) return false;
    transform.localPosition.x += needed + kMargin - edge.x;
    return true;
}

void CameraFraming::FaceWallToView(const Engine::Quat& view) {
    GameManagerPuzzle* manager = board.Get();
    Engine::GameObject* wall = manager != nullptr ? manager->wall.Get() : nullptr;
    if (wall == nullptr) return;
    // Turned about its horizontal axis by the view's pitch, the picture lies
    // square to the view: its sides stand upright on screen instead of
    // leaning in a little, which drew as a stair on its edge.
    const Vec3 forward = view * Vec3(0, 0, 1);
    const float pitch = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    wall->GetTransform().localRotation = Engine::AngleAxis(pitch, {1, 0, 0});
}

bool CameraFraming::RaiseWallAbove(const Vec3& eye) {
    GameManagerPuzzle* manager = board.Get();
    Engine::GameObject* wall = manager != nullptr ? manager->wall.Get() : nullptr;
    if (wall == nullptr) return false;
    Engine::Transform& transform = wall->GetTransform();
    // The middle of the picture's lower edge.
    const Vec3 edge =
        transform.Position() + transform.Rotation() * Vec3(0, -transform.localScale.y / 2, 0);
    const float wallZ = edge.z;
    float needed = -1e9f;
    const size_t columns = std::min(static_cast<size_t>(std::max(manager->numberOfColumns, 0)),
                                    manager->positions.size());
    for (size_t c = 0; c < columns; ++c) {
        const Engine::GameObject* lift = manager->positions[c].Get();
        if (lift == nullptr) continue;
        const Vec3 top = lift->GetTransform().Position() + Vec3(0, ringHeight / 2, 0);
        if (top.z <= eye.z || top.z >= wallZ) continue;
        // Where the line from the eye over the lifted ring meets the wall.
        needed = std::max(needed, top.y + (top.y - eye.y) * (wallZ - top.z) / (top.z - eye.z));
    }
    constexpr float kMargin = 0.12f;
    const float bottom = edge.y;
    if (needed + kMargin <= bottom + 1e-4f) return false;
    transform.localPosition.y += needed + kMargin - bottom;
    return true;
}

void CameraFraming::OnLateFrame() {
    // A new screen shape, or the orbit rig has placed the camera anew.
    const Engine::Transform& transform = GetTransform();
    if (GetRuntime().ScreenSize() != framedFor_ ||
        GetRuntime().canvas.safeInsets != framedInsets_ ||
        transform.Rotation() != framedRotation_ || transform.Position() != framedPosition_ ||
        rowPending_) {
        Frame();
    }
}

void CameraFraming::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("board", board);
    visitor("shelf", shelf);
    visitor("stage", stage);
    visitor("frontTowers", frontTowers);
    visitor("stick", stick);
    visitor("wallClearance", wallClearance);
    visitor("ringRadius", ringRadius);
    visitor("ringHeight", ringHeight);
}

}  // namespace Kelvaro
