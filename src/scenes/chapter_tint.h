#pragma once
// The main screen's ground takes a pale tint of the chapter the carousel
// is on (its board's sky), blending over a quarter second as the carousel
// pages, at once under reduced motion.

#include "menu/chapter_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Scenes {

class ChapterTint final : public Engine::ComponentOf<ChapterTint, Engine::Behaviour> {
public:
    static const char* KindName() { return "ChapterTint"; }
    Engine::Ref<Kelvaro::ChapterManager> chapters;
    Engine::Ref<Engine::Image> ground;
    // The tint for the carousel's current panel: the chapter's, or the
    // plain ground past the last chapter.
    Engine::Color Target() const;
    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Color from_{}, to_{};
    double blendStartedAt_ = 0;
};

}  // namespace Scenes
