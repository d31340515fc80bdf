#include "scenes/scene_table.h"

#include "platform/engine/engine.h"

namespace Scenes {

void RegisterAll(Engine::Runtime& runtime) {
    runtime.RegisterScene(kBootScene, BuildBootScene);
    runtime.RegisterScene(kMenuScene, BuildMenuScene);
    runtime.RegisterScene(kEasyPuzzleScene, [](Engine::Scene& scene) { BuildPuzzleScene(scene, false); });
    runtime.RegisterScene(kHardPuzzleScene, [](Engine::Scene& scene) { BuildPuzzleScene(scene, true); });
    runtime.RegisterScene(kClassicMenuScene, BuildClassicMenuScene);
    for (int level = 0; level < kClassicLevelCount; ++level) {
        for (bool hard : {false, true}) {
            const int rings = ClassicRingCount(level, hard);
            const int index = kFirstClassicLevel + level + (hard ? 0 : kClassicEasyOffset);
            runtime.RegisterScene(index, [rings](Engine::Scene& scene) {
                BuildClassicBoardScene(scene, rings);
            });
        }
    }
}

}  // namespace Scenes
