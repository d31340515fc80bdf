/*
 * Runs one chapter's level carousel from numbers kept in the preferences store. OnEnable loads
 * them into chapterLevels, order, counter and activeLevel and builds the panels; a purchase writes
 * the changed numbers back and rebuilds. Unlocked panels stand first, in level-number order, so a
 * panel's index serves as its level number when stars and completion flags are looked up. OnFrame
 * redraws the buttons and stars for the target panel, and Easy or Hard copies that panel's data
 * into the static levelData record before loading a puzzle scene. RefreshScroll only appends
 * panels, so the carousel has to be emptied before it.
 */
#include "menu/level_manager.h"

#include <string>

#include "board/level_records.h"
#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

namespace {

constexpr int kEasyPuzzleScene = 2;
constexpr int kHardPuzzleScene = 3;
constexpr double kStartDelay = 0.3;
constexpr double kLockedPictureSeconds = 2;

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void SetImage(const Engine::Ref<Engine::GameObject>& object,
              const std::shared_ptr<Engine::Texture>& sprite) {
    if (!object) return;
    if (auto* image = object->GetComponent<Engine::Image>()) image->sprite = sprite;
}

// A list shorter than the picture count gives none instead of a read past its end, so a missing
// asset leaves an empty field on the panel.
template <class T>
std::shared_ptr<T> EntryOrNone(const std::vector<std::shared_ptr<T>>& entries, int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
    return entries[static_cast<size_t>(index)];
}

// Stars 0..2 show exactly when their index is below `count`; a count outside
// 0..3 leaves them as they are.
void ShowStars(const std::vector<Engine::Ref<Engine::GameObject>>& stars, int count) {
    if (count < 0 || count > 3) return;
    for (size_t i = 0; i < stars.size() && i < 3; ++i)
        SetActive(stars[i], static_cast<int>(i) < count);
}

}  // namespace

void LevelManager::OnEnable() {
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    const int pictures = PictureCount();
    // Sized by images and filled with -1, since RefreshScroll and BuyLevel index it by picture
    // without a bounds check.
    chapterLevels.assign(static_cast<size_t>(pictures), -1);
    SetActive(loadingScreen, false);
    order = prefs.GetInt(Keys::Order(chapterName), 0);
    counter = prefs.GetInt(Keys::Counter(chapterName), 0);
    activeLevel = prefs.GetInt(Keys::CurrentLevel(chapterName), 0);
    for (int i = 0; i < pictures; ++i)
        chapterLevels[static_cast<size_t>(i)] =
            prefs.GetInt(Keys::ChapterLevels(chapterName, i), -1);
    EmptyCarousel();
    RefreshScroll();

    // The chapter flag is stored inside the loop, so a second completed level fails the test: one
    // report goes out, and none on later enables while the flag stays set. The flag is stored even
    // with no analytics component.
    for (int k = 0; k < pictures - 1; ++k) {
        if (prefs.GetInt(Keys::IsEasyCompleted(chapterName, k), 0) == 1 &&
            prefs.GetInt(Keys::IsEasyChapterCompleted(chapterName), 0) == 0) {
            if (analitycsComponent) analitycsComponent->OnChapterEasyCompleted(chapterName);
            prefs.SetInt(Keys::IsEasyChapterCompleted(chapterName), 1);
        }
    }
    for (int k = 0; k < pictures - 1; ++k) {
        if (prefs.GetInt(Keys::IsHardCompleted(chapterName, k), 0) == 1 &&
            prefs.GetInt(Keys::IsHardChapterCompleted(chapterName), 0) == 0) {
            if (analitycsComponent) analitycsComponent->OnChapterHardCompleted(chapterName);
            prefs.SetInt(Keys::IsHardChapterCompleted(chapterName), 1);
        }
    }
}

void LevelManager::EmptyCarousel() {
    if (!scrollSnap) return;
    while (scrollSnap->NumberOfPanels() > 0) scrollSnap->RemoveFromFront();
}

