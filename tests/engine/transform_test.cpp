/*
 * Checks the engine's angle, transform and movement arithmetic. The angle tests go from Euler
 * angles to quaternions and back, and round the results to whole degrees. The transform test
 * builds a parent and child in a headless scene and reads the child in world space. Movement is
 * tested by direct calls, with no scene.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::Quat;
using Engine::Vec3;

TEST(Angles, RoundingIsToNearestWithHalvesToEven) {
    // Results wrap into 0 to 359: 359.6 rounds to 360 and reads 0, while -1 reads 359. Halves go
    // to the even neighbour, so 1.5 and 2.5 both give 2.
    const struct {
        float degrees;
        int rounded;
    } cases[] = {{0.4f, 0},     {0.5f, 0},     {1.5f, 2},   {2.5f, 2},  {89.6f, 90}, {179.5f, 180},
                 {180.5f, 180}, {359.4f, 359}, {359.6f, 0}, {-0.5f, 0}, {-1.0f, 359}};
    for (const auto& c : cases) EXPECT_EQ(Engine::RoundAngle(c.degrees), c.rounded) << c.degrees;
}

TEST(Angles, EulerRoundTripsUnderTheZThenXThenYOrder) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 90 + 45, 0}, {300, 10, 200}, {0, 270, 0}};
    for (const Vec3& euler : cases) {
        const Vec3 back = Engine::EulerFromQuat(Engine::QuatFromEuler(euler));
        const Quat a = Engine::QuatFromEuler(euler), b = Engine::QuatFromEuler(back);
        // Different Euler triples can describe one rotation, so the rotations are compared and not
        // the angles. The absolute value is needed because q and -q are the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f)
            << euler.x << " " << euler.y << " " << euler.z;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
        }
    }
    // z is applied first: turning (1, 0, 0) by z 90 then y 90.
    const Vec3 turned = Engine::QuatFromEuler({0, 90, 90}) * Vec3(1, 0, 0);
    // The z turn takes (1, 0, 0) to (0, 1, 0), which the y turn leaves alone. In the other order
    // the result would be (0, 0, -1).
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 1, 1e-6f);
    EXPECT_NEAR(turned.z, 0, 1e-6f);
}

TEST(Angles, FullTurnsInFloatStepsReadZeroNotThreeSixty) {
    Quat rotation(1, 0, 0, 0);
    // Four full turns in steps of 10 degrees, with the float error carried from step to step. At
    // step 36 an angle just under 360 must still read 0.
    for (int step = 1; step <= 36 * 4; ++step) {
        rotation = glm::normalize(Engine::AngleAxis(10, {0, 1, 0}) * rotation);
        const int expected = (step * 10) % 360;
        EXPECT_EQ(Engine::RoundAngle(Engine::EulerFromQuat(rotation).y), expected) << step;
    }
}

TEST(Transform, WorldAndLocalThroughParents) {
    Engine::HeadlessRunner runner;
    Engine::GameObject* child = nullptr;
    EngineTest::LoadScene(runner, [&](Engine::Scene& scene) {
        auto& parent = scene.CreateObject("parent");
        parent.GetTransform().localPosition = {1, 0, 0};
        parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
        child = &parent.AddChild("child");
        child->GetTransform().localPosition = {0, 0, 1};
    });
    Engine::Transform& transform = child->GetTransform();
    const Vec3 world = transform.Position();
    // The parent's 90 degrees about y take (0, 0, 1) to (1, 0, 0), and its own position adds 1 to
    // x.
    EXPECT_NEAR(world.x, 2, 1e-5f);
    EXPECT_NEAR(world.z, 0, 1e-5f);
    transform.SetPosition({1, 5, 0});
    EXPECT_NEAR(transform.Position().y, 5, 1e-5f);
    EXPECT_NEAR(Engine::RoundAngle(transform.EulerAngles().y), 90, 0);
    // Rotation about a world axis leaves the position alone.
    transform.RotateAroundWorldAxis({0, 0, 1}, 180);
    // A swing about the world origin would have taken y from 5 to -5.
    EXPECT_NEAR(transform.Position().y, 5, 1e-5f);
}

TEST(Movement, MoveTowardsStopsExactlyOnTheTarget) {
    const Vec3 start(0, 0, 0), target(0, 1, 0);
    EXPECT_EQ(Engine::MoveTowards(start, target, 0.3f), Vec3(0, 0.3f, 0));
    // Only 0.1 is left and the step is 0.3, so the result is the target itself, compared exactly.
    EXPECT_EQ(Engine::MoveTowards(Vec3(0, 0.9f, 0), target, 0.3f), target);
    EXPECT_EQ(Engine::MoveTowards(start, target, 0), start);
    EXPECT_TRUE(Engine::PositionsEqual({0, 0, 0}, {0, 0.000009f, 0}));
    EXPECT_FALSE(Engine::PositionsEqual({0, 0, 0}, {0, 0.000011f, 0}));
}
