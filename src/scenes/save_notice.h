#pragma once
// A small banner along the top edge of every scene that tells the player, once per
// spell of trouble, that progress is not being saved (the store cannot write
// its file, or the page's copies to IndexedDB fail, and both keep retrying),
// and once what became of a damaged save; a tap on it puts it away. While
// another copy of the game writes the progress, a screen over everything
// says so and offers to play here instead.

#include "platform/engine/behaviour.h"
#include "platform/engine/engine.h"

namespace Scenes {

class SaveNotice final : public Engine::ComponentOf<SaveNotice, Engine::Behaviour> {
public:
    static const char* KindName() { return "SaveNotice"; }
    static constexpr const char* kText = "Progress is not being saved";
    static constexpr float kShowSeconds = 6;
    // Covers the scene while another copy of the game writes the progress.
    static constexpr const char* kElsewhereText = "Ringfolio is open in another window";
    static constexpr const char* kPlayHereText = "Play here";

    // The banner object; shown while the notice runs.
    Engine::Ref<Engine::GameObject> banner;
    Engine::Ref<Engine::Text> label;
    Engine::Ref<Engine::GameObject> elsewhere;

    void OnStart() override;
    // Put away until the next spell of trouble.
    void Dismiss();
    void OnFrame() override;

    // The rest of the process has not told the player yet (tests).
    static void ResetForTests();
};

// Adds the notice's canvas, above everything else, to a scene.
void AddSaveNotice(Engine::Scene& scene);

}  // namespace Scenes
