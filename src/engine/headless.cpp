/*
 * Steps the runtime by hand at a fixed frame length, with no display needed. Frames and Seconds
 * move time on, while the Tap calls queue pointer events and run the frames that consume them.
 * Tapping an object first turns it into a screen point and fails if it has none.
 */
#include "engine/headless.h"

namespace Engine {

HeadlessRunner::HeadlessRunner(std::uint64_t seed) {
    runtime.random.Seed(seed);
    runtime.log.echoToStderr = false;
    runtime.SetScreenSize({540, 960});
}

void HeadlessRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) runtime.RunFrame(kFrameSeconds);
}

int HeadlessRunner::Seconds(double seconds) {
    // The small margin keeps rounding in the summed clock from costing an extra frame: were a
    // frame 0.25 s, one second would take 4.
    const double until = runtime.time.time + seconds - 1e-9;
    int frames = 0;
    while (runtime.time.time < until) {
        const double before = runtime.time.time;
        runtime.RunFrame(kFrameSeconds);
        ++frames;
        // A stopped clock (time scale 0, or no scene) would never get there.
        if (runtime.time.time <= before) break;
    }
    return frames;
}

void HeadlessRunner::Tap(const Vec2& screenPoint) {
    runtime.QueueInput({InputEvent::Type::PointerDown, screenPoint});
    // Press and release get a frame each, so code that looks at one frame's input sees them
    // separately.
    runtime.RunFrame(kFrameSeconds);
    runtime.QueueInput({InputEvent::Type::PointerUp, screenPoint});
    runtime.RunFrame(kFrameSeconds);
}

std::optional<Vec2> HeadlessRunner::ScreenPointOf(const GameObject& object) const {
    // Only what shows can be pressed: a UI element by the middle of its
    // visible part, a collider when its centre is on the screen.
    if (object.GetComponent<UIRect>() != nullptr) {
        const std::optional<Rect> visible = VisibleCanvasRect(object);
        if (!visible) return std::nullopt;
        return runtime.canvas.CanvasToScreen(visible->Center());
    }
    Camera* camera = runtime.MainCamera();
    if (auto* collider = object.GetComponent<Collider>(); collider != nullptr && camera != nullptr) {
        const Vec3 world = Vec3(object.GetTransform().LocalToWorld() * glm::vec4(collider->center, 1));
        const Vec3 screen = camera->WorldToScreenPoint(world, runtime.ScreenSize());
        const Vec2 size = runtime.ScreenSize();
        // A positive z leaves out points behind the camera. The far limits are exclusive: x = 540
        // is off a screen 540 wide.
        if (screen.z > 0 && screen.x >= 0 && screen.y >= 0 && screen.x < size.x && screen.y < size.y)
            return Vec2(screen.x, screen.y);
    }
    return std::nullopt;
}

bool HeadlessRunner::Tap(const GameObject& object) {
    const std::optional<Vec2> point = ScreenPointOf(object);
    if (!point) return false;
    Tap(*point);
    return true;
}

}  // namespace Engine
