// The ring piece on its own: movement toward its target, presses and the
// press flash.
#include <gtest/gtest.h>

#include "board/selectable_puzzle.h"
#include "engine/core/headless.h"
#include "platform/engine/engine.h"

namespace {

using Kelvaro::SelectablePuzzle;

// The scene holds a camera, one ring with a collider so that taps can hit it, and a target one
// unit above the ring. The pointers are filled in while the scene is being built, so they mean
// nothing before SetUp has loaded it.
class RingPiece : public testing::Test {
protected:
    void SetUp() override {
        runner.runtime.RegisterScene(0, [this](Engine::Scene& scene) {
            scene.CreateObject("Camera").AddComponent<Engine::Camera>();
            auto& object = scene.CreateObject("Ring");
            object.GetTransform().localPosition = {0, 0, 5};
            auto& renderer = object.AddComponent<Engine::Renderer>();
            // The colour is set before the ring component is added, so the ring finds it when it
            // captures its own colour. The flash tests rely on that capture.
            renderer.GetMaterial().color = body;
            object.AddComponent<Engine::BoxCollider>();
            sound = &object.AddComponent<Engine::AudioSource>();
            ring = &object.AddComponent<SelectablePuzzle>();
            ring->podnatie = sound;
            target = &scene.CreateObject("Target").GetTransform();
            target->localPosition = {0, 1, 5};
        });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
    Engine::Color Shown() const {
        return ring->GetGameObject().GetComponent<Engine::Renderer>()->GetMaterial().color;
    }
    Engine::Vec3 Where() const { return ring->GetTransform().Position(); }
    // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed but runs on. A
    // press therefore also checks that the tap reached the ring.
    void Press() { ASSERT_TRUE(runner.Tap(ring->GetGameObject())); }

    const Engine::Color body{0.2f, 0.4f, 0.6f, 1};
    Engine::HeadlessRunner runner;
    SelectablePuzzle* ring = nullptr;
    Engine::AudioSource* sound = nullptr;
    Engine::Transform* target = nullptr;
};

TEST_F(RingPiece, StartsStillAndCapturesItsColour) {
    EXPECT_EQ(ring->pos.Get(), &ring->GetTransform());
    EXPECT_EQ(ring->nextPos.Get(), &ring->GetTransform());
    EXPECT_FALSE(ring->canSelected);
    EXPECT_EQ(ring->objectColor, body);
    EXPECT_EQ(ring->counter, 1);
}

TEST_F(RingPiece, MovesTowardItsTargetAndStopsOnIt) {
    // With speed 5 the ring would move if it had somewhere to go; pos still points at its own
    // transform, so it stays.
    ring->speed = 5;
    runner.Seconds(1);
    EXPECT_EQ(Where(), Engine::Vec3(0, 0, 5)) << "its own transform is no target";

    ring->speed = 0;
    ring->pos = target;
    runner.Seconds(1);
    EXPECT_EQ(Where(), Engine::Vec3(0, 0, 5)) << "speed 0 stays";

    ring->speed = 5;  // 0.1 per fixed step
    // One step is run by hand so that its length can be measured: 5 units a second over 0.02
    // seconds takes y from 0 to 0.1.
    runner.runtime.time.inFixedStep = true;
    ring->Move();
    runner.runtime.time.inFixedStep = false;
    EXPECT_NEAR(Where().y, 0.1f, 1e-6f);
    EXPECT_EQ(ring->nextPos.Get(), target);
    // The 0.9 units left take about 0.18 seconds at this speed. The rest of the second shows that
    // the ring does not run past its target.
    runner.Seconds(1);
    EXPECT_EQ(Where(), target->Position()) << "lands exactly";
}

// A press that lifts or picks a marker flashes white; one on a ring that
// may not move flashes red, so it reads as "no"; each for 0.13 seconds.
TEST_F(RingPiece, PressFlashesFor013SecondsRedWhenRefused) {
    struct Case {
        const char* what;
        bool selectable, marker;
        Engine::Color flash;
    };
    for (const Case& c :
         {Case{"refused", false, false, SelectablePuzzle::kRefusedFlash},
          Case{"lift", true, false, Engine::kWhite}, Case{"marker", false, true, Engine::kWhite}}) {
        SCOPED_TRACE(c.what);
        ring->canSelected = c.selectable;
        ring->isT = c.marker;
        // One ring serves all three cases, and the lift case leaves it up, so the state is put
        // back before each press.
        ring->isUp = false;
        Press();
        EXPECT_EQ(Shown(), c.flash);
        // The two waits straddle the end of the flash: at 0.1 seconds it must still show, at 0.15
        // it must be over.
        runner.Seconds(0.1);
        EXPECT_EQ(Shown(), c.flash);
        runner.Seconds(0.05);
        EXPECT_EQ(Shown(), body);
    }
}

TEST_F(RingPiece, RefusedPressOnlyFlashesAndSaysNo) {
    Engine::AudioSource& no = ring->GetGameObject().AddComponent<Engine::AudioSource>();
    // The refusal has a sound source of its own, so its count can be told from that of the lifting
    // sound.
    ring->refusedSound = &no;
    Press();
    EXPECT_FALSE(ring->isUp) << "not selectable: only the flash";
    EXPECT_EQ(sound->PlayCount(), 0);
    EXPECT_EQ(no.PlayCount(), 1);
    ring->canSelected = true;
    Press();
    EXPECT_EQ(no.PlayCount(), 1) << "a lift says nothing of the sort";
}

TEST_F(RingPiece, OverlappingFlashesEndInTheBodyColour) {
    Press();
    runner.Seconds(0.05);
    // This press comes while the ring still wears the first flash. If the colour shown at that
    // moment were taken as the one to return to, the ring would stay red.
    Press();
    runner.Seconds(0.03);  // the first flash has ended, the second has not
    EXPECT_EQ(Shown(), body);
    runner.Seconds(0.1);
    EXPECT_EQ(Shown(), body);
}

TEST_F(RingPiece, SelectablePressLiftsWithTheSound) {
    ring->canSelected = true;
    Press();
    EXPECT_TRUE(ring->isUp);
    EXPECT_FALSE(ring->isReady);
    EXPECT_EQ(sound->PlayCount(), 1);
}

TEST_F(RingPiece, MarkerPressIsReadyWithoutBeingSelectable) {
    // canSelected is still false from the start, so isT alone makes this press count. It sets
    // isReady, where a lift sets isUp.
    ring->isT = true;
    Press();
    EXPECT_TRUE(ring->isReady);
    EXPECT_FALSE(ring->isUp);
    EXPECT_EQ(sound->PlayCount(), 0);
}

TEST_F(RingPiece, BlockedPressDoesNothingAtAll) {
    // isEnd outranks both canSelected and isT. Press() still requires the tap to land, so it is
    // the ring that ignores it, without even the refusal flash.
    ring->isEnd = true;
    ring->canSelected = true;
    Press();
    EXPECT_EQ(Shown(), body);
    EXPECT_FALSE(ring->isUp);
    ring->isT = true;
    Press();
    EXPECT_FALSE(ring->isReady);
    EXPECT_EQ(sound->PlayCount(), 0);
}

}  // namespace
