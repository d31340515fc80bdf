/*
 * Switches the menu between its screens by hiding them all and then showing one. Back, Settings
 * and Shop go through ChangeState, while ChapterSelector does its own switch, since a chapter's
 * screen needs an index that MenuStates does not carry. OnStart opens the main screen and then the
 * chapter held in menuData, if one is set.
 */
#include "menu/menu_manager_puzzle.h"

namespace Kelvaro {

namespace {

// An unset screen is skipped, so HideAll also works in a scene that lacks some of them.
void SetActive(const Engine::Ref<Engine::GameObject>& screen, bool active) {
    if (screen) screen->SetActive(active);
}

}  // namespace

void MenuManagerPuzzle::Back() { ChangeState(MenuStates::SectionMain); }
void MenuManagerPuzzle::Settings() { ChangeState(MenuStates::SectionSettings); }
void MenuManagerPuzzle::Shop() { ChangeState(MenuStates::SectionShop); }

void MenuManagerPuzzle::ChapterSelector(int chapter) {
    if (chapter < 0 || chapter >= static_cast<int>(levelSelectionScreens.size()) ||
        !levelSelectionScreens[static_cast<size_t>(chapter)]) {
        return;
    }
    HideAll();
    SetActive(levelSelectionScreens[static_cast<size_t>(chapter)], true);
}

void MenuManagerPuzzle::GoToChapterButton(int chapter, Engine::ScrollSnap& carousel) {
    carousel.GoToPanel(chapter);
}

void MenuManagerPuzzle::ChangeState(MenuStates menuState) {
    HideAll();
    switch (menuState) {
        case MenuStates::SectionShop:
            SetActive(shopScreen, true);
            break;
        case MenuStates::SectionSettings:
            SetActive(settingsScreen, true);
            break;
        // Leaves every screen hidden; the chapter's own screen is shown by ChapterSelector.
        case MenuStates::SectionLevelSelectionScreen:
            break;
        case MenuStates::SectionMain:
        default:  // any value outside the enumeration
            SetActive(mainScreen, true);
            break;
    }
}

// Also hides tutorialScreen, which ChangeState does not show again, so a tutorial has to be opened
// after the switch.
void MenuManagerPuzzle::HideAll() {
    SetActive(mainScreen, false);
    SetActive(settingsScreen, false);
    SetActive(shopScreen, false);
    SetActive(tutorialScreen, false);
    for (const auto& screen : levelSelectionScreens) SetActive(screen, false);
}

void MenuManagerPuzzle::OnStart() {
    // The main screen goes first as the fallback: a currentChapter without a screen makes
    // ChapterSelector return early and leaves it showing. The value -1 means there is no chapter
    // to reopen.
    ChangeState(MenuStates::SectionMain);
    if (menuData.currentChapter != -1) ChapterSelector(menuData.currentChapter);
}

void MenuManagerPuzzle::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("mainScreen", mainScreen);
    visitor("shopScreen", shopScreen);
    visitor("settingsScreen", settingsScreen);
    visitor("tutorialScreen", tutorialScreen);
    visitor("levelSelectionScreens", levelSelectionScreens);
    // The static records, so the driver can see and set where the menu reopens.
    visitor("levelData.difficulty", levelData.difficulty);
    visitor("levelData.chapterName", levelData.chapterName);
    visitor("levelData.numberOfColumns", levelData.numberOfColumns);
    visitor("levelData.numberOfColors", levelData.numberOfColors);
    visitor("levelData.ringMaterial", levelData.ringMaterial);
    visitor("levelData.ringPicture", levelData.ringPicture);
    visitor("levelData.wallPicture", levelData.wallPicture);
    visitor("levelData.money", levelData.money);
    visitor("levelData.isHard", levelData.isHard);
    visitor("levelData.mechanics", levelData.mechanics);
    visitor("levelData.rotationAngle", levelData.rotationAngle);
    visitor("menuData.currentChapter", menuData.currentChapter);
    visitor("menuData.currentLevel", menuData.currentLevel);
}

}  // namespace Kelvaro
