/*
 * Shows one page at a time by switching the picture and text that share an index, with
 * currentScreen holding the open page. OnEnable hides everything and opens page 0. Next and
 * Previous then touch just the old and the new page, so they depend on that reset.
 */
#include "menu/tutorial_manager.h"

namespace Kelvaro {

namespace {

void SetActive(const std::vector<Engine::Ref<Engine::GameObject>>& list, int index, bool active) {
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    if (const auto& object = list[static_cast<size_t>(index)]) object->SetActive(active);
}

}  // namespace

void tutorialManager::Show(int page, bool shown) {
    SetActive(images, page, shown);
    SetActive(texts, page, shown);
}

void tutorialManager::OnEnable() {
    currentScreen = 0;
    for (const auto& image : images) {
        if (image) image->SetActive(false);
    }
    for (const auto& text : texts) {
        if (text) text->SetActive(false);
    }
    Show(0, true);
}

void tutorialManager::Next() {
    // The images set the last page: with four, paging stops at 3; with none, the limit is -1 and
    // nothing happens.
    if (currentScreen >= static_cast<int>(images.size()) - 1) return;
    ++currentScreen;
    SetActive(images, currentScreen, true);
    SetActive(images, currentScreen - 1, false);
    SetActive(texts, currentScreen, true);
    SetActive(texts, currentScreen - 1, false);
}

void tutorialManager::Previous() {
    if (currentScreen <= 0) return;
    --currentScreen;
    SetActive(images, currentScreen, true);
    SetActive(images, currentScreen + 1, false);
    SetActive(texts, currentScreen, true);
    SetActive(texts, currentScreen + 1, false);
}

void tutorialManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("images", images);
    visitor("texts", texts);
    visitor("currentScreen", currentScreen);
}

}  // namespace Kelvaro
