#pragma once
// Keeps track of the ring under the pointer. Presses do not go through it:
// every ring takes its own pointer-down hook.

#include "board/selectable_puzzle.h"
#include "platform/engine/behaviour.h"

namespace Kelvaro {

class PlayerRayPuzzle final : public Engine::ComponentOf<PlayerRayPuzzle, Engine::Behaviour> {
public:
    static const char* KindName() { return "PlayerRayPuzzle"; }

    Engine::Ref<SelectablePuzzle> currentSelectable;

    void OnLateFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
