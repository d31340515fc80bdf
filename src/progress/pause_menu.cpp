/*
 * Turns presses on the grid's rings off and on around the pause overlay. Pause and Resume mirror
 * each other over the rings' isEnd flag, the overlay and the button, so a change to one belongs in
 * the other. The two ways out take their level settings from the shared level records and pass
 * nothing to save.
 */
#include "progress/pause_menu.h"

#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "progress/return_to_menu.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

void PauseMenu::SetRingsBlocked(bool blocked) {
    // Without a board this does nothing, yet the overlay and button still switch.
    if (!gameManagerPuzzle) return;
    for (auto& tower : gameManagerPuzzle->selectable) {
        for (auto& ring : tower) {
            if (ring) ring->isEnd = blocked;
        }
    }
}

void PauseMenu::Pause() {
    SetRingsBlocked(true);
    if (pauseMenuUI) pauseMenuUI->SetActive(true);
    if (pauseButton) pauseButton->SetActive(false);
}

void PauseMenu::Resume() {
    SetRingsBlocked(false);
    if (pauseMenuUI) pauseMenuUI->SetActive(false);
    if (pauseButton) pauseButton->SetActive(true);
}

void PauseMenu::ButtonBack() {
    ReturnToMenu(GetRuntime(), MenuManagerPuzzleRecords::levelData.difficulty, loadingScreen.Get());
}

void PauseMenu::RestartLevel() {
    RestartLevelScene(GetRuntime(), MenuManagerPuzzleRecords::levelData.isHard,
                      loadingScreen.Get());
}

void PauseMenu::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("pauseMenuUI", pauseMenuUI);
    visitor("pauseButton", pauseButton);
    visitor("loadingScreen", loadingScreen);
    visitor("gameManagerPuzzle", gameManagerPuzzle);
}

}  // namespace Kelvaro
