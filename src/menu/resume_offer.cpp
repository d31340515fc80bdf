/*
 * Offers to continue a saved level when the menu starts. Offer decodes the stored position, checks
 * it against what the chapter's LevelManager would deal now, and its result shows or hides this
 * object. It leaves the chapter, level and difficulty in chapter_, level_ and hard_, from which
 * Resume fills the static record and loads the puzzle scene.
 */
#include "menu/resume_offer.h"

#include "board/level_records.h"
#include "board/saved_position.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

void ResumeOffer::OnStart() { GetGameObject().SetActive(Offer()); }

bool ResumeOffer::Offer() {
    Engine::Runtime& runtime = GetRuntime();
    Engine::PreferencesStore& prefs = runtime.Prefs();
    const DecodedPosition loaded = LoadStoredPosition(prefs);
    // Nothing stored is the normal case and ends quietly; only a stored position that fails is
    // logged and cleared.
    if (!loaded.position && loaded.error.empty()) return false;
    std::string problem = loaded.error;
    MenuManagerPuzzleRecords::LevelData level;
    LevelManager* chapter = nullptr;
    if (loaded.position) {
        const SavedPosition& p = *loaded.position;
        // A negative chapter index turns into a huge size_t and fails the bounds test below.
        const auto index = static_cast<size_t>(p.chapterIndex);
        chapter = index < levelManagers.size() ? levelManagers[index].Get() : nullptr;
        // The level must still be one the menu would start, dealt the same way.
        if (chapter == nullptr || !chapter->PrepareLevelNumber(p.levelNumber, level)) {
            problem = "its level is not open in the menu";
        } else if (level.numberOfColumns != p.numberOfColumns ||
                   level.numberOfColors != p.numberOfColors || level.mechanics != p.mechanics ||
                   level.rotationAngle != p.rotationAngle || level.money != p.money) {
            problem = "its level is no longer dealt that way";
        }
    }
    // Past this point the position exists and chapter is not null, which the text below depends
    // on.
    if (!problem.empty()) {
        runtime.log.Error("Saved level dropped: " + problem + ".");
        ClearStoredPosition(prefs);
        return false;
    }
    const SavedPosition& p = *loaded.position;
    chapter_ = p.chapterIndex;
    level_ = p.levelNumber;
    hard_ = p.isHard;
    if (levelText) {
        levelText->text = chapter->chapterName + " \u00B7 Level " +
                          std::to_string(p.levelNumber + 1) + " \u00B7 " +
                          (p.isHard ? "Hard" : "Easy");
    }
    if (movesText)
        movesText->text = std::to_string(p.moveCount) + (p.moveCount == 1 ? " move" : " moves");
    if (picture) picture->sprite = level.wallPicture;
    return true;
}

void ResumeOffer::Resume() {
    const auto index = static_cast<size_t>(chapter_);
    LevelManager* chapter =
        chapter_ >= 0 && index < levelManagers.size() ? levelManagers[index].Get() : nullptr;
    auto& level = MenuManagerPuzzleRecords::levelData;
    // Fills the shared record directly; on failure it is left as it was and no scene loads.
    if (chapter == nullptr || !chapter->PrepareLevelNumber(level_, level)) return;
    level.isHard = hard_;
    MenuManagerPuzzleRecords::resumeSavedLevel = true;
    if (loadingScreen) loadingScreen->SetActive(true);
    GetRuntime().LoadSceneAsync(hard_ ? kHardPuzzleSceneIndex : kEasyPuzzleSceneIndex);
}

// The stored position is kept, so a later OnStart can offer it again.
void ResumeOffer::NotNow() { GetGameObject().SetActive(false); }

void ResumeOffer::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("levelManagers", levelManagers);
    visitor("levelText", levelText);
    visitor("movesText", movesText);
    visitor("picture", picture);
    visitor("loadingScreen", loadingScreen);
}

}  // namespace Kelvaro
