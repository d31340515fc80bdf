/*
 * Plays the entrance when a screen is enabled; with builtAtFrame 10, frame 12 is the first that
 * can animate.
 */
#include "scenes/screen_entrance.h"

#include "platform/engine/components.h"
#include "platform/engine/engine.h"

namespace Scenes {

void ScreenEntrance::OnEnable() {
    Engine::Runtime& runtime = GetRuntime();
    if (!runtime.MotionAllowed() || runtime.time.frameCount <= builtAtFrame + 1) return;
    if (auto* animator = GetGameObject().GetComponent<Engine::Animator>())
        animator->Play("ScreenIn");
}

}  // namespace Scenes
