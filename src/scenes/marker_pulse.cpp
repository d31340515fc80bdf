#include "scenes/marker_pulse.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace Scenes {

Engine::Color MarkerPulse::ColorAt(double seconds) const {
    // A zero or negative period holds `low` and keeps the division below from dividing by zero.
    if (periodSeconds <= 0) return low;
    const double phase = std::fmod(seconds, static_cast<double>(periodSeconds)) / periodSeconds;
    // With a period of 1.1, time 0.55 gives phase 0.5, cosine -1 and swing 1, which is `high`.
    const float swing = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * 3.14159265358979));
    auto mix = [swing](float a, float b) { return a + (b - a) * swing; };
    return {mix(low.r, high.r), mix(low.g, high.g), mix(low.b, high.b), mix(low.a, high.a)};
}

void MarkerPulse::OnFrame() {
    if (!material) return;
    Engine::Runtime& runtime = GetRuntime();
    if (runtime.ReducedMotion()) {
        // Held still, halfway: the markers still show without breathing.
        material->color = ColorAt(periodSeconds / 4);
        return;
    }
    material->color = ColorAt(runtime.time.time);
    // A colour change is no change of the scene's state: while a marker
    // shows, every frame differs.
    for (const Engine::Renderer* renderer :
         GetGameObject().GetScene().Tracked<Engine::Renderer>()) {
        if (renderer->SharedMaterial() == material && renderer->IsEnabled() &&
            renderer->GetGameObject().ActiveInHierarchy()) {
            runtime.RequestFrame();
            return;
        }
    }
}

}  // namespace Scenes
