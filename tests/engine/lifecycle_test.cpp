/*
 * Pins down which hooks the runtime calls on a behaviour, and in what order. Recorders write their
 * tag and the hook's name into a shared journal; a test builds a scene, runs frames and compares
 * what Take removes from the journal, so a comparison sees only what happened since the one
 * before. Within a frame the order is start, fixed steps, frame, late, and one kind of hook goes
 * round the behaviours before the next kind begins.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Engine::Scene;
using EngineTest::Recorder;
using EngineTest::Take;
using Strings = std::vector<std::string>;

TEST(Lifecycle, LoadAndEnableAtBuildThenStartBeforeFirstStepThenHooksInAttachOrder) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        scene.CreateObject("a").AddComponent<Recorder>(&journal, "a");
        scene.CreateObject("b").AddComponent<Recorder>(&journal, "b");
    });
    EXPECT_EQ(Take(journal), (Strings{"a.load", "a.enable", "b.load", "b.enable"}));

    // 1/60 s frame with a 0.02 s fixed step: no fixed step in the first frame.
    runner.Frames(1);
    EXPECT_EQ(Take(journal),
              (Strings{"a.start", "b.start", "a.frame", "b.frame", "a.late", "b.late"}));
    // Two frames make 0.033 s, enough for one step of 0.02 s; the remaining 0.013 s carry over.
    runner.Frames(1);
    EXPECT_EQ(Take(journal),
              (Strings{"a.fixed", "b.fixed", "a.frame", "b.frame", "a.late", "b.late"}));
}

TEST(Lifecycle, FixedStepsFollowTheAccumulator) {
    HeadlessRunner runner;
    int steps = 0;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        // Made without a journal, this Recorder writes nothing and only calls the function.
        scene.CreateObject("a").AddComponent<Recorder>().onFixedStep = [&](Recorder&) { ++steps; };
    });
    runner.Frames(60);  // one second
    EXPECT_EQ(steps, 50);

    // A stall is capped instead of replayed in full.
    steps = 0;
    // Five seconds would take 250 steps of 0.02 s.
    runner.runtime.RunFrame(5.0);
    EXPECT_EQ(steps, runner.runtime.time.maxFixedStepsPerFrame);
}

TEST(Lifecycle, InactiveObjectsAndDisabledBehavioursGetNoHooks) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    Recorder* disabled = nullptr;
    GameObject* hidden = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        hidden = &scene.CreateObject("hidden");
        hidden->AddComponent<Recorder>(&journal, "h");
        // The component was added while the object was still active, yet its load hook is not
        // called: during a build the hooks wait until the builder has returned, so the state at
        // its end decides.
        hidden->SetActive(false);
        disabled = &scene.CreateObject("off").AddComponent<Recorder>(&journal, "d");
        disabled->SetEnabled(false);
    });
    // The disabled behaviour's object is active, so it loads; nothing else runs.
    EXPECT_EQ(Take(journal), (Strings{"d.load"}));
    runner.Frames(3);
    EXPECT_TRUE(journal.empty());

    hidden->SetActive(true);
    // Outside a build, SetActive calls load and enable before it returns; no frame has run in
    // between.
    EXPECT_EQ(Take(journal), (Strings{"h.load", "h.enable"}));
    runner.Frames(1);
    // This is the fourth frame. At 0.067 s in all, the third step of 0.02 s falls into it, hence
    // the single h.fixed.
    EXPECT_EQ(Take(journal), (Strings{"h.start", "h.fixed", "h.frame", "h.late"}));

    // Start runs once, however often the object is toggled.
    hidden->SetActive(false);
    hidden->SetActive(true);
    // Switching back on enables again but does not load again.
    EXPECT_EQ(Take(journal), (Strings{"h.disable", "h.enable"}));
    runner.Frames(3);
    const Strings later = Take(journal);
    // Only counts are compared, so the check doesn't depend on how many fixed steps fall into
    // these three frames.
    EXPECT_EQ(std::count(later.begin(), later.end(), "h.start"), 0);
    EXPECT_EQ(std::count(later.begin(), later.end(), "h.frame"), 3);
}

TEST(Lifecycle, ChildOfInactiveParentWaitsForTheParent) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* parent = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        parent = &scene.CreateObject("parent");
        parent->AddChild("child").AddComponent<Recorder>(&journal, "c");
        parent->SetActive(false);
    });
    // AddComponent returned the Recorder and not the child, so the child is looked up here, which
    // works although its parent is inactive.
    GameObject* child = parent->FindChild("child");
    // The child keeps its own flag and only its state in the hierarchy follows the parent, so
    // activating the parent is enough to wake it.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(journal), (Strings{"c.load", "c.enable"}));
}

TEST(Lifecycle, ObjectsCreatedDuringAFrameStartBeforeTheirFirstStep) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        auto& spawner = scene.CreateObject("spawner").AddComponent<Recorder>(&journal, "s");
        spawner.onFrame = [&](Recorder& self) {
            // The count is already 1 inside the first frame, so the object is created there and
            // only once.
            if (self.GetRuntime().time.frameCount != 1) return;
            self.GetGameObject().GetScene().CreateObject("new").AddComponent<Recorder>(&journal,
                                                                                       "n");
        };
    });
    Take(journal);
    runner.Frames(1);
    // Created in a frame hook: loads and enables at once, but gets no frame
    // or late hook before its start.
    EXPECT_EQ(Take(journal), (Strings{"s.start", "s.frame", "n.load", "n.enable", "s.late"}));
    runner.Frames(1);
    // The new object's start comes even before the older object's fixed step: pending starts are
    // dealt with before the steps of a frame.
    EXPECT_EQ(Take(journal),
              (Strings{"n.start", "s.fixed", "n.fixed", "s.frame", "n.frame", "s.late", "n.late"}));
}

TEST(Lifecycle, StartHookMayCreateObjectsThatStartInTheSamePass) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        auto& dealer = scene.CreateObject("dealer").AddComponent<Recorder>(&journal, "d");
        dealer.onStart = [&](Recorder& self) {
            self.GetGameObject().GetScene().CreateObject("ring").AddComponent<Recorder>(&journal,
                                                                                        "r");
            // Marks the end of the start hook. The ring loads and enables before this mark, inside
            // the call that adds its component, but starts after it, so one start hook does not
            // run inside another.
            journal.push_back("dealt");
        };
    });
    Take(journal);
    runner.Frames(1);
    // Created during the starts, the ring still gets the frame and late hooks of this same frame,
    // unlike an object created in a frame hook.
    EXPECT_EQ(Take(journal), (Strings{"d.start", "r.load", "r.enable", "dealt", "r.start",
                                      "d.frame", "r.frame", "d.late", "r.late"}));
}

TEST(Lifecycle, PointerDownReachesTheColliderUnderThePress) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* target = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        auto& camera = scene.CreateObject("camera");
        camera.AddComponent<Engine::Camera>();
        // Ten units back along z, which leaves the target at the origin in view.
        camera.GetTransform().localPosition = {0, 0, -10};
        target = &scene.CreateObject("target");
        target->AddComponent<Engine::BoxCollider>();
        target->AddComponent<Recorder>(&journal, "t");
    });
    // Gets the start out of the way before the press.
    runner.Frames(1);
    Take(journal);
    ASSERT_TRUE(runner.Tap(*target));
    // Tap runs what the press needs to arrive, so no call to Frames follows. Other hooks may be in
    // the journal too, which is why only the pointer entries are counted.
    Strings hooks = Take(journal);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "t.pointer"), 1);
    // A press beside it reaches nothing.
    runner.Tap(Engine::Vec2(5, 5));
    hooks = Take(journal);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "t.pointer"), 0);
}
