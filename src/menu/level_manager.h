#pragma once
// One chapter's level carousel: levels bought one at a time with tokens at a
// rising price, each unlocking a random locked picture; unlocked levels by
// the order they were unlocked (which sets the board size), then the locked
// ones, whose pictures rotate. The easy and hard buttons start the level on
// the target panel.

#include <memory>
#include <string>
#include <vector>

#include "board/level_records.h"
#include "menu/level_attachments.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"
#include "platform/scroll_snap.h"
#include "progress/analitycs_component.h"
#include "progress/economy_manager.h"

namespace Kelvaro {

class LevelManager final : public Engine::ComponentOf<LevelManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "LevelManager"; }

    std::string chapterName;
    int levelStartCoast = 1;
    int levelС = 1;  // price step per purchase
    int mechanics = 0;
    int rotationAngle = 0;
    Engine::Ref<EconomyManager> economyManager;
    Engine::Ref<AnalitycsComponent> analitycsComponent;
    Engine::Ref<Engine::ScrollSnap> scrollSnap;
    Engine::Ref<Engine::GameObject> scrollSnapContent;  // the panel template
    Engine::Ref<Engine::Text> levelCoast;
    Engine::Ref<Engine::GameObject> wallImage;
    std::vector<std::shared_ptr<Engine::Texture>> images;        // L, by picture index
    std::vector<std::shared_ptr<Engine::Texture>> imagesLocked;  // by picture index
    std::vector<std::shared_ptr<Engine::Texture>> backgrounds;   // by picture index; last: locked
    std::vector<std::shared_ptr<DifficultyLevel>> difficultyLevels;  // by level number
    std::vector<std::shared_ptr<LevelAttributes>> levelAttributes;   // by picture index
    Engine::Ref<Engine::GameObject> b3;                              // easy
    Engine::Ref<Engine::GameObject> b6;                              // hard
    Engine::Ref<Engine::GameObject> bB;                              // buy
    Engine::Ref<Engine::GameObject> bigButton;
    std::shared_ptr<Engine::Texture> leftButton;
    std::shared_ptr<Engine::Texture> rightButton;
    Engine::Ref<Engine::GameObject> lockSprite;
    std::vector<Engine::Ref<Engine::GameObject>> starsEasy;  // 3
    std::vector<Engine::Ref<Engine::GameObject>> starsHard;  // 3
    std::vector<Engine::Ref<Engine::GameObject>> starsBlack;
    Engine::Ref<Engine::GameObject> loadingScreen;
    std::vector<Engine::Ref<Engine::GameObject>> arrayObjects;
    std::vector<std::shared_ptr<Engine::Texture>> arraySprites;
    bool isAllTrue = false;
    int order = 0;
    int counter = 0;
    int activeLevel = 0;
    std::vector<int> chapterLevels;  // by picture index: level number, or -1 while locked

    void OnEnable() override;
    void OnFrame() override;

    void BuyChapterOneLevels();
    void GoToLevelButton(int chapter, Engine::ScrollSnap& carousel);
    void Easy();
    void Hard();
    void PrepareLevel();
    // The record of an unlocked level by its level number, as the start
    // buttons would fill it (difficulty left as it is); false when the
    // chapter has no such level open.
    bool PrepareLevelNumber(int levelNumber, MenuManagerPuzzleRecords::LevelData& level) const;

    void RefreshScroll();
    void BuyLevel();
    void CheckLevel(const std::vector<int>& levels);
    Engine::Sequence RandomLockedImage(int min);
    Engine::Sequence Delay1();
    Engine::Sequence Delay2();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    // L: the number of entries of `images`; the chapter has L - 1 levels.
    int PictureCount() const { return static_cast<int>(images.size()); }
    LevelAttachments* TargetAttachments() const;
    void EmptyCarousel();
    Engine::Sequence Start(std::shared_ptr<Engine::Texture> face, bool hard);
};

}  // namespace Kelvaro
