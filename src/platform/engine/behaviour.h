#pragma once
// Behaviours: game components that the engine calls at fixed points.
//
// Hooks, in the order the engine runs them (see Runtime::RunFrame):
//   OnLoad      once, when the object is first active in a live scene;
//               before any start hook of the same load
//   OnEnable    each time the behaviour becomes enabled and active
//   OnStart     once, before the behaviour's first fixed step or frame hook
//   OnFixedStep every fixed physics step
//   OnPointerDown the primary pointer went down on this object's collider
//   OnFrame     every frame
//   OnLateFrame every frame, after all frame hooks and timed sequences
//   OnDisable   each time it stops being enabled and active
//   OnDestroy   when the object or the behaviour is destroyed (if loaded)
// A disabled behaviour, or one on an inactive object, gets none of the
// per-step hooks. Behaviours are called in the order they were attached.

#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"

namespace Engine {

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}
    Behaviour* AsBehaviour() override { return this; }

    virtual void OnLoad() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnPointerDown() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool IsActiveAndEnabled() const;
    void SetEnabled(bool enabled) override;

    // Runs the sequence's first step now; the engine resumes it later.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

private:
    friend class Scene;
    bool loaded_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledState_ = false;  // last state reported through OnEnable/OnDisable
};

}  // namespace Engine