// Rewrites the one template before each AddToBack, unlocked pictures by level number and then the
// locked ones. With four images there are three levels: chapterLevels {1, -1, 0, -1} gives picture
// 2 (level 0), picture 0 (level 1), then locked picture 1. Picture 3 gets no panel, because the
// loops stop at PictureCount() - 1.
void LevelManager::RefreshScroll() {
    // Must precede the clearing: a running RandomLockedImage keeps the count it took at its start
    // and indexes both arrays with it.
    StopAllSequences();
    arrayObjects.clear();
    arraySprites.clear();
    if (!scrollSnap || !scrollSnapContent) return;
    Engine::GameObject& panelTemplate = *scrollSnapContent;
    Engine::Image* image = panelTemplate.GetComponent<Engine::Image>();
    LevelAttachments* attachments = panelTemplate.GetComponent<LevelAttachments>();
    const int levels = PictureCount() - 1;
    auto add = [&](std::shared_ptr<Engine::Texture> sprite, std::string name) {
        if (image != nullptr) image->sprite = std::move(sprite);
        panelTemplate.SetName(std::move(name));
        scrollSnap->AddToBack(panelTemplate);
    };

    for (int n = 0; n < levels; ++n) {
        for (int i = 0; i < levels; ++i) {
            if (chapterLevels[static_cast<size_t>(i)] != n) continue;
            if (attachments != nullptr) {
                attachments->isUnlocked = true;
                // The board size follows the level number n but the art follows the picture i, so
                // a picture's size depends on when it was unlocked.
                attachments->difficultyLevel = EntryOrNone(difficultyLevels, n);
                attachments->levelAttributes = EntryOrNone(levelAttributes, i);
                attachments->wallImage = EntryOrNone(backgrounds, i);
                attachments->difficulty = n;
                attachments->chapterName = chapterName;
            }
            add(EntryOrNone(images, i), std::to_string(i));
        }
    }
    for (int i = 0; i < levels; ++i) {
        if (chapterLevels[static_cast<size_t>(i)] != -1) continue;
        if (attachments != nullptr) {
            // Each field is reset because the template still holds the last unlocked panel's
            // values; a leftover isUnlocked would let Start run on a locked panel.
            attachments->isUnlocked = false;
            attachments->difficultyLevel = nullptr;
            attachments->levelAttributes = nullptr;
            attachments->wallImage = backgrounds.empty() ? nullptr : backgrounds.back();
            attachments->difficulty = -1;
            attachments->chapterName.clear();
        }
        add(EntryOrNone(imagesLocked, i), "locked" + std::to_string(i));
    }

    const auto& panels = scrollSnap->Panels();
    for (size_t p = 0; p < panels.size(); ++p) {
        Engine::Button* button = panels[p] ? panels[p]->GetComponent<Engine::Button>() : nullptr;
        if (button == nullptr) continue;
        // The listener captures references and a copied index, and tests both references on the
        // click, when either object may be gone.
        Engine::Ref<LevelManager> self = this;
        Engine::Ref<Engine::ScrollSnap> snap = scrollSnap;
        const int panel = static_cast<int>(p);
        button->AddListener([self, snap, panel] {
            if (self && snap) self->GoToLevelButton(panel, *snap);
        });
    }
    scrollSnap->GoToPanel(activeLevel);
    GetRuntime().log.Info(chapterName + " " + std::to_string(activeLevel));

    for (const auto& panel : panels) {
        auto* panelAttachments = panel ? panel->GetComponent<LevelAttachments>() : nullptr;
        if (panelAttachments == nullptr || panelAttachments->isUnlocked) continue;
        arrayObjects.emplace_back(panel);
        const auto* panelImage = panel->GetComponent<Engine::Image>();
        // A missing Image still pushes a null, which keeps the sprites at the same indices as
        // arrayObjects.
        arraySprites.push_back(panelImage != nullptr ? panelImage->sprite : nullptr);
    }
    for (size_t j = 0; j < arrayObjects.size(); ++j)
        StartSequence(RandomLockedImage(static_cast<int>(j)));
}

// Cycles one locked panel through the locked pictures in a fixed order, starting with its own.
// With three pictures and min = 1 it shows 1, 2, 0 for two seconds each and begins again. It has
// no end of its own: RefreshScroll stops it before building new panels.
Engine::Sequence LevelManager::RandomLockedImage(int min) {
    const int count = static_cast<int>(arraySprites.size());
    if (count == 0) co_return;
    for (;;) {
        Engine::GameObject* panel = arrayObjects[static_cast<size_t>(min)].Get();
        if (panel == nullptr) co_return;
        if (auto* animator = panel->GetComponent<Engine::Animator>()) animator->Play("menu1");
        for (int j = 0; j < count; ++j) {
            if (auto* image = panel->GetComponent<Engine::Image>())
                image->sprite = arraySprites[static_cast<size_t>((min + j) % count)];
            co_await Engine::WaitSeconds{kLockedPictureSeconds};
        }
    }
}

// Null stands for no usable target: no carousel, an index outside the panels, an empty panel or
// one without attachments. A non-null result also proves scrollSnap is set, which OnFrame relies
// on.
LevelAttachments* LevelManager::TargetAttachments() const {
    if (!scrollSnap) return nullptr;
    const int target = scrollSnap->TargetPanel();
    const auto& panels = scrollSnap->Panels();
    if (target < 0 || target >= static_cast<int>(panels.size()) ||
        !panels[static_cast<size_t>(target)])
        return nullptr;
    return panels[static_cast<size_t>(target)]->GetComponent<LevelAttachments>();
}

