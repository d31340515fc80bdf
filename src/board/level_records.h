#pragma once
// The level the player chose and where the menu reopens: the only game state
// that crosses a scene load. The menu's screen switcher (MenuManagerPuzzle)
// owns these slots by inheriting this class; the board reaches them here
// without depending on the menu.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

struct MenuManagerPuzzleRecords {
    struct LevelData {
        int difficulty = 0;  // the level number in its chapter, not easy/hard
        std::string chapterName;
        int numberOfColumns = 0;
        int numberOfColors = 0;
        std::shared_ptr<Engine::Material> ringMaterial;
        std::shared_ptr<Engine::Material> ringPicture;
        std::shared_ptr<Engine::Texture> wallPicture;
        float money = 0;
        bool isHard = false;
        int mechanics = 0;
        int rotationAngle = 0;

        LevelData() = default;
        LevelData(int dy, std::string cn, int cm, int cr, std::shared_ptr<Engine::Material> rm,
                  std::shared_ptr<Engine::Material> rp, std::shared_ptr<Engine::Texture> wp,
                  float my, bool ih, int ms, int ra);
    };

    struct MenuData {
        int currentChapter = -1;  // -1: open on the main screen
        int currentLevel = 0;

        MenuData() = default;
        MenuData(int cC, int cL) : currentChapter(cC), currentLevel(cL) {}
    };

    static LevelData levelData;
    static MenuData menuData;
    // The next puzzle scene lays out the saved position (the menu's Resume)
    // instead of dealing afresh; the board resets it.
    static bool resumeSavedLevel;
};

// "Dogs" 0, "SprayPaints" 1, "Letters" 2; exact, case-sensitive names.
std::optional<int> ChapterIndexOf(std::string_view chapterName);
// The other way round; nullopt for an index not in the table.
std::optional<std::string_view> ChapterNameOf(int chapterIndex);

// Every way back from a level to the menu: when the level's chapter is in
// the table, remember it in memory and under "currentChapter".
void RememberReturnChapter(Engine::PreferencesStore& prefs);

// Scenes a level leaves for: the boot scene (which goes on to the menu) and
// the two puzzle scenes.
inline constexpr int kReturnSceneIndex = 0;
inline constexpr int kEasyPuzzleSceneIndex = 2;
inline constexpr int kHardPuzzleSceneIndex = 3;

// Shows the loading screen and loads the hard or the easy puzzle scene,
// which deals the level of the record afresh.
void RestartLevelScene(Engine::Runtime& runtime, bool hard, Engine::GameObject* loadingScreen);

}  // namespace Kelvaro
