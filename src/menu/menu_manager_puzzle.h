#pragma once
// The menu's screen switcher: one screen at a time, and the owner of the
// level record and menu position that cross scene loads.

#include <cstdint>
#include <vector>

#include "board/level_records.h"
#include "platform/engine/behaviour.h"
#include "platform/scroll_snap.h"

namespace Kelvaro {

enum class MenuStates : std::int32_t {
    SectionMain = 0,
    SectionShop = 1,
    SectionSettings = 2,
    SectionLevelSelectionScreen = 3,
};

class MenuManagerPuzzle final : public Engine::ComponentOf<MenuManagerPuzzle, Engine::Behaviour>,
                                public MenuManagerPuzzleRecords {
public:
    static const char* KindName() { return "MenuManagerPuzzle"; }

    Engine::Ref<Engine::GameObject> mainScreen;
    Engine::Ref<Engine::GameObject> shopScreen;
    Engine::Ref<Engine::GameObject> settingsScreen;
    Engine::Ref<Engine::GameObject> tutorialScreen;
    // By chapter index.
    std::vector<Engine::Ref<Engine::GameObject>> levelSelectionScreens;

    void Back();
    void Settings();
    void Shop();
    // Shows the chapter's level-selection screen; an index with no screen
    // changes nothing, so the menu never ends up with no screen at all.
    void ChapterSelector(int chapter);
    // Centres the carousel on the chapter's panel; nothing else.
    void GoToChapterButton(int chapter, Engine::ScrollSnap& carousel);
    void ChangeState(MenuStates menuState);
    void HideAll();

    // Reopens the chapter of the level last left, if there is one.
    void OnStart() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
