/*
 * Casts rays into a small scene and checks which object they hit. SetUp builds the scene anew for
 * each test, so a test may disable or turn the objects freely. The camera sits at z = -10 and
 * looks toward +z, with a box at the origin and a cylinder behind it at z = 5. The last test goes
 * from screen points to rays and back.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::Ray;
using Engine::Scene;
using Engine::Vec3;

namespace {

struct PhysicsTest : ::testing::Test {
    Engine::HeadlessRunner runner;
    GameObject* nearBox = nullptr;
    GameObject* farCylinder = nullptr;
    void SetUp() override {
        EngineTest::LoadScene(runner, [this](Scene& scene) {
            auto& camera = scene.CreateObject("camera");
            camera.AddComponent<Engine::Camera>();
            camera.GetTransform().localPosition = {0, 0, -10};
            nearBox = &scene.CreateObject("box");
            nearBox->AddComponent<Engine::BoxCollider>().size = {1, 1, 1};
            farCylinder = &scene.CreateObject("cylinder");
            auto& cylinder = farCylinder->AddComponent<Engine::CylinderCollider>();
            // Upright around y, it reaches from y = -1 to 1 and from z = 4.5 to 5.5.
            cylinder.radius = 0.5f;
            cylinder.height = 2;
            farCylinder->GetTransform().localPosition = {0, 0, 5};
        });
    }
    // Reduces a hit to its object, or null for a miss, so one comparison covers both.
    GameObject* HitAlong(const Ray& ray) {
        auto hit = runner.runtime.Raycast(ray);
        return hit ? &hit->collider->GetGameObject() : nullptr;
    }
};

}  // namespace

TEST_F(PhysicsTest, FirstHitAlongTheRayWinsAndInactiveObjectsAreSkipped) {
    const Ray forward{{0, 0, -10}, {0, 0, 1}};
    auto hit = runner.runtime.Raycast(forward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->GetGameObject(), nearBox);
    // The box is 1 deep, so its near face is at z = -0.5, which is 9.5 from the origin at -10.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);

    nearBox->SetActive(false);
    EXPECT_EQ(HitAlong(forward), farCylinder);
    // Turns off the collider alone; the object stays active and must still be passed over.
    farCylinder->GetComponent<Engine::Collider>()->SetEnabled(false);
    EXPECT_EQ(HitAlong(forward), nullptr);
}

TEST_F(PhysicsTest, ShapesFollowTheirTransforms) {
    const struct {
        Ray ray;
        bool hitsCylinder;
    } cases[] = {
        {{{0, 0.9f, 20}, {0, 0, -1}}, true},   // side, from behind
        {{{0, 1.1f, 20}, {0, 0, -1}}, false},  // above the top
        {{{0, 10, 5}, {0, -1, 0}}, true},      // through the cap
        {{{0.6f, 10, 5}, {0, -1, 0}}, false},  // beside it
        {{{0, 0, 5}, {1, 0, 0}}, true},        // starting inside
        {{{0, 0, 20}, {0, 0, 1}}, false},      // pointing away
    };
    // The box would otherwise stop rays along z before or after the cylinder and blur the result.
    nearBox->SetActive(false);
    for (const auto& c : cases) {
        EXPECT_EQ(HitAlong(c.ray) == farCylinder, c.hitsCylinder)
            << c.ray.origin.x << "," << c.ray.origin.y << "," << c.ray.origin.z;
    }
    // Turned on its side, the cylinder now lies along x.
    farCylinder->GetTransform().SetLocalEulerAngles({0, 0, 90});
    // The height now spans x from -1 to 1, so 0.9 hits, while y = 0.9 lies beyond the radius of
    // 0.5.
    EXPECT_EQ(HitAlong({{0.9f, 0, 20}, {0, 0, -1}}), farCylinder);
    EXPECT_EQ(HitAlong({{0, 0.9f, 20}, {0, 0, -1}}), nullptr);
}

TEST_F(PhysicsTest, CameraRayThroughTheScreenCentreAndItsInverse) {
    const Engine::Vec2 centre = runner.runtime.ScreenSize() / 2.0f;
    const Ray ray = runner.runtime.ScreenPointToRay(centre);
    EXPECT_NEAR(ray.direction.z, 1, 1e-5f);
    EXPECT_EQ(HitAlong(ray), nearBox);
    // A point right of centre on screen lies toward +x.
    const Ray right = runner.runtime.ScreenPointToRay(centre + Engine::Vec2(100, 0));
    EXPECT_GT(right.direction.x, 0);
    // Screen y grows downward, so a smaller y has to give a ray that points up.
    const Ray up = runner.runtime.ScreenPointToRay(centre - Engine::Vec2(0, 100));
    EXPECT_GT(up.direction.y, 0);
    Engine::Camera* camera = runner.runtime.MainCamera();
    const Vec3 screen = camera->WorldToScreenPoint({2, 3, 0}, runner.runtime.ScreenSize());
    const Ray back = runner.runtime.ScreenPointToRay({screen.x, screen.y});
    // Stretches the ray until it has gone 10 along z, from the camera's -10 to the plane z = 0
    // where the point (2, 3, 0) lies.
    const Vec3 along = back.origin + back.direction * (10 / back.direction.z);
    EXPECT_NEAR(along.x, 2, 1e-3f);
    EXPECT_NEAR(along.y, 3, 1e-3f);
}
