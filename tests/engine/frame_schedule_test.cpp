// When a window needs its next frame: at once while anything changes, at
// the next deadline of what runs by the clock, never while nothing can.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "engine/store/data_dir.h"
#include "engine/store/sqlite_store.h"
#include "engine_fixtures.h"

using Engine::HeadlessRunner;
using Engine::Scene;
using Engine::Sequence;

namespace {

// The answer of PlanFrames when nothing but input or a post can make a frame necessary.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kFrame = HeadlessRunner::kFrameSeconds;

// Gives the tests sequences to start, one that waits by the clock and one that waits frame by
// frame.
class Timers final : public Engine::ComponentOf<Timers, Engine::Behaviour> {
public:
    static const char* KindName() { return "Timers"; }
    std::vector<double> writes;

    // Writes before it waits, so a wait still follows the last write and the sequence outlives it
    // by `every` seconds. The times are those of the scaled clock, which timeScale can speed up or
    // stop.
    Sequence CountUp(int steps, double every) {
        for (int step = 0; step < steps; ++step) {
            writes.push_back(GetRuntime().time.time);
            co_await Engine::WaitSeconds{every};
        }
    }
    Sequence EveryFrame() {
        for (;;) co_await Engine::NextFrame{};
    }
};

// A one-object scene, settled: nothing pending, nothing moving.
struct World {
    HeadlessRunner runner;
    // The scene owns these three; the builder fills them in while the constructor loads the scene.
    Engine::GameObject* object = nullptr;
    Timers* timers = nullptr;
    EngineTest::Recorder* mover = nullptr;

