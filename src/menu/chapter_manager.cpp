/*
 * Runs the menu's chapter carousel, where a stored "bought" flag for each chapter decides what its
 * card shows and does. RefreshScroll builds the cards and their listeners from the flags, and
 * OnFrame follows the targeted card to show the play button, the buy button or neither. BuyChapter
 * takes the money, sets the flag and rebuilds the carousel, because cards already built do not
 * follow a changed flag.
 */
#include "menu/chapter_manager.h"

#include <string>

#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

namespace {

void SetActive(const Engine::Ref<Engine::Button>& button, bool active) {
    if (button) button->GetGameObject().SetActive(active);
}

}  // namespace

void ChapterManager::OnStart() {
    RefreshScroll();
    // Back from a level the menu reopens that chapter's screen; the
    // carousel waits on the same chapter for when the player leaves it.
    const int returnedTo = MenuManagerPuzzleRecords::menuData.currentChapter;
    // The panels were built just above, so their number is known here. With 5 panels, a chapter of
    // 0 to 4 is kept; -1 or 5 opens panel 1 instead.
    const bool onChapter =
        scrollSnap && returnedTo >= 0 && returnedTo < scrollSnap->NumberOfPanels();
    if (scrollSnap) scrollSnap->GoToPanel(onChapter ? returnedTo : 1);
}

void ChapterManager::RefreshScroll() {
    if (!scrollSnap || !scrollSnapContent) return;
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    Engine::GameObject& panelTemplate = scrollSnapContent->GetGameObject();
    Engine::Image* image = panelTemplate.GetComponent<Engine::Image>();
    Engine::GameObject* titleObject = panelTemplate.Find("Title");
    Engine::Text* title =
        titleObject != nullptr ? titleObject->GetComponent<Engine::Text>() : nullptr;
    // The price list sets the number of cards. A chapter beyond the end of the shorter lists gets
    // no picture or an empty title.
    for (size_t i = 0; i < chapterCoasts.size(); ++i) {
        const bool bought = prefs.GetInt(Keys::IsChapterBought(static_cast<int>(i)), 0) != 0;
        const auto& sprites = bought ? images : imagesLocked;
        if (image != nullptr) image->sprite = i < sprites.size() ? sprites[i] : nullptr;
        if (title != nullptr) title->text = i < titles.size() ? titles[i] : std::string();
        scrollSnap->AddToBack(panelTemplate);
    }
    Engine::ScrollSnap& carousel = *scrollSnap;
    const auto& panels = carousel.Panels();
    // A panel's index is used as its chapter number, which holds only if the carousel was empty
    // before the cards were added.
    for (size_t i = 0; i < panels.size(); ++i) {
        Engine::Button* button = panels[i] ? panels[i]->GetComponent<Engine::Button>() : nullptr;
        if (button == nullptr) continue;
        const int chapter = static_cast<int>(i);
        // The listeners run long after this method returns, so they hold their own copies and test
        // the references when pressed.
        Engine::Ref<MenuManagerPuzzle> manager = menuManagerPuzzle;
        Engine::Ref<Engine::ScrollSnap> snap = scrollSnap;
        button->AddListener([manager, snap, chapter] {
            if (manager && snap) manager->GoToChapterButton(chapter, *snap);
        });
        // A bought chapter's card gets this second listener, decided once while the card is built.
        if (GetRuntime().Prefs().GetInt(Keys::IsChapterBought(chapter), 0) == 1) {
            button->AddListener([manager, chapter] {
                if (manager) manager->ChapterSelector(chapter);
            });
        }
    }
}

void ChapterManager::OnFrame() {
    if (!scrollSnap) return;
    const int target = scrollSnap->TargetPanel();
    // The end card is found by the length of imagesLocked: with 6 entries it is panel 5, and
    // neither button shows there.
    const bool last = target == static_cast<int>(imagesLocked.size()) - 1;
    SetActive(playChapter, !last && target >= 0 &&
                               GetRuntime().Prefs().GetInt(Keys::IsChapterBought(target), 0) == 1);
    if (last) {
        SetActive(buyLevel, false);
    } else if (GetRuntime().Prefs().GetInt(Keys::IsChapterBought(target), 0) == 0) {
        SetActive(buyLevel, true);
        if (chapterCoastText && target >= 0 && target < static_cast<int>(chapterCoasts.size())) {
            chapterCoastText->text = std::to_string(chapterCoasts[static_cast<size_t>(target)]);
        }
    } else {
        SetActive(buyLevel, false);
    }
}

void ChapterManager::BuyChapter() {
    if (!scrollSnap || !economyManager) return;
    const int panel = scrollSnap->TargetPanel();
    // The buy button is never offered where there is no price.
    if (panel < 0 || panel >= static_cast<int>(chapterCoasts.size())) return;
    const int price = chapterCoasts[static_cast<size_t>(panel)];
    if (economyManager->money < price) return;
    economyManager->RemoveMoney(price);
    // Must be stored before RefreshScroll, which reads it to choose the picture and the listeners.
    GetRuntime().Prefs().SetInt(Keys::IsChapterBought(panel), 1);
    while (scrollSnap->NumberOfPanels() > 0) scrollSnap->RemoveFromFront();
    // RefreshScroll only appends, so without the emptying loop above 6 cards would become 12.
    RefreshScroll();
    scrollSnap->GoToPanel(panel);
    // The card shows its picture with a short reveal.
    const auto& panels = scrollSnap->Panels();
    // The purchase is complete by now; a missing panel or animator, or motion turned off, only
    // skips the reveal.
    if (GetRuntime().MotionAllowed() && static_cast<size_t>(panel) < panels.size() &&
        panels[static_cast<size_t>(panel)]) {
        if (auto* animator = panels[static_cast<size_t>(panel)]->GetComponent<Engine::Animator>())
            animator->Play("ChapterReveal");
    }
}

void ChapterManager::PlayChapter() {
    if (!scrollSnap || !menuManagerPuzzle) return;
    const int panel = scrollSnap->TargetPanel();
    // Checks the flag itself instead of relying on OnFrame having hidden the button.
    if (GetRuntime().Prefs().GetInt(Keys::IsChapterBought(panel), 0) == 1)
        menuManagerPuzzle->ChapterSelector(panel);
}

// The names are string literals, so renaming a member does not change the name its visitor sees.
void ChapterManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("chapterCoasts", chapterCoasts);
    visitor("economyManager", economyManager);
    visitor("menuManagerPuzzle", menuManagerPuzzle);
    visitor("scrollSnap", scrollSnap);
    visitor("scrollSnapContent", scrollSnapContent);
    visitor("chapterCoastText", chapterCoastText);
    visitor("buyLevel", buyLevel);
    visitor("playChapter", playChapter);
    visitor("images", images);
    visitor("imagesLocked", imagesLocked);
    visitor("titles", titles);
}

}  // namespace Kelvaro
