/*
 * Casts a ray from the pointer and keeps the highlight on the piece it hits, taking it off when
 * the pointer moves to another piece or to none. Refresh runs late in every frame, and also early
 * in a frame that starts a press.
 */
#include "classic/player_ray.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void PlayerRay::OnFrame() {
    if (GetRuntime().input.PointerPressedThisFrame()) Refresh();
}

void PlayerRay::OnLateFrame() { Refresh(); }

void PlayerRay::Refresh() {
    Engine::Runtime& runtime = GetRuntime();
    Selectable* hovered = nullptr;
    // Without a camera nothing counts as hovered, so an earlier highlight is dropped as well.
    if (runtime.MainCamera() != nullptr) {
        if (auto hit = runtime.Raycast(runtime.ScreenPointToRay(runtime.input.PointerPosition()))) {
            hovered = hit->collider->GetGameObject().GetComponent<Selectable>();
        }
    }
    if (hovered != nullptr) {
        if (currentSelectable && currentSelectable != hovered) currentSelectable->Deselect();
        currentSelectable = hovered;
        hovered->Select();
    } else if (currentSelectable) {
        currentSelectable->Deselect();
        currentSelectable = nullptr;
    }
}

void PlayerRay::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("currentSelectable", currentSelectable);
}

}  // namespace Kelvaro
