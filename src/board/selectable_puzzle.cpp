#include "board/selectable_puzzle.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void SelectablePuzzle::OnStart() {
    canSelected = false;
    // Reading the colour must not give the renderer a material of its own.
    if (auto* renderer = GetGameObject().GetComponent<Engine::Renderer>()) {
        objectColor =
            renderer->SharedMaterial() ? renderer->SharedMaterial()->color : Engine::kWhite;
    }
    pos = &GetTransform();
    nextPos = &GetTransform();
}

void SelectablePuzzle::Move() {
    nextPos = pos;
    if (!nextPos) return;
    Engine::Transform& transform = GetTransform();
    const float step = speed * GetRuntime().time.DeltaTime();
    transform.SetPosition(Engine::MoveTowards(transform.Position(), nextPos->Position(), step));
}

void SelectablePuzzle::OnPointerDown() {
    if (isEnd) return;
    const bool lifts = !isT && canSelected && !AnotherRingRising();
    StartSequence(SetColor(isT || lifts ? kPressFlash : kRefusedFlash));
    if (isT) {
        isReady = true;
    } else if (lifts) {
        if (podnatie) podnatie->Play();
        GetRuntime().Buzz(Engine::Runtime::HapticMoment::Lift);
        isUp = true;
    } else {
        if (refusedSound) refusedSound->Play();
        GetRuntime().Buzz(Engine::Runtime::HapticMoment::Refusal);
    }
}

bool SelectablePuzzle::AnotherRingRising() const {
    // A press reaches the board only at its next fixed step, and a frame may
    // have none: until then the ring pressed first is known only by its flag.
    for (const SelectablePuzzle* ring : GetGameObject().GetScene().FindAll<SelectablePuzzle>()) {
        if (ring != this && ring->isUp && !ring->isT) return true;
    }
    return false;
}

Engine::Sequence SelectablePuzzle::SetColor(Engine::Color flash) {
    auto* renderer = GetGameObject().GetComponent<Engine::Renderer>();
    if (renderer != nullptr) renderer->GetMaterial().color = flash;
    co_await Engine::WaitSeconds{0.13};
    // The renderer lives as long as this sequence: both die with the object.
    if (renderer != nullptr) renderer->GetMaterial().color = objectColor;
}

void SelectablePuzzle::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("column", column);
    visitor("row", row);
    visitor("counter", counter);
    visitor("imagePart", imagePart);
    visitor("color", color);
    visitor("podnatie", podnatie);
    visitor("refusedSound", refusedSound);
    visitor("pos", pos);
    visitor("isUp", isUp);
    visitor("isReady", isReady);
    visitor("isT", isT);
    visitor("speed", speed);
    visitor("canSelected", canSelected);
    visitor("isEnd", isEnd);
    visitor("objectColor", objectColor);
    visitor("nextPos", nextPos);
}

}  // namespace Kelvaro