    // The builder captures this, so a World has to stay where it was constructed for as long as
    // the scene may be built again.
    World() {
        EngineTest::LoadScene(runner, [this](Scene& scene) {
            object = &scene.CreateObject("thing");
            timers = &object->AddComponent<Timers>();
            mover = &object->AddComponent<EngineTest::Recorder>();
        });
        // Runs the start hooks, which would otherwise still be pending when a test begins.
        runner.Frames(1);
    }
    Engine::Runtime& Runtime() { return runner.runtime; }
    // Zero asks for a frame at once, a positive number allows that many seconds of sleep, and
    // infinity allows sleep without a deadline.
    double Wait() { return Runtime().PlanFrames().secondsToNext; }
    // Frames until the runtime would let a window sleep; the wait then.
    double Settle(int mostFrames = 20) {
        for (int i = 0; i < mostFrames; ++i) {
            runner.Frames(1);
            if (const double wait = Wait(); wait > 0) return wait;
        }
        // Never settled: callers compare with a positive wait or infinity, so this fails their
        // check instead of looping on.
        return 0;
    }
    // A window's loop: sleeps whenever it may (the time asleep passes on the
    // clocks), runs a frame otherwise; the frames it ran over `seconds`.
    int RunAsAWindow(double seconds) {
        const double end = Runtime().time.unscaledTime + seconds;
        int frames = 0;
        while (Runtime().time.unscaledTime < end) {
            const double wait = Wait();
            if (wait > 0) {
                // Cut off at the end of the run, which also turns an infinite wait into a finite
                // one.
                const double slept = std::min(wait, end - Runtime().time.unscaledTime);
                // RunFrame below adds one frame's time itself, so that much is held back and the
                // frame lands on the deadline: a wait of 0.1 s skips about 0.083 s and runs 0.017
                // s. A wait shorter than a frame skips nothing.
                Runtime().SkipIdleTime(std::max(0.0, slept - kFrame));
            }
            Runtime().RunFrame(kFrame);
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST(FrameSchedule, AStillSceneSleepsUntilInputAndInputWakesIt) {
    World world;
    EXPECT_EQ(world.Settle(), kNever);
    world.runner.Frames(1);
    const Engine::Runtime::FramePlan plan = world.Runtime().PlanFrames();
    EXPECT_FALSE(plan.draw) << "nothing changed";
    EXPECT_EQ(plan.secondsToNext, kNever);
    // Input that is queued but not yet handled must end the sleep, although nothing in the scene
    // has changed.
    world.Runtime().QueueInput({Engine::InputEvent::Type::PointerMove, Engine::Vec2(10, 10)});
    EXPECT_EQ(world.Wait(), 0);
}

TEST(FrameSchedule, WhatMovesInFixedStepsKeepsFramesComingUntilItRests) {
    World world;
    ASSERT_EQ(world.Settle(), kNever);
    world.mover->onFixedStep = [](EngineTest::Recorder& self) {
        Engine::Transform& transform = self.GetTransform();
        // Four steps of 0.25 reach 1. Quarters are exact in a float, so the position can be
        // compared with exactly 1 below.
        if (transform.localPosition.x < 1) transform.localPosition.x += 0.25f;
    };
    // Frames come until it stands still, never fewer.
    int frames = 0;
    // The limit of 100 ends the loop if the runtime never comes to rest.
    do {
        world.runner.Frames(1);
        ++frames;
    } while (!std::isinf(world.Wait()) && frames < 100);
    // A frame is shorter than a fixed step and holds one at most, so the four moves can't fit into
    // fewer.
    EXPECT_GE(frames, 3);
    EXPECT_EQ(world.object->GetTransform().localPosition.x, 1);

    // A frame too short for a fixed step proves nothing about the steps.
    world.object->GetTransform().localPosition.x = 0;
    world.Runtime().RunFrame(kFrame);
    EXPECT_EQ(world.Wait(), 0) << "it moved";
    world.Runtime().RunFrame(0.001);
    const double wait = world.Wait();
    // The short frame may not have run a step, so the runtime can't conclude that all is still. It
    // may sleep, but no longer than until the next fixed step could move something.
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, world.Runtime().time.fixedDeltaTime);
}

TEST(FrameSchedule, EachKindOfDeadlineIsWhenTheNextFrameIsNeeded) {
    // Each case arranges something and answers the unscaled time a frame is
    // needed by (0: at once; infinity: never).
    struct Case {
        const char* what;
        // Runs on a settled world. The answer is a point on the unscaled clock and not a length of
        // time, so the frames run afterwards don't spoil it.
        std::function<double(World&)> arrange;
        bool draw = false;  // each frame differs
    };
    const std::vector<Case> cases = {
        {"a timed sequence",
         [](World& w) {
             // Only the first wait matters: the frames run below take about 0.03 s, far less than
             // 0.5 s.
             w.timers->StartSequence(w.timers->CountUp(2, 0.5));
             return w.Runtime().time.unscaledTime + 0.5;
         }},
        {"a timed sequence at double speed",
         [](World& w) {
             w.Runtime().time.timeScale = 2;
             w.timers->StartSequence(w.timers->CountUp(2, 0.5));
             // Half a second on the scaled clock passes in a quarter of a second at double speed.
             return w.Runtime().time.unscaledTime + 0.25;
         }},
        {"a timed sequence on a stopped clock",
         [](World& w) {
             w.timers->StartSequence(w.timers->CountUp(2, 0.5));
             w.Runtime().time.timeScale = 0;
             // The scaled clock stands still, so no frame would bring the sequence any nearer to
             // its end.
             return kNever;
         }},
        {"a sequence that waits a frame",
         [](World& w) {
             w.timers->StartSequence(w.timers->EveryFrame());
             return 0.0;
         }},
        {"a delivery",
         [](World& w) {
             w.Runtime().Deliveries().Post([] {}, 2);
             return w.Runtime().time.unscaledTime + 2;
         }},
        {"a requested time",
         [](World& w) {
             const double at = w.Runtime().time.unscaledTime + 3;
             w.mover->onFrame = [at](EngineTest::Recorder& self) {
                 self.GetRuntime().RequestFrameAt(at);
             };
             return at;
         }},
        {"a request for the next frame",
         [](World& w) {
             w.mover->onFrame = [](EngineTest::Recorder& self) {
                 self.GetRuntime().RequestFrame();
             };
             return 0.0;
         },
         true},
        {"work out of sight",
         [](World& w) {
             // Unlike RequestFrame in the case before, RequestUpdate wants the next frame to run
             // but reports nothing new to show, so draw stays false.
             w.mover->onFixedStep = [](EngineTest::Recorder& self) {
                 self.GetRuntime().RequestUpdate();
             };
             return 0.0;
         }},
        {"a sound that ends",
         [](World& w) {
             auto clip = std::make_shared<Engine::AudioClip>();
             clip->sampleRate = 1000;
             // 1500 samples at 1000 a second last 1.5 s.
             clip->samples.assign(1500, 0.0f);
             auto& source = w.object->AddComponent<Engine::AudioSource>();
             source.clip = clip;
             source.Play();
             return w.Runtime().time.unscaledTime + 1.5;
         }},
        {"an animation that plays",
         [](World& w) {
             Engine::AnimationClip clip;
             clip.duration = 1;
             // The pose is the same at every time, yet an animation that plays is expected to ask
             // for drawing in each frame.
             clip.pose = [](float) { return Engine::AnimationPose{}; };
             w.Runtime().animations.Add("Wave", clip);
             w.object->AddComponent<Engine::Animator>().Play("Wave");
             return 0.0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so no request, sequence or time scale carries over into the
        // next.
        World world;
        ASSERT_EQ(world.Settle(), kNever);
        const double due = c.arrange(world);
        // Two frames: the first may change the state (a component added).
        for (int frame = 0; frame < 2; ++frame) {
            world.Runtime().RunFrame(kFrame / 4);
            // The answer is dropped; the plan is asked for after each frame because a window's
            // loop does so too.
            world.Wait();
        }
        // Long enough for a fixed step to run. After a shorter frame the wait could be cut down to
        // the next fixed step and hide the deadline under test.
        world.Runtime().RunFrame(world.Runtime().time.fixedDeltaTime);
        const Engine::Runtime::FramePlan plan = world.Runtime().PlanFrames();
        EXPECT_EQ(plan.draw, c.draw);
        const double wait = plan.secondsToNext;
        // Neither value is a point on the clock, so the time now must not be subtracted from it.
        if (std::isinf(due) || due == 0) {
            EXPECT_EQ(wait, due);
        } else {
            EXPECT_NEAR(wait, due - world.Runtime().time.unscaledTime, 1e-6);
        }
    }
}

// Another copy's "Play here" must reach a copy that sleeps: on the desktop
// nothing tells it, so it looks twice a second; the page tells it of every
// ask and grant, so nothing wakes an idle page for it.
TEST(FrameSchedule, AStoreSharedWithOtherCopiesWakesASleepingLoopOnlyWhereNothingTellsIt) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X in place, so the path has to be a string that can be written to.
    std::string folder = (fs::temp_directory_path() / "ringfolio-schedule-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        // The inner scope ends the runtime before the folder its store was opened in is removed.
        World world;
        world.Runtime().SetStore(Engine::OpenPreferencesStore(folder));
#ifdef __EMSCRIPTEN__
        EXPECT_EQ(world.Settle(), kNever);
#else
        EXPECT_DOUBLE_EQ(world.Settle(), 0.5);
#endif
    }
    // With an error code, a cleanup that fails doesn't throw and fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(FrameSchedule, AWindowThatSleepsBetweenDeadlinesRunsEachOnTimeInFewFrames) {
    World world;
    ASSERT_EQ(world.Settle(), kNever);
    const double started = world.Runtime().time.time;
    // Writes at 0.0, 0.1 and so on up to 1.0 s, and a last wait until 1.1 s, so the two seconds
    // also cover a stretch in which nothing is due.
    world.timers->StartSequence(world.timers->CountUp(11, 0.1));
    const int frames = world.RunAsAWindow(2);
    ASSERT_EQ(world.timers->writes.size(), 11u);
    // Each write is compared with its place counted from the start and not with the write before,
    // so small delays that add up would show.
    for (size_t i = 0; i < world.timers->writes.size(); ++i)
        EXPECT_NEAR(world.timers->writes[i] - started, 0.1 * static_cast<double>(i), 1e-6);
    EXPECT_LT(frames, 40) << "two seconds drawn in full would be 120 frames";
    EXPECT_EQ(world.Wait(), kNever);
}

TEST(FrameSchedule, APostFromAnotherThreadWakesTheLoop) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page has no threads";
#endif
    World world;
    // A plain int will do, as join() puts the other thread's work before the checks.
    int wakes = 0;
    world.Runtime().Deliveries().SetWake([&wakes] { ++wakes; });
    bool delivered = false;
    std::thread([&world, &delivered] {
        world.Runtime().Deliveries().Post([&delivered] { delivered = true; });
    }).join();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(world.Wait(), 0);
    world.runner.Frames(1);
    EXPECT_TRUE(delivered);
    // The wake refers to a local declared after the world and so destroyed before it; it has to be
    // gone by then.
    world.Runtime().Deliveries().SetWake(nullptr);
}
