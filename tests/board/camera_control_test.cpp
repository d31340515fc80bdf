/*
 * Builds a small scene with an orbit camera, its control and an on-screen stick, and checks how a
 * stick deflection turns into a change of the camera's vertical axis. The Camera struct writes the
 * sensitivity preference, if one is given, before the scene loads, then keeps pointers to the rig,
 * control and stick that the scene builder made. The control's tests deflect the stick, run frames
 * and compare the axis before and after. The rig and joystick tests reuse the same scene but set
 * the part under test directly or feed it pointer events, one per frame.
 */
#include <gtest/gtest.h>

#include <optional>

#include "board/camera_control.h"
#include "engine/core/headless.h"
#include "platform/orbit_camera.h"
#include "progress/keys.h"

using Kelvaro::CameraControl;

namespace {

// A rig with a wide range, its control and a stick deflected by code.
struct Camera {
    Engine::HeadlessRunner runner;
    // These three point at components owned by the runner's scene. They are filled in by the scene
    // builder during LoadSceneNow and stay usable as long as that scene is loaded.
    Engine::OrbitCameraRig* rig = nullptr;
    Engine::Joystick* stick = nullptr;
    CameraControl* control = nullptr;

    // With no value the preference key stays absent, which is how the tests reach the control's
    // default sensitivity.
    explicit Camera(std::optional<float> storedSensitivity) {
        if (storedSensitivity)
            runner.runtime.Prefs().SetFloat(Kelvaro::Keys::CameraSensitivity(), *storedSensitivity);
        // The builder captures this object by reference and writes its members, so a Camera must
        // stay where it was constructed while the scene can still be built.
        runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
            Engine::GameObject& camera = scene.CreateObject("Camera");
            camera.AddComponent<Engine::Camera>();
            rig = &camera.AddComponent<Engine::OrbitCameraRig>();
            // Limits this wide keep the rig's clamping out of the sensitivity tests, where the
            // axis moves by a few units at most.
            rig->minVertical = -1000;
            rig->maxVertical = 1000;
            control = &camera.AddComponent<CameraControl>();
            Engine::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<Engine::Canvas>();
            Engine::GameObject& stickObject = scene.CreateObject("Stick", &canvas);
            stickObject.AddComponent<Engine::UIRect>().rect = {0, 0, 200, 200};
            stickObject.AddComponent<Engine::Image>();
            stick = &stickObject.AddComponent<Engine::Joystick>();
            // Without a dead zone the stick reports the deflection unscaled, so 0.5 up reads as
            // 0.5 and the expected products stay exact.
            stick->deadZone = 0;
            control->joystick = stick;
        });
        runner.runtime.LoadSceneNow(0);
    }

    // Returns how far the axis moved. The deflection is set before the first reading and no frame
    // runs in between, so the difference comes from the given number of frames alone.
    float ChangeOverFrames(float up, int frames) {
        stick->Deflect(0, up);
        const float before = rig->VerticalAxisValue();
        runner.Frames(frames);
        return rig->VerticalAxisValue() - before;
    }
};

}  // namespace

TEST(CameraControl, MovesTheVerticalAxisByStickTimesSensitivityEachFrame) {
    struct Case {
        std::optional<float> stored;
        float up;
        float perFrame;
    };
    // The sign is inverted: pushing up lowers the axis value. With 0.1 stored and the stick half
    // up, a frame gives -(0.5 * 0.1) = -0.05, so five frames give -0.25.
    const Case cases[] = {
        {std::nullopt, 1, -1},                                   // no key: sensitivity 1
        {std::nullopt, -1, 1},                                   // pulled down raises the value
        {std::nullopt, 0, 0},                                    // at rest nothing moves
        {0.1f, 1, -0.1f},      {0.1f, 0.5f, -0.05f}, {0, 1, 0},  // 0 freezes the orbit
    };
    for (const Case& c : cases) {
        Camera camera(c.stored);
        // Lets the first frame pass before measuring, so start-up work does not count towards the
        // change.
        camera.runner.Frames(1);
        EXPECT_NEAR(camera.ChangeOverFrames(c.up, 5), 5 * c.perFrame, 1e-4f)
            << (c.stored ? *c.stored : -1.0f) << " " << c.up;
        EXPECT_EQ(camera.control->sens, c.stored.value_or(1.0f));
    }
}

