/*
 * Checks when sequences, the engine's coroutines, run, pause and end. A headless runner moves game
 * time on by a fixed 1/60 s per frame, and a small component records the steps its sequences take.
 * Each test starts a sequence on that component, runs an exact number of frames and compares the
 * record. The expected counts therefore depend on the frame length and on a new sequence running
 * up to its first wait at once.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::HeadlessRunner;
using Engine::Scene;
using Engine::Sequence;

namespace {

class Counter final : public Engine::ComponentOf<Counter, Engine::Behaviour> {
public:
    static const char* KindName() { return "Counter"; }
    struct Write {
        int value;
        double time;
    };
    std::vector<Write> writes;
    int frames = 0;

    // The wait also follows the last value, so the sequence ends one wait after its final write; n
    // values have n - 1 waits between the first write and the last.
    Sequence CountUp(int from, int to) {
        for (int value = from; value <= to; ++value) {
            writes.push_back({value, GetRuntime().time.time});
            co_await Engine::WaitSeconds{0.05};
        }
    }
    Sequence EveryFrame() {
        for (;;) {
            ++frames;
            co_await Engine::NextFrame{};
        }
    }
};

struct SequenceTest : ::testing::Test {
    HeadlessRunner runner;
    Counter* counter = nullptr;
    void SetUp() override {
        EngineTest::LoadScene(runner, [this](Scene& scene) {
            counter = &scene.CreateObject("counter").AddComponent<Counter>();
        });
        runner.Frames(1);
    }
};

}  // namespace

TEST_F(SequenceTest, CountingZeroToTwentyTakesTwentyOneWritesOverOneSecond) {
    const double started = runner.runtime.time.time;
    counter->StartSequence(counter->CountUp(0, 20));
    ASSERT_EQ(counter->writes.size(), 1u) << "the first step runs at once";
    // Each 0.05 s wait spans 3 frames. After 59 frames 19 waits are over (57 frames), which gives
    // 20 writes; frame 60 ends the 20th wait.
    runner.Frames(59);
    EXPECT_EQ(counter->writes.size(), 20u);
    runner.Frames(1);
    ASSERT_EQ(counter->writes.size(), 21u);
    EXPECT_NEAR(counter->writes.back().time - started, 1.0, 1e-9);
    for (size_t i = 0; i < counter->writes.size(); ++i) {
        EXPECT_EQ(counter->writes[i].value, static_cast<int>(i));
        EXPECT_NEAR(counter->writes[i].time - started, 0.05 * static_cast<double>(i), 1e-9);
    }
}

TEST_F(SequenceTest, WaitsFollowScaledTime) {
    runner.runtime.time.timeScale = 0.5f;
    counter->StartSequence(counter->CountUp(0, 1));
    runner.Frames(5);  // 5/120 s of game time: not yet 0.05
    EXPECT_EQ(counter->writes.size(), 1u);
    runner.Frames(1);
    EXPECT_EQ(counter->writes.size(), 2u);
}

TEST_F(SequenceTest, NextFrameResumesOncePerFrame) {
    counter->StartSequence(counter->EveryFrame());
    EXPECT_EQ(counter->frames, 1);
    runner.Frames(4);
    EXPECT_EQ(counter->frames, 5);
}

TEST_F(SequenceTest, StopAllDeactivationAndDestructionEndSequences) {
    counter->StartSequence(counter->EveryFrame());
    counter->StopAllSequences();
    runner.Frames(3);
    EXPECT_EQ(counter->frames, 1);

    counter->StartSequence(counter->EveryFrame());
    counter->GetGameObject().SetActive(false);
    // Reactivating must not revive the sequence: its start took frames from 1 to 2, and there it
    // stays.
    counter->GetGameObject().SetActive(true);
    runner.Frames(3);
    EXPECT_EQ(counter->frames, 2) << "deactivation stops them for good";

    counter->StartSequence(counter->EveryFrame());
    // The raw counter pointer must not be used once its object is destroyed, so this Ref, taken
    // beforehand, is what gets asked.
    Engine::Ref<Counter> ref(counter);
    counter->GetGameObject().GetScene().Destroy(counter->GetGameObject());
    runner.Frames(3);
    EXPECT_FALSE(ref);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    counter->GetGameObject().SetActive(false);
    counter->StartSequence(counter->EveryFrame());
    EXPECT_EQ(counter->frames, 0);
    const auto lines = runner.runtime.log.TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, Engine::Log::Level::Error);
}
