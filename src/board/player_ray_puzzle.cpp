/*
 * Casts a ray from the main camera through the pointer once per late frame and records the ring it
 * hits.
 */
#include "board/player_ray_puzzle.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void PlayerRayPuzzle::OnLateFrame() {
    Engine::Runtime& runtime = GetRuntime();
    SelectablePuzzle* found = nullptr;
    if (runtime.MainCamera() != nullptr) {
        if (auto hit = runtime.Raycast(runtime.ScreenPointToRay(runtime.input.PointerPosition()))) {
            found = hit->collider->GetGameObject().GetComponent<SelectablePuzzle>();
        }
    }
    // Assigned on a miss or without a camera too, so an earlier ring does not linger.
    currentSelectable = found;
}

void PlayerRayPuzzle::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("currentSelectable", currentSelectable);
}

}  // namespace Kelvaro
