/*
 * Holds two components: a rig that keeps its transform on a sphere around a target and turned
 * toward it, and an on-screen stick that turns the pointer's position into two axis values. The
 * rig's setters bring an angle into range, then Place works out position and rotation anew. The
 * stick follows the pointer frame by frame, and Deflect sets both the knob and the axis values
 * from one push, so letting go is simply a push of zero.
 */
#include "platform/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/engine/engine.h"

namespace Engine {

namespace {

// What lies past the dead zone is stretched to start at 0, so the output does not jump at its
// edge: with deadZone 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. With `snap` it is a full 1 or -1
// instead. A deadZone of 1 would divide by zero, so it gives 0.
float ApplyDeadZone(float value, float deadZone, bool snap) {
    const float size = std::abs(value);
    if (size <= deadZone) return 0;
    if (snap) return value > 0 ? 1.0f : -1.0f;
    const float scaled = deadZone < 1 ? (size - deadZone) / (1 - deadZone) : 0.0f;
    return std::copysign(std::min(1.0f, scaled), value);
}

}  // namespace

// --- Orbit camera rig ---

void OrbitCameraRig::SetVerticalAxisValue(float value) {
    // The limits may come in either order, but std::clamp needs low <= high. It would also let NaN
    // through, which is caught before it.
    const float low = std::min(minVertical, maxVertical), high = std::max(minVertical, maxVertical);
    vertical_ = std::isnan(value) ? low : std::clamp(value, low, high);
    Place();
}

void OrbitCameraRig::SetHorizontalAxisValue(float degrees) {
    horizontal_ = std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
    Place();
}

void OrbitCameraRig::OnStart() { SetVerticalAxisValue(vertical_); }

void OrbitCameraRig::Place() {
    // On the sphere around the target; never quite overhead, so the view
    // keeps its up direction.
    const float elevation = glm::radians(std::clamp(vertical_, -85.0f, 85.0f));
    const float height = radius * std::sin(elevation);
    const float across = radius * std::cos(elevation);
    const float yaw = glm::radians(horizontal_);
    // With radius 10, vertical 30 and horizontal 0 this is 5 above the target and about 8.66
    // behind it on z, looking along +z.
    const Vec3 position = target + Vec3(-std::sin(yaw) * across, height, -std::cos(yaw) * across);
    const Vec3 look = glm::normalize(target - position);
    // Rounding can push the value just past 1, where asin gives NaN. Pitch is positive when
    // looking down.
    const float pitch = glm::degrees(std::asin(std::clamp(-look.y, -1.0f, 1.0f)));
    const float heading = glm::degrees(std::atan2(look.x, look.z));
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(QuatFromEuler({pitch, heading, 0}));
}

void OrbitCameraRig::VisitFields(FieldVisitor& visitor) {
    visitor("target", target);
    visitor("radius", radius);
    visitor("minVertical", minVertical);
    visitor("maxVertical", maxVertical);
    // Visited as copies, so a changed value goes through its setter; the limits come first, so it
    // is clamped to the new ones.
    float vertical = vertical_, horizontal = horizontal_;
    visitor("verticalAxisValue", vertical);
    visitor("horizontalAxisValue", horizontal);
    if (vertical != vertical_) SetVerticalAxisValue(vertical);
    if (horizontal != horizontal_) SetHorizontalAxisValue(horizontal);
}

// --- Joystick ---

void Joystick::Deflect(float right, float up) {
    if (verticalOnly) right = 0;
    const float length = std::hypot(right, up);
    if (length > 1) {
        right /= length;
        up /= length;
    }
    MoveKnob(right, up);
    // The dead zone is round; each axis then keeps its share of the push.
    const float push = ApplyDeadZone(std::min(length, 1.0f), deadZone, false);
    // With deadZone 0.2, a push of (0.36, 0.48) has length 0.6 and push 0.5, so the axes become
    // 0.3 and 0.4: same direction, shorter.
    const float share = length > 0 ? push / std::min(length, 1.0f) : 0.0f;
    horizontal_ = snapHorizontal ? ApplyDeadZone(right, deadZone, true) : right * share;
    vertical_ = snapVertical ? ApplyDeadZone(up, deadZone, true) : up * share;
    if (push == 0) horizontal_ = vertical_ = 0;
}

void Joystick::MoveKnob(float right, float up) {
    UIRect* base = GetGameObject().GetComponent<UIRect>();
    GameObject* knobObject = GetGameObject().Child(0);
    UIRect* knob = knobObject != nullptr ? knobObject->GetComponent<UIRect>() : nullptr;
    if (base == nullptr || knob == nullptr) return;
    const Rect& place = base->Placement();
    const float radius = place.width / 2;
    knob->rect.x = radius - knob->rect.width / 2 + right * radius;
    knob->rect.y = place.height / 2 - knob->rect.height / 2 - up * radius;
}

void Joystick::Release() {
    held_ = false;
    Deflect(0, 0);
}

void Joystick::OnFrame() {
    Runtime& runtime = GetRuntime();
    UIRect* base = GetGameObject().GetComponent<UIRect>();
    if (base == nullptr) return;
    const Rect rect = base->CanvasRect();
    const Vec2 point = runtime.canvas.ScreenToCanvas(runtime.input.PointerPosition());
    const Vec2 offset = point - rect.Center();
    const float radius = rect.width / 2;
    if (runtime.input.PointerPressedThisFrame() && radius > 0 && glm::length(offset) <= radius) {
        // Only when nothing drawn over the stick took the press.
        GameObject* hit = UISystem::HitTest(runtime.CurrentScene(), point);
        // Climbs from what was hit, so a press on the knob or another descendant counts as one on
        // the stick.
        for (; hit != nullptr && hit != &GetGameObject(); hit = hit->Parent()) {
        }
        held_ = hit != nullptr;
    }
    if (!held_) return;
    if (!runtime.input.PointerHeld()) {
        Release();
        return;
    }
    // A held stick follows the pointer outside its circle too; Deflect cuts the push to length 1.
    Deflect(offset.x / radius, -offset.y / radius);
}

void Joystick::OnDisable() { Release(); }

void Joystick::VisitFields(FieldVisitor& visitor) {
    visitor("deadZone", deadZone);
    visitor("snapHorizontal", snapHorizontal);
    visitor("snapVertical", snapVertical);
    visitor("verticalOnly", verticalOnly);
    visitor("vertical", vertical_);
    visitor("horizontal", horizontal_);
    visitor("held", held_);
}

}  // namespace Engine
