#pragma once
// The board's target markers breathe: their material's colour swings
// between two tints on the game clock, so the slots a lifted ring may land
// on catch the eye and headless runs and screenshots stay repeatable.

#include <memory>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace Scenes {

class MarkerPulse final : public Engine::ComponentOf<MarkerPulse, Engine::Behaviour> {
public:
    static const char* KindName() { return "MarkerPulse"; }

    std::shared_ptr<Engine::Material> material;  // the markers' own, shared by them
    Engine::Color low{1, 1, 1, 0.3f};
    Engine::Color high{1, 1, 1, 0.85f};
    float periodSeconds = 1.1f;

    // The colour at a moment of game time: `low` at whole periods.
    Engine::Color ColorAt(double seconds) const;
    void OnFrame() override;
};

}  // namespace Scenes
