#pragma once
// Vector types and the few geometric rules game code relies on.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};

// Two positions are equal when their distance is below this.
inline constexpr float kPositionTolerance = 0.00001f;
bool PositionsEqual(const Vec3& a, const Vec3& b);

// Nearest whole degree, halves to even (1.5 -> 2, 2.5 -> 2), as an angle in
// [0, 360): 359.7 rounds to 0.
int RoundAngle(float degrees);

// Steps from `current` toward `target` by at most `maxDistance`, landing
// exactly on the target when it is nearer than that.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);

// Euler convention: angles in degrees, applied z first, then x, then y
// (rotation = Ry * Rx * Rz). Reported angles lie in [0, 360).
Quat QuatFromEuler(const Vec3& eulerDegrees);
Vec3 EulerFromQuat(const Quat& rotation);

// Rotation of `degrees` about `axis` (normalised inside).
Quat AngleAxis(float degrees, const Vec3& axis);

}  // namespace Engine
