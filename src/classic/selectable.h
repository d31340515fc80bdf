#pragma once
// A ring of the classic board, or a target marker (a copy of the lifted ring
// showing where it may be dropped). Presses become flags for the board; two
// probes, children of the ring, tell whether something rests on it and what
// a marker would stand on.

#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"

namespace Kelvaro {

class Selectable final : public Engine::ComponentOf<Selectable, Engine::Behaviour> {
public:
    static const char* KindName() { return "Selectable"; }

    int ringSize = 0;                       // a larger number is a wider ring
    int row = 0;                            // the tower the ring stands on
    Engine::Ref<Engine::GameObject> oRay;   // probe looking up
    Engine::Ref<Engine::GameObject> oRay1;  // probe looking down
    Engine::Ref<Engine::Transform> pos;     // where the ring moves to
    bool isSelected = false;
    bool isUp = false;
    bool isReady = false;
    bool isT = false;  // a landing marker, not a piece of the grid
    float speed = 0;
    Engine::Color objectColor;
    Engine::Ref<Engine::GameObject> obj;   // what the upward probe saw
    Engine::Ref<Engine::GameObject> obj1;  // what the downward probe saw
    bool canSelected = true;
    bool isVisible = true;

    void OnStart() override;
    void OnFrame() override;
    void OnFixedStep() override;

    void Move();
    void Select();
    void Deselect();

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    // The object of the first collider along the probe's up direction.
    Engine::GameObject* Probe(const Engine::Ref<Engine::GameObject>& probe) const;
};

}  // namespace Kelvaro
