/*
 * Holds the chosen level and the menu's place in static slots, which outlive a scene load, and
 * maps chapter names to the numbers that preferences store. A level on its way back to the menu
 * records its chapter through that table; a restart instead drops the saved position and loads a
 * puzzle scene again.
 */
#include "board/level_records.h"

#include <array>
#include <utility>

#include "board/saved_position.h"
#include "progress/keys.h"

namespace Kelvaro {

MenuManagerPuzzleRecords::LevelData::LevelData(int dy, std::string cn, int cm, int cr,
                                               std::shared_ptr<Engine::Material> rm,
                                               std::shared_ptr<Engine::Material> rp,
                                               std::shared_ptr<Engine::Texture> wp, float my,
                                               bool ih, int ms, int ra)
    : difficulty(dy),
      chapterName(std::move(cn)),
      numberOfColumns(cm),
      numberOfColors(cr),
      ringMaterial(std::move(rm)),
      ringPicture(std::move(rp)),
      wallPicture(std::move(wp)),
      money(my),
      isHard(ih),
      mechanics(ms),
      rotationAngle(ra) {}

MenuManagerPuzzleRecords::LevelData MenuManagerPuzzleRecords::levelData;
MenuManagerPuzzleRecords::MenuData MenuManagerPuzzleRecords::menuData;
bool MenuManagerPuzzleRecords::resumeSavedLevel = false;

namespace {
// A chapter's place here is its stored number, so reordering the names would make saved numbers
// point at other chapters.
constexpr std::array<std::string_view, 3> kChapters = {"Dogs", "SprayPaints", "Letters"};
}  // namespace

std::optional<std::string_view> ChapterNameOf(int chapterIndex) {
    // The sign is tested before the cast, since a negative index would become a huge size_t.
    if (chapterIndex < 0 || chapterIndex >= static_cast<int>(kChapters.size())) return std::nullopt;
    return kChapters[static_cast<size_t>(chapterIndex)];
}

std::optional<int> ChapterIndexOf(std::string_view chapterName) {
    for (size_t i = 0; i < kChapters.size(); ++i) {
        if (kChapters[i] == chapterName) return static_cast<int>(i);
    }
    return std::nullopt;
}

void RememberReturnChapter(Engine::PreferencesStore& prefs) {
    const std::optional<int> chapter =
        ChapterIndexOf(MenuManagerPuzzleRecords::levelData.chapterName);
    // An unknown chapter leaves both the memory and the preference as they were.
    if (!chapter) return;
    MenuManagerPuzzleRecords::menuData.currentChapter = *chapter;
    prefs.SetInt(Keys::CurrentChapter(), *chapter);
}

}  // namespace Kelvaro

namespace Kelvaro {

void RestartLevelScene(Engine::Runtime& runtime, bool hard, Engine::GameObject* loadingScreen) {
    // Without this the position of the abandoned attempt would stay stored and could still be
    // loaded.
    ClearStoredPosition(runtime.Prefs());
    if (loadingScreen != nullptr) loadingScreen->SetActive(true);
    runtime.LoadSceneAsync(hard ? kHardPuzzleSceneIndex : kEasyPuzzleSceneIndex);
}

}  // namespace Kelvaro
