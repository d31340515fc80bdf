/*
 * Gives the marks object the symbol texture that belongs to the colour number of its parent ring,
 * once, when it starts.
 */
#include "board/ring_marks.h"

#include <algorithm>

#include "board/selectable_puzzle.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

void RingMarks::OnStart() {
    Engine::GameObject* ring = GetGameObject().Parent();
    auto* piece = ring ? ring->GetComponent<SelectablePuzzle>() : nullptr;
    auto* renderer = GetGameObject().GetComponent<Engine::Renderer>();
    if (piece == nullptr || renderer == nullptr || symbols.empty()) return;
    // Clamped to the list: with four symbols, colour 6 shows index 3 and colour -1 shows index 0.
    const size_t index =
        std::min(static_cast<size_t>(std::max(piece->color, 0)), symbols.size() - 1);
    renderer->GetMaterial().SetTexture("_BaseMap", symbols[index]);
}

void RingMarks::VisitFields(Engine::FieldVisitor& visitor) { visitor("symbols", symbols); }

}  // namespace Kelvaro
