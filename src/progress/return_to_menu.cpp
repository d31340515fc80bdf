/*
 * Leaves a level for the menu along one of two paths. A challenge board drops its shared state and
 * returns early with nothing written to the store; an ordinary level writes its progress first and
 * only then shows the loading screen and starts the scene load.
 */
#include "progress/return_to_menu.h"

#include "board/challenge.h"
#include "board/daily_deal.h"
#include "board/level_records.h"
#include "board/saved_position.h"
#include "progress/keys.h"

namespace Kelvaro {

void ReturnToMenu(Engine::Runtime& runtime, int levelNumber, Engine::GameObject* loadingScreen,
                  const std::function<void()>& saveResult,
                  const std::function<void()>& saveBalances) {
    // A challenge board leaves progress alone: no return position either.
    if (ChallengeRecords::current) {
        ChallengeRecords::current.reset();
        DailyRecords::playing = -1;
        MenuManagerPuzzleRecords::menuData.currentChapter = -1;
        if (loadingScreen != nullptr) loadingScreen->SetActive(true);
        runtime.LoadSceneAsync(kReturnSceneIndex);
        return;
    }
    Engine::PreferencesStore& prefs = runtime.Prefs();
    RememberReturnChapter(prefs);
    // Both callbacks default to empty, and calling an empty std::function throws, so each is
    // tested first.
    if (saveResult) saveResult();
    prefs.SetInt(Keys::CurrentLevel(MenuManagerPuzzleRecords::levelData.chapterName), levelNumber);
    if (saveBalances) saveBalances();
    // The level's own ways out end the saved position.
    ClearStoredPosition(prefs);
    if (loadingScreen != nullptr) loadingScreen->SetActive(true);
    runtime.LoadSceneAsync(kReturnSceneIndex);
}

}  // namespace Kelvaro
