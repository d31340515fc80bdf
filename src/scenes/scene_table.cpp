#include "scenes/scene_table.h"

#include "platform/engine/engine.h"

namespace Scenes {

void RegisterAll(Engine::Runtime& runtime) {
    runtime.RegisterScene(kBootScene, BuildBootScene);
    runtime.RegisterScene(kMenuScene, BuildMenuScene);
    runtime.RegisterScene(kEasyPuzzleScene, [](Engine::Scene& scene) { BuildPuzzleScene(scene, false); });
    runtime.RegisterScene(kHardPuzzleScene, [](Engine::Scene& scene) { BuildPuzzleScene(scene, true); });
}

}  // namespace Scenes