void LevelManager::OnFrame() {
    // The same formula as in BuyChapterOneLevels; change both together or the shown price differs
    // from the charged one. With a start of 10, a step of 5 and counter at 3 it shows 25.
    if (levelCoast) levelCoast->text = std::to_string(levelStartCoast + levelС * counter);
    LevelAttachments* target = TargetAttachments();
    if (target == nullptr) return;
    SetImage(wallImage, target->wallImage);
    if (target->isUnlocked) {
        Engine::PreferencesStore& prefs = GetRuntime().Prefs();
        const int k = scrollSnap->TargetPanel();
        ShowStars(starsEasy, prefs.GetInt(Keys::EasyStars(chapterName, k), 0));
        ShowStars(starsHard, prefs.GetInt(Keys::HardStars(chapterName, k), 0));
        for (const auto& star : starsBlack) SetActive(star, true);
        SetActive(bigButton, true);
        SetActive(lockSprite, true);
        SetActive(b3, true);
        SetActive(b6, true);
        SetActive(bB, false);
        const bool easyDone = prefs.GetInt(Keys::IsEasyCompleted(chapterName, k), 0) != 0;
        // Overrides the true set above: the lock stays until the level's easy version is
        // completed, and the same flag makes the hard button clickable.
        SetActive(lockSprite, !easyDone);
        if (b6) {
            if (auto* button = b6->GetComponent<Engine::Button>()) button->interactable = easyDone;
        }
    } else {
        for (const auto& star : starsBlack) SetActive(star, false);
        SetActive(bigButton, false);
        SetActive(lockSprite, false);
        SetActive(b3, false);
        SetActive(b6, false);
        SetActive(bB, true);
    }
}

void LevelManager::BuyChapterOneLevels() {
    if (!economyManager) return;
    const int price = levelStartCoast + levelС * counter;
    if (economyManager->tokens < price) return;
    BuyLevel();
    economyManager->RemoveTokens(price);
    // counter still has its old value here, which is the new level's panel while counter and order
    // agree: with two levels open, the new one is number 2 at panel 2.
    if (scrollSnap) scrollSnap->GoToPanel(counter);
    counter += 1;
    GetRuntime().Prefs().SetInt(Keys::Counter(chapterName), counter);
}

// Gives one random locked picture the next level number. isAllTrue has to be fresh, because the
// draw below repeats until it meets a -1 and would never end with every level unlocked.
void LevelManager::BuyLevel() {
    CheckLevel(chapterLevels);
    if (isAllTrue) return;
    const int levels = PictureCount() - 1;
    // No level at all: the never-shown last picture must not be drawn.
    if (levels <= 0) return;
    int picture = 0;
    do {
        picture = GetRuntime().random.Range(0, levels);
    } while (chapterLevels[static_cast<size_t>(picture)] != -1);
    chapterLevels[static_cast<size_t>(picture)] = order;
    GetRuntime().Prefs().SetInt(Keys::ChapterLevels(chapterName, picture), order);
    EmptyCarousel();
    RefreshScroll();
    order += 1;
    GetRuntime().Prefs().SetInt(Keys::Order(chapterName), order);
}

void LevelManager::CheckLevel(const std::vector<int>& levels) {
    const int count = PictureCount() - 1;
    // With no levels the result is false, so BuyLevel needs its own check for that case. An entry
    // missing from a short list counts as locked.
    isAllTrue = count > 0;
    for (int i = 0; i < count && isAllTrue; ++i) {
        if (i >= static_cast<int>(levels.size()) || levels[static_cast<size_t>(i)] == -1)
            isAllTrue = false;
    }
}

void LevelManager::GoToLevelButton(int chapter, Engine::ScrollSnap& carousel) {
    carousel.GoToPanel(chapter);
}

void LevelManager::Easy() { StartSequence(Delay1()); }
void LevelManager::Hard() { StartSequence(Delay2()); }

Engine::Sequence LevelManager::Delay1() { return Start(leftButton, false); }
Engine::Sequence LevelManager::Delay2() { return Start(rightButton, true); }