TEST(CameraControl, ASensitivityChangedWhilePlayingCountsFromTheNextFrame) {
    Camera camera(std::nullopt);
    camera.runner.Frames(1);
    EXPECT_NEAR(camera.ChangeOverFrames(1, 1), -1, 1e-4f);
    // The scene is not reloaded after this write, so the control has to pick the new value up
    // while running: the next frame moves the axis by -0.25 instead of -1.
    camera.runner.runtime.Prefs().SetFloat(Kelvaro::Keys::CameraSensitivity(), 0.25f);
    EXPECT_NEAR(camera.ChangeOverFrames(1, 1), -0.25f, 1e-4f);
}

TEST(OrbitCameraRig, LimitsItsVerticalValueAndLooksAtTheTarget) {
    Camera camera(std::nullopt);
    camera.rig->minVertical = -10;
    camera.rig->maxVertical = 20;
    camera.rig->target = {1, 2, 3};
    camera.rig->radius = 5;
    // Asking for 50 is cut to the upper limit 20, asking for -50 to the lower limit -10, and 5
    // lies between them and is kept.
    for (auto [asked, kept] : {std::pair{50.0f, 20.0f}, {-50.0f, -10.0f}, {5.0f, 5.0f}}) {
        camera.rig->SetVerticalAxisValue(asked);
        EXPECT_EQ(camera.rig->VerticalAxisValue(), kept);
        // No frame runs after the setter, so the transform has to be in place as soon as it is
        // read here.
        const Engine::Transform& transform = camera.rig->GetTransform();
        EXPECT_NEAR(glm::length(transform.Position() - camera.rig->target), 5, 1e-4f);
        const Engine::Vec3 forward = transform.Rotation() * Engine::Vec3(0, 0, 1);
        const Engine::Vec3 toTarget = glm::normalize(camera.rig->target - transform.Position());
        EXPECT_NEAR(glm::dot(forward, toTarget), 1, 1e-4f) << asked;
        // The axis value is an elevation in degrees: height above the target is radius *
        // sin(value). For 20 that is 5 * sin(20°), about 1.71 above the target's y of 2.
        EXPECT_NEAR(std::asin((transform.Position().y - 2) / 5), glm::radians(kept), 1e-4f);
    }
}

