/*
 * Fills the runtime's scene list, pairing each fixed index with a builder wrapped so that settings
 * load before it and the save notice is added after it.
 */
#include "scenes/scene_table.h"

#include "platform/engine/engine.h"
#include "scenes/save_notice.h"
#include "services/accessibility.h"

namespace Scenes {

void RegisterAll(Engine::Runtime& runtime) {
    // Every scene is built with the player's accessibility choices as the
    // store holds them now, and can tell the player that progress is not
    // being saved.
    auto withNotice = [](auto build) {
        // The builder is captured by copy because the returned function outlives the parameter it
        // came from.
        return [build](Engine::Scene& scene) {
            Kelvaro::LoadAccessibility(scene.GetRuntime());
            build(scene);
            AddSaveNotice(scene);
        };
    };
    runtime.RegisterScene(kBootScene, withNotice(BuildBootScene));
    runtime.RegisterScene(kMenuScene, withNotice(BuildMenuScene));
    runtime.RegisterScene(kEasyPuzzleScene,
                          withNotice([](Engine::Scene& scene) { BuildPuzzleScene(scene, false); }));
    runtime.RegisterScene(kHardPuzzleScene,
                          withNotice([](Engine::Scene& scene) { BuildPuzzleScene(scene, true); }));
    runtime.RegisterScene(kClassicMenuScene, withNotice(BuildClassicMenuScene));
    for (int level = 0; level < kClassicLevelCount; ++level) {
        for (bool hard : {false, true}) {
            const int rings = ClassicRingCount(level, hard);
            // Level 0 gives scene 5 with 4 rings when hard and scene 13 with 3 when easy; level 2
            // gives 7 with 6 and 15 with 5.
            const int index = kFirstClassicLevel + level + (hard ? 0 : kClassicEasyOffset);
            runtime.RegisterScene(index, withNotice([rings](Engine::Scene& scene) {
                                      BuildClassicBoardScene(scene, rings);
                                  }));
        }
    }
}

}  // namespace Scenes