Engine::Sequence LevelManager::Start(std::shared_ptr<Engine::Texture> face, bool hard) {
    SetImage(bigButton, face);
    co_await Engine::WaitSeconds{kStartDelay};
    // The panel is looked up only now: a swipe during the wait changes it.
    LevelAttachments* target = TargetAttachments();
    if (target == nullptr || !target->isUnlocked) co_return;
    PrepareLevel();
    // Set here because PrepareLevel leaves isHard alone; the record has to be complete before the
    // load begins.
    MenuManagerPuzzleRecords::levelData.isHard = hard;
    SetActive(loadingScreen, true);
    GetRuntime().LoadSceneAsync(hard ? kHardPuzzleScene : kEasyPuzzleScene);
}

// Copies the target panel into the static record that crosses the scene load. A missing size or
// art gives zeros or nulls, where PrepareLevelNumber would refuse the level.
void LevelManager::PrepareLevel() {
    LevelAttachments* target = TargetAttachments();
    if (target == nullptr) return;
    auto& level = MenuManagerPuzzleRecords::levelData;
    const DifficultyLevel* size = target->difficultyLevel.get();
    const LevelAttributes* art = target->levelAttributes.get();
    level.numberOfColumns = size != nullptr ? size->numberOfColumns : 0;
    level.numberOfColors = size != nullptr ? size->numberOfColors : 0;
    level.ringMaterial = art != nullptr ? art->ringMaterial : nullptr;
    level.ringPicture = art != nullptr ? art->ringPicture : nullptr;
    level.wallPicture = art != nullptr ? art->wallPicture : nullptr;
    level.money = size != nullptr ? size->moneyCoef : 0;
    level.difficulty = target->difficulty;
    level.chapterName = target->chapterName;
    level.mechanics = mechanics;
    level.rotationAngle = rotationAngle;
}

// Reads the store instead of chapterLevels, so it can answer for a chapter whose OnEnable has not
// run yet. The failing returns all come before the first write, so false leaves the record
// untouched; isHard is not written even on success.
bool LevelManager::PrepareLevelNumber(int levelNumber,
                                      MenuManagerPuzzleRecords::LevelData& level) const {
    const Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    const int levels = PictureCount() - 1;
    // The lower bound matters: -1 would match a locked picture, whose number in the store defaults
    // to -1.
    if (levelNumber < 0 || levelNumber >= levels ||
        static_cast<size_t>(levelNumber) >= difficultyLevels.size())
        return false;
    for (int picture = 0; picture < levels; ++picture) {
        if (prefs.GetInt(Keys::ChapterLevels(chapterName, picture), -1) != levelNumber) continue;
        const DifficultyLevel* size = difficultyLevels[static_cast<size_t>(levelNumber)].get();
        const LevelAttributes* art = static_cast<size_t>(picture) < levelAttributes.size()
                                         ? levelAttributes[static_cast<size_t>(picture)].get()
                                         : nullptr;
        if (size == nullptr || art == nullptr) return false;
        level.numberOfColumns = size->numberOfColumns;
        level.numberOfColors = size->numberOfColors;
        level.money = size->moneyCoef;
        level.ringMaterial = art->ringMaterial;
        level.ringPicture = art->ringPicture;
        level.wallPicture = art->wallPicture;
        level.difficulty = levelNumber;
        level.chapterName = chapterName;
        level.mechanics = mechanics;
        level.rotationAngle = rotationAngle;
        return true;
    }
    return false;
}

void LevelManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("chapterName", chapterName);
    visitor("levelStartCoast", levelStartCoast);
    visitor("levelС", levelС);
    visitor("mechanics", mechanics);
    visitor("rotationAngle", rotationAngle);
    visitor("economyManager", economyManager);
    visitor("analitycsComponent", analitycsComponent);
    visitor("scrollSnap", scrollSnap);
    visitor("scrollSnapContent", scrollSnapContent);
    visitor("levelCoast", levelCoast);
    visitor("wallImage", wallImage);
    visitor("images", images);
    visitor("imagesLocked", imagesLocked);
    visitor("backgrounds", backgrounds);
    visitor("difficultyLevels", difficultyLevels);
    visitor("levelAttributes", levelAttributes);
    visitor("b3", b3);
    visitor("b6", b6);
    visitor("bB", bB);
    visitor("bigButton", bigButton);
    visitor("leftButton", leftButton);
    visitor("rightButton", rightButton);
    visitor("lockSprite", lockSprite);
    visitor("starsEasy", starsEasy);
    visitor("starsHard", starsHard);
    visitor("starsBlack", starsBlack);
    visitor("loadingScreen", loadingScreen);
    visitor("arrayObjects", arrayObjects);
    visitor("arraySprites", arraySprites);
    visitor("isAllTrue", isAllTrue);
    visitor("order", order);
    visitor("counter", counter);
    visitor("activeLevel", activeLevel);
    visitor("chapterLevels", chapterLevels);
}

}  // namespace Kelvaro
