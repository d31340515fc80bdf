#include "platform/engine/engine.h"
#include "scenes/scene_table.h"

namespace Scenes {

// Placeholder until the puzzle board exists.
void BuildPuzzleScene(Engine::Scene& scene, bool hard) {
    scene.CreateObject(hard ? "HardPuzzle" : "EasyPuzzle");
}

}  // namespace Scenes
