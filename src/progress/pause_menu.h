#pragma once
// The pause button of a puzzle scene and the overlay it opens. Pausing
// only blocks presses on the rings in the grid: time runs on, a move under
// way finishes, and the markers of a lifted ring stay pressable.

#include "board/game_manager_puzzle.h"
#include "platform/engine/behaviour.h"

namespace Kelvaro {

class PauseMenu final : public Engine::ComponentOf<PauseMenu, Engine::Behaviour> {
public:
    static const char* KindName() { return "PauseMenu"; }

    Engine::Ref<Engine::GameObject> pauseMenuUI;
    Engine::Ref<Engine::GameObject> pauseButton;
    Engine::Ref<Engine::GameObject> loadingScreen;
    Engine::Ref<GameManagerPuzzle> gameManagerPuzzle;

    void Pause();
    void Resume();
    void ButtonBack();
    void RestartLevel();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void SetRingsBlocked(bool blocked);
};

}  // namespace Kelvaro
