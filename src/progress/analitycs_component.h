#pragma once
// Builds the game's three analytics events and hands each to the service
// once; nothing is queued or retried here.

#include <string>

#include "platform/engine/behaviour.h"

class AnalitycsComponent final : public Engine::ComponentOf<AnalitycsComponent, Engine::Behaviour> {
public:
    static const char* KindName() { return "AnalitycsComponent"; }

    void OnLevelCompleted(const std::string& chapterName, int levelNumber,
                          const std::string& difficulty, int numberOfStars);
    void OnChapterEasyCompleted(const std::string& chapterName);
    void OnChapterHardCompleted(const std::string& chapterName);
};
