#pragma once
// The tutorial screen: a short book of pages, each a picture and its text,
// paged with the next and previous buttons. Every showing opens on page 0.

#include <vector>

#include "platform/engine/behaviour.h"

namespace Kelvaro {

class tutorialManager final : public Engine::ComponentOf<tutorialManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "tutorialManager"; }

    // In page order; `texts` holds at least as many entries as `images`.
    std::vector<Engine::Ref<Engine::GameObject>> images;
    std::vector<Engine::Ref<Engine::GameObject>> texts;
    int currentScreen = 0;

    void OnEnable() override;
    void Next();
    void Previous();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Show(int page, bool shown);
};

}  // namespace Kelvaro
