/*
 * Calls each analytics method once and compares what reached an in-memory sink with the full
 * expected list.
 */
#include <gtest/gtest.h>

#include "engine/core/headless.h"
#include "progress/analitycs_component.h"

using Engine::AnalyticsEvent;

TEST(AnalitycsComponent, SendsEachEventOnceWithItsParametersInOrder) {
    Engine::HeadlessRunner runner;
    auto sink = std::make_unique<Engine::MemoryAnalytics>();
    // Taken before the move, which leaves `sink` empty; the object itself stays in place under its
    // new owner, so the reference remains valid.
    Engine::MemoryAnalytics& events = *sink;
    runner.runtime.SetAnalytics(std::move(sink));
    AnalitycsComponent* analytics = nullptr;
    runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
        analytics = &scene.CreateObject("Analytics").AddComponent<AnalitycsComponent>();
    });
    runner.runtime.LoadSceneNow(0);
    runner.Frames(1);

    analytics->OnLevelCompleted("Dogs", 0, "hard", 2);
    analytics->OnChapterEasyCompleted("Letters");
    analytics->OnChapterHardCompleted("SprayPaints");

    const std::vector<AnalyticsEvent> expected{
        {"LevelCompleted",
         {{"ChapterName", "Dogs"},
          {"LevelNumber", 0},
          {"Difficulty", "hard"},
          {"NumberOfStars", 2}}},
        {"ChapterEasyCompleted", {{"ChapterName", "Letters"}}},
        {"ChapterHardCompleted", {{"ChapterName", "SprayPaints"}}},
    };
    // Comparing whole lists also catches an extra, missing or reordered event, not just a wrong
    // value.
    EXPECT_EQ(events.events, expected);
}
