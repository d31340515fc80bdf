#pragma once
// The main screen's offer of the level left unfinished (closed, killed or
// reloaded, never by its own ways out): a card naming the chapter, level and
// difficulty with the wall picture and the moves made. Tapping it opens that
// board exactly as it stood; "Not now" puts the card away and keeps the
// level for later (a new level started from the menu replaces it).

#include <string>
#include <vector>

#include "menu/level_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

class ResumeOffer final : public Engine::ComponentOf<ResumeOffer, Engine::Behaviour> {
public:
    static const char* KindName() { return "ResumeOffer"; }

    // By chapter index.
    std::vector<Engine::Ref<LevelManager>> levelManagers;
    Engine::Ref<Engine::Text> levelText;  // "Dogs · Level 3 · Easy"
    Engine::Ref<Engine::Text> movesText;  // "12 moves"
    Engine::Ref<Engine::Image> picture;   // the level's wall picture
    Engine::Ref<Engine::GameObject> loadingScreen;

    // Shown on the first visit of the main screen when a valid saved level
    // belongs to a level of the menu; otherwise hidden (a record that fails
    // its checks is dropped with one error line).
    void OnStart() override;
    void Resume();
    void NotNow();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    bool Offer();
    int chapter_ = -1;
    int level_ = 0;
    bool hard_ = false;
};

}  // namespace Kelvaro