TEST(Joystick, DeadZoneAndSnappingShapeTheValues) {
    struct Case {
        float right, up;
        bool snapHorizontal, snapVertical;
        float horizontal, vertical;
    };
    // Outside the dead zone the remaining travel is stretched to 0..1: with a zone of 0.2, a push
    // of 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. With snapping, 0.3 becomes a full 1 while 0.1
    // becomes 0.
    const Case cases[] = {
        {0, 0.1f, false, false, 0, 0},     // inside the dead zone
        {0, 0.2f, false, false, 0, 0},     // on its edge
        {0, 0.6f, false, false, 0, 0.5f},  // the rest of the way scaled
        {0, 1, false, false, 0, 1},         {0, 3, false, false, 0, 1},  // beyond the rim: the rim
        {0, -0.6f, false, false, 0, -0.5f}, {0.6f, 0, false, false, 0.5f, 0},
        {0, 0.3f, false, true, 0, 1},  // snapped: -1, 0 or 1
        {0, -0.3f, false, true, 0, -1},     {0.1f, 0, true, false, 0, 0},
        {0.7f, 0.1f, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        Camera camera(std::nullopt);
        camera.stick->deadZone = 0.2f;
        camera.stick->snapHorizontal = c.snapHorizontal;
        camera.stick->snapVertical = c.snapVertical;
        camera.stick->Deflect(c.right, c.up);
        EXPECT_NEAR(camera.stick->Horizontal(), c.horizontal, 1e-5f) << c.right << "," << c.up;
        EXPECT_NEAR(camera.stick->Vertical(), c.vertical, 1e-5f) << c.right << "," << c.up;
        EXPECT_LE(std::abs(camera.stick->Vertical()), 1);
    }
}

TEST(Joystick, FollowsADragThatStartsOnItAndCentresWhenLetGo) {
    Camera camera(std::nullopt);
    Engine::Runtime& runtime = camera.runner.runtime;
    // Stick positions are easier to state in canvas units, where the base covers 0..200 both ways
    // with its centre at (100, 100) and y grows downwards.
    auto screen = [&](float x, float y) { return runtime.canvas.CanvasToScreen({x, y}); };
    using Type = Engine::InputEvent::Type;
    // A press outside the base is not the stick's.
    runtime.QueueInput({Type::PointerDown, screen(500, 500)});
    // Running a frame after each event makes the press count before the move arrives. The move
    // then crosses the base, yet must not grab the stick.
    camera.runner.Frames(1);
    runtime.QueueInput({Type::PointerMove, screen(100, 0)});
    camera.runner.Frames(1);
    EXPECT_FALSE(camera.stick->IsHeld());
    EXPECT_EQ(camera.stick->Vertical(), 0);
    // Ends the foreign press first, so the next press starts a fresh drag.
    runtime.QueueInput({Type::PointerUp, screen(100, 0)});
    camera.runner.Frames(1);

    runtime.QueueInput({Type::PointerDown, screen(100, 100)});
    camera.runner.Frames(1);
    EXPECT_TRUE(camera.stick->IsHeld());
    runtime.QueueInput({Type::PointerMove, screen(150, 0)});  // up and a little right, past the rim
    camera.runner.Frames(1);
    // From the centre the pointer is 50 right and 100 up, a length of about 111.8. Pulled back to
    // the rim that is about 0.45 right and 0.89 up, hence the two bounds.
    EXPECT_GT(camera.stick->Vertical(), 0.85f);
    EXPECT_GT(camera.stick->Horizontal(), 0.4f);
    runtime.QueueInput({Type::PointerUp, screen(150, 0)});
    camera.runner.Frames(1);
    EXPECT_FALSE(camera.stick->IsHeld());
    EXPECT_EQ(camera.stick->Vertical(), 0);
    EXPECT_EQ(camera.stick->Horizontal(), 0);
}

// A stick with no sideways use: its knob slides only up and down, and a
// slanted push tilts as far as its upward part says.
TEST(Joystick, AVerticalOnlyStickKeepsItsKnobOnTheUpDownLine) {
    Camera camera(std::nullopt);
    Engine::GameObject& knob = camera.stick->GetGameObject().AddChild("Knob");
    knob.AddComponent<Engine::UIRect>().rect = {0, 0, 90, 90};
    camera.stick->verticalOnly = true;
    // This push has length 1, right on the rim, so the upward 0.6 is kept as it is and the
    // sideways 0.8 is dropped rather than added to it.
    camera.stick->Deflect(0.8f, 0.6f);
    EXPECT_EQ(camera.stick->Horizontal(), 0);
    EXPECT_NEAR(camera.stick->Vertical(), 0.6f, 1e-5f);
    const Engine::Rect& at = knob.GetComponent<Engine::UIRect>()->rect;
    EXPECT_NEAR(at.x, 100 - 45, 1e-4f) << "centred across";
    // The rect holds the knob's top left corner, half its size of 90 away from its centre. Up is
    // towards smaller y, so 0.6 of the 100 unit travel puts it at 100 - 45 - 60 = -5.
    EXPECT_NEAR(at.y, 100 - 45 - 0.6f * 100, 1e-4f);
}
