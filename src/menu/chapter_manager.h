#pragma once
// The main screen's chapter carousel: one panel per chapter, bought once
// with money; a bought chapter's panel opens its level-selection screen.
// The last panel can never be bought.

#include <memory>
#include <string>
#include <vector>

#include "menu/menu_manager_puzzle.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"
#include "platform/scroll_snap.h"
#include "progress/economy_manager.h"

namespace Kelvaro {

class ChapterManager final : public Engine::ComponentOf<ChapterManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "ChapterManager"; }

    std::vector<int> chapterCoasts;  // money price by chapter index; one per panel
    Engine::Ref<EconomyManager> economyManager;
    Engine::Ref<MenuManagerPuzzle> menuManagerPuzzle;
    Engine::Ref<Engine::ScrollSnap> scrollSnap;
    Engine::Ref<Engine::Button> scrollSnapContent;  // the panel template, outside the carousel
    Engine::Ref<Engine::Text> chapterCoastText;
    Engine::Ref<Engine::Button> buyLevel;
    // Shown in the buy button's place under a bought chapter; opens it.
    Engine::Ref<Engine::Button> playChapter;
    std::vector<std::shared_ptr<Engine::Texture>> images;        // bought, by chapter index
    std::vector<std::shared_ptr<Engine::Texture>> imagesLocked;  // not bought; last: never
    // Shown on each panel, by chapter index, in the template's "Title" text.
    std::vector<std::string> titles;

    void OnStart() override;
    void OnFrame() override;
    void BuyChapter();
    // Opens the chapter the carousel shows, when it is bought.
    void PlayChapter();
    void RefreshScroll();

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
