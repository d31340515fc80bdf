#include "menu/loading_on_start.h"
#include "platform/engine/engine.h"
#include "scenes/scene_table.h"
#include "scenes/widgets.h"

namespace Scenes {

// Scene 0: a loading screen over everything while the loader hands over to
// the menu scene.
void BuildBootScene(Engine::Scene& scene) {
    scene.CreateObject("Camera").AddComponent<Engine::Camera>();
    Widgets::LoadingScreen(Widgets::Canvas(scene, "Canvas", 0));
    scene.CreateObject("Loader").AddComponent<Kelvaro::LoadingOnStart>();
}

}  // namespace Scenes
