#pragma once
// The orbit camera rig and the on-screen joystick. The rig circles a target
// point on a sphere: its vertical axis value is the camera's elevation above
// the target's level (degrees, limited to a range), its horizontal value the
// angle around the vertical (degrees); the camera always looks at the
// target. The joystick is a UI control whose values lie in [-1, 1].

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace Engine {

class OrbitCameraRig final : public ComponentOf<OrbitCameraRig, Behaviour> {
public:
    static const char* KindName() { return "OrbitCameraRig"; }

    Vec3 target{0};
    float radius = 7;
    // The vertical value's range; authored so every part of the board stays in view.
    float minVertical = -10;
    float maxVertical = 30;

    float VerticalAxisValue() const { return vertical_; }
    // Limits to [minVertical, maxVertical] and moves the camera at once.
    void SetVerticalAxisValue(float value);
    float HorizontalAxisValue() const { return horizontal_; }
    void SetHorizontalAxisValue(float degrees);

    void OnStart() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Place();
    float vertical_ = 0;
    float horizontal_ = 0;
};

// Press inside the round base and drag: the knob (the first child) follows,
// and the values say how far, up and right positive. Within the dead zone a
// value is 0; beyond it the rest of the way is scaled to reach 1 at the rim.
// A snapped axis reads only -1, 0 or 1. Letting go centres the stick.
class Joystick final : public ComponentOf<Joystick, Behaviour> {
public:
    static const char* KindName() { return "Joystick"; }

    float deadZone = 0.15f;  // a fraction of the base's radius
    bool snapHorizontal = false;
    bool snapVertical = false;
    // The knob slides only up and down (a stick with no sideways use).
    bool verticalOnly = false;

    float Vertical() const { return vertical_; }
    float Horizontal() const { return horizontal_; }
    bool IsHeld() const { return held_; }
    // Sets the values as a drag to this offset (in base radii) would.
    void Deflect(float right, float up);

    void OnFrame() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Release();
    void MoveKnob(float right, float up);
    float vertical_ = 0;
    float horizontal_ = 0;
    bool held_ = false;
};

}  // namespace Engine
