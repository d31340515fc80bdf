#include "engine/core/headless.h"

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
    runtime.RunFrame(kFrameSeconds);
    runtime.QueueInput({InputEvent::Type::PointerUp, screenPoint});
    runtime.RunFrame(kFrameSeconds);
}

std::optional<Vec2> PressPointOf(const Runtime& runtime, const GameObject& object) {
    // Only what shows can be pressed: a UI element by the middle of its
    // visible part, a collider by a point of it on the screen that a press
    // reaches (its centre unless something covers that).
    if (object.GetComponent<UIRect>() != nullptr) {
        const std::optional<Rect> visible = VisibleCanvasRect(object);
        if (!visible) return std::nullopt;
        return runtime.canvas.CanvasToScreen(visible->Center());
    }
    Camera* camera = runtime.MainCamera();
    auto* collider = object.GetComponent<Collider>();
    if (collider == nullptr || camera == nullptr) return std::nullopt;
    // Where a person would press: the collider's centre when nothing covers
    // it, else the first point toward its faces that a press reaches.
    const glm::mat4 toWorld = object.GetTransform().LocalToWorld();
    Vec3 half(0.5f);
    if (auto* box = object.GetComponent<BoxCollider>()) half = box->size * 0.5f;
    std::optional<Vec2> first;
    for (const Vec3 offset :
         {Vec3(0), Vec3(0, 0, -0.8f), Vec3(0, 0, 0.8f), Vec3(0, -0.8f, 0), Vec3(0, 0.8f, 0),
          Vec3(-0.8f, 0, 0), Vec3(0.8f, 0, 0), Vec3(0, -0.8f, -0.8f), Vec3(0, -0.8f, 0.8f),
          Vec3(0, 0.8f, -0.8f), Vec3(0, 0.8f, 0.8f)}) {
        const Vec3 world = Vec3(toWorld * glm::vec4(collider->center + offset * half, 1));
        const Vec3 screen = camera->WorldToScreenPoint(world, runtime.ScreenSize());
        const Vec2 size = runtime.ScreenSize();
        if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x >= size.x ||
            screen.y >= size.y)
            continue;
        const Vec2 point(screen.x, screen.y);
        if (!first) first = point;
        const auto hit = runtime.Raycast(runtime.ScreenPointToRay(point));
        if (hit && hit->collider == collider) return point;
    }
    return first;
}

std::optional<Vec2> HeadlessRunner::ScreenPointOf(const GameObject& object) const {
    return PressPointOf(runtime, object);
}

bool HeadlessRunner::Tap(const GameObject& object) {
    const std::optional<Vec2> point = ScreenPointOf(object);
    if (!point) return false;
    Tap(*point);
    return true;
}

}  // namespace Engine
