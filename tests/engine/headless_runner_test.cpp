#include <gtest/gtest.h>

#include "engine_fixtures.h"

TEST(HeadlessRunner, SecondsRunsWholeFramesAndStopsOnAStoppedClock) {
    Engine::HeadlessRunner runner;
    EngineTest::LoadScene(runner, [](Engine::Scene& scene) { scene.CreateObject("only"); });
    EXPECT_EQ(runner.Seconds(0.5), 30);
    runner.runtime.time.timeScale = 0.5f;
    EXPECT_EQ(runner.Seconds(0.5), 60);
    // Paused, as the pause overlay leaves it: one frame, not an endless loop.
    runner.runtime.time.timeScale = 0;
    EXPECT_EQ(runner.Seconds(1), 1);
    EXPECT_EQ(runner.runtime.time.frameCount, 91);
}
