#pragma once
// A ring on the puzzle board, or a target marker (a copy of the lifted ring
// showing where it may land). It reports presses through its flags and moves
// itself toward `pos`; the board decides everything else.

#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"
#include "platform/engine/math.h"
#include "platform/engine/sequence.h"

namespace Kelvaro {

class SelectablePuzzle final : public Engine::ComponentOf<SelectablePuzzle, Engine::Behaviour> {
public:
    static const char* KindName() { return "SelectablePuzzle"; }

    int column = 0;  // the tower it stands on (a marker: the tower it marks)
    int row = 0;
    // The turning step the ring takes at its next move to another tower.
    int counter = 1;
    int imagePart = 0;
    int color = 0;
    Engine::Ref<Engine::AudioSource> podnatie;
    // Authored: the soft "no" that goes with the red flash of a refused press.
    Engine::Ref<Engine::AudioSource> refusedSound;
    Engine::Ref<Engine::Transform> pos;
    bool isUp = false;
    bool isReady = false;
    bool isT = false;  // a landing marker, not a ring of the grid
    float speed = 0;
    bool canSelected = false;
    // Presses are ignored entirely (won level, pause overlay).
    bool isEnd = false;
    Engine::Color objectColor;
    Engine::Ref<Engine::Transform> nextPos;

    void OnStart() override;
    void OnFixedStep() override { Move(); }
    void OnPointerDown() override;

    // The flash of a press that lifts a ring or picks a marker, and the red
    // one of a press on a ring that may not move now, which must not look
    // like a selection.
    static constexpr Engine::Color kPressFlash = Engine::kWhite;
    static constexpr Engine::Color kRefusedFlash{0.93f, 0.2f, 0.16f, 1};

    void Move();
    Engine::Sequence SetColor(Engine::Color flash = kPressFlash);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    // Another ring was pressed to lift and the board has not finished lifting it.
    bool AnotherRingRising() const;
};

}  // namespace Kelvaro
