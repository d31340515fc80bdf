#pragma once
// Places the board's camera so every tower in play, its lift point and the
// wall picture fit the screen with a margin, whatever the window's shape
// (tall phones to landscape), and leaves the bands at the top and bottom
// that the controls use. The camera keeps its orientation; only its
// position changes, at start and whenever the screen's shape does. A board
// without back towers also drops the shelf and brings the wall down to just
// above the front lift points, so small boards are not framed around an
// empty middle. On a screen wider than tall the towers stand in one row
// and the wall beside them instead of above, so the board uses the width.

#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

#include <optional>
#include <vector>

namespace Kelvaro {

class GameManagerPuzzle;

// The part of the screen the board may use, as fractions of its size.
struct FramingBands {
    float top = 0.1f;      // kept for the controls above the board
    float bottom = 0.04f;  // kept clear at the bottom
    float side = 0.04f;    // kept clear at each side
    float leftExtra = 0;   // kept clear at the left besides (sideways, the stick's column)
    float rightExtra = 0;  // the same at the right (the stick of a left-handed layout)
};

// The camera position, for a camera of this orientation and vertical field
// of view on a screen of this aspect (width / height), from which every
// point lies inside the bands: the nearest such position, centred.
Engine::Vec3 FramedCameraPosition(const std::vector<Engine::Vec3>& points,
                                  const Engine::Quat& rotation, float fieldOfViewDegrees,
                                  float aspect, const FramingBands& bands);

class CameraFraming final : public Engine::ComponentOf<CameraFraming, Engine::Behaviour> {
public:
    static const char* KindName() { return "CameraFraming"; }

    Engine::Ref<GameManagerPuzzle> board;   // authored
    Engine::Ref<Engine::GameObject> shelf;  // authored: what the back towers stand on
    Engine::Ref<Engine::GameObject> stage;  // authored: the floor under the front row
    int frontTowers = 3;                    // authored: boards this wide use no back tower
    // Authored: the camera stick. Sideways it sits in a corner, so the board
    // may come down beside it; nothing of the board may lie behind it.
    Engine::Ref<Engine::GameObject> stick;
    float wallClearance = 0.45f;  // authored: lifted ring top to wall bottom
    float ringRadius = 0.5f;      // authored: half a ring's width
    float ringHeight = 0.36f;     // authored
    FramingBands bands;

    // What must stay in view: the active towers' bases, their lift points
    // with a lifted ring's size around them, and the wall's corners.
    std::vector<Engine::Vec3> PointsToFrame() const;

    void OnStart() override;
    void OnLateFrame() override;
    void Frame();
    void VisitFields(Engine::FieldVisitor& visitor) override;

    // Whether the towers stand in one row (sideways) rather than as built.
    bool InOneRow() const { return inRow_; }

private:
    // Sideways every tower comes down to the front row, spread along it;
    // upright they go back where they were built. Waits (false) while a
    // move is under way.
    bool ArrangeTowers(bool oneRow);
    // The wall above the towers (portrait) or beside them (landscape).
    void PlaceWall(bool beside);
    // Raises the wall until every lift point in front of it, a lifted ring
    // included, shows below its picture from `eye`; false when it was clear.
    bool RaiseWallAbove(const Engine::Vec3& eye);
    // Sideways: moves the wall right until every tower and lifted ring shows
    // left of its picture from `eye`; false when they were clear.
    bool MoveWallBeside(const Engine::Vec3& eye);
    // Turns the wall to lie square to a view of this orientation.
    void FaceWallToView(const Engine::Quat& view);
    std::optional<Engine::Vec3> wallAbove_;
    std::vector<Engine::Vec3> builtBases_;  // each column's tower as built
    std::optional<Engine::Vec3> stageScale_;
    bool inRow_ = false;
    bool rowPending_ = false;  // the shape wants the other arrangement, after this move
    Engine::Vec2 framedFor_{0};
    Engine::SafeInsets framedInsets_;
    Engine::Quat framedRotation_{1, 0, 0, 0};
    Engine::Vec3 framedPosition_{0};
};

}  // namespace Kelvaro
