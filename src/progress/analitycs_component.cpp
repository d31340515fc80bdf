/*
 * Turns each completion call into a named event with name and value parameters and sends it
 * through the runtime's analytics service. The component remembers nothing, so reporting the same
 * completion twice sends two events.
 */
#include "progress/analitycs_component.h"

#include "platform/engine/engine.h"

void AnalitycsComponent::OnLevelCompleted(const std::string& chapterName, int levelNumber,
                                          const std::string& difficulty, int numberOfStars) {
    // Number and stars go in as ints, the other two as text, unchecked.
    GetRuntime().Analytics().SendCustomEvent({"LevelCompleted",
                                              {{"ChapterName", chapterName},
                                               {"LevelNumber", levelNumber},
                                               {"Difficulty", difficulty},
                                               {"NumberOfStars", numberOfStars}}});
}

void AnalitycsComponent::OnChapterEasyCompleted(const std::string& chapterName) {
    GetRuntime().Analytics().SendCustomEvent(
        {"ChapterEasyCompleted", {{"ChapterName", chapterName}}});
}

void AnalitycsComponent::OnChapterHardCompleted(const std::string& chapterName) {
    GetRuntime().Analytics().SendCustomEvent(
        {"ChapterHardCompleted", {{"ChapterName", chapterName}}});
}
