#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

bool PositionsEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < kPositionTolerance * kPositionTolerance;
}

int RoundAngle(float degrees) {
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const int rounded = static_cast<int>(std::nearbyint(static_cast<double>(degrees)));
    // 359.9996 after a full turn in float steps is a whole turn: 0, not 360.
    return ((rounded % 360) + 360) % 360;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 toTarget = target - current;
    const float squared = glm::dot(toTarget, toTarget);
    if (squared == 0 || (maxDistance >= 0 && squared <= maxDistance * maxDistance)) return target;
    return current + toTarget / std::sqrt(squared) * maxDistance;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& eulerDegrees) {
    const Quat x = AngleAxis(eulerDegrees.x, {1, 0, 0});
    const Quat y = AngleAxis(eulerDegrees.y, {0, 1, 0});
    const Quat z = AngleAxis(eulerDegrees.z, {0, 0, 1});
    return glm::normalize(y * x * z);
}

namespace {

float NormaliseDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    // A value a hair below 360 becomes 360.0f in float; keep [0, 360).
    const float reported = static_cast<float>(wrapped);
    return reported >= 360.0f ? 0.0f : reported;
}

}  // namespace

Vec3 EulerFromQuat(const Quat& rotation) {
    // Work in double: the x angle near +-90 degrees loses most of its
    // precision to asin in float.
    const glm::dquat q = glm::normalize(glm::dquat(rotation));
    const glm::dmat3 m = glm::mat3_cast(q);
    // m[column][row]; with R = Ry * Rx * Rz, row 1 column 2 is -sin(x).
    const double m02 = m[2][0], m12 = m[2][1], m22 = m[2][2];
    const double m10 = m[0][1], m11 = m[1][1];
    const double m00 = m[0][0], m20 = m[0][2];
    const double sinX = std::clamp(-m12, -1.0, 1.0);
    double x, y, z;
    if (std::abs(sinX) < 0.9999999) {
        x = std::asin(sinX);
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // Gimbal lock: y and z turn about the same axis; report it all as y.
        x = sinX > 0 ? M_PI / 2 : -M_PI / 2;
        y = std::atan2(-m20, m00);
        z = 0;
    }
    return Vec3(NormaliseDegrees(glm::degrees(x)), NormaliseDegrees(glm::degrees(y)),
                NormaliseDegrees(glm::degrees(z)));
}

}  // namespace Engine
