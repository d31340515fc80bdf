#include "scenes/scene_table.h"

#include "platform/engine/engine.h"
#include "scenes/save_notice.h"

namespace Scenes {

void RegisterAll(Engine::Runtime& runtime) {
    // Every scene can tell the player that progress is not being saved.
    auto withNotice = [](void (*build)(Engine::Scene&)) {
        return [build](Engine::Scene& scene) {
            build(scene);
            AddSaveNotice(scene);
        };
    };
    runtime.RegisterScene(kBootScene, withNotice(BuildBootScene));
    runtime.RegisterScene(kMenuScene, withNotice(BuildMenuScene));
    runtime.RegisterScene(kEasyPuzzleScene, withNotice([](Engine::Scene& scene) {
                              BuildPuzzleScene(scene, false);
                          }));
    runtime.RegisterScene(kHardPuzzleScene, withNotice([](Engine::Scene& scene) {
                              BuildPuzzleScene(scene, true);
                          }));
}

}  // namespace Scenes
