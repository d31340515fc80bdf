#include "platform/engine/engine.h"
#include "scenes/scene_table.h"

namespace Scenes {

// Placeholder until the boot loader exists.
void BuildBootScene(Engine::Scene& scene) { scene.CreateObject("Boot"); }

}  // namespace Scenes
