#include "platform/engine/engine.h"
#include "scenes/scene_table.h"

namespace Scenes {

// Placeholder until the menu exists.
void BuildMenuScene(Engine::Scene& scene) { scene.CreateObject("Menu"); }

}  // namespace Scenes
