/*
 * Deals the rings onto tower 0 and then runs each move as a state machine that advances once per
 * frame. A pressed ring rises to its lift point; on arrival one marker per tower appears, and the
 * marker pressed next draws the ring over its tower and down into the grid. The board only sets a
 * ring's target and speed, while the ring moves itself in its fixed step, so each stage compares
 * positions and tries again next frame. OnStart has to size the grid before the first OnFrame.
 */
#include "classic/game_manager.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

bool Arrived(const Engine::Transform& moving, const Engine::Transform& target) {
    return Engine::PositionsEqual(moving.Position(), target.Position());
}

}  // namespace

// Extra towers and lift points are tolerated, but every ring template is checked, even those past
// numberOfRings. The Selectable matters because OnStart stores that component of each clone in the
// grid.
bool GameManager::AuthoredArraysFit() const {
    if (numberOfRows < 1 || numberOfRings < 1) return false;
    const auto rows = static_cast<size_t>(numberOfRows);
    if (towers.size() < rows || positions.size() < rows) return false;
    if (rings.size() < static_cast<size_t>(numberOfRings)) return false;
    for (size_t t = 0; t < rows; ++t) {
        if (!towers[t] || !positions[t]) return false;
    }
    for (const auto& ring : rings) {
        if (!ring || !ring->GetComponent<Selectable>()) return false;
    }
    return true;
}

// landingSlot counts from 1: slot 1 lies 0.25 + 0.25 = 0.5 above the tower's origin and slot 3
// lies 1.0 above it.
Engine::Vec3 GameManager::SlotPosition(int tower, int landingSlot) const {
    return towers[static_cast<size_t>(tower)]->GetTransform().Position() +
           Engine::Vec3(0, kSlotBase + kSlotStep * static_cast<float>(landingSlot), 0);
}

void GameManager::OnStart() {
    const int rows = std::max(0, numberOfRows);
    const int slots = std::max(0, numberOfRings);
    // Sized before any early return, since OnFrame indexes the grid by numberOfRows and
    // numberOfRings even when no ring was dealt.
    selectable.assign(static_cast<size_t>(rows),
                      std::vector<Engine::Ref<Selectable>>(static_cast<size_t>(slots)));
    selectableT.assign(static_cast<size_t>(rows), nullptr);
    column.assign(static_cast<size_t>(rows), 0);
    if (numberOfRings < 1) return;
    if (!AuthoredArraysFit()) {
        // An empty board says why rather than reading past an array.
        GetRuntime().log.Error("Classic board not dealt: it needs " + std::to_string(numberOfRows) +
                               " towers and lift points and " + std::to_string(numberOfRings) +
                               " ring templates with a ring piece each.");
        return;
    }
    Engine::Scene& scene = GetGameObject().GetScene();
    for (int i = 0; i < numberOfRings; ++i) {
        const Engine::GameObject& ring = *rings[static_cast<size_t>(i)];
        // Templates run from the top down, cells from the bottom up. With 3 rings, i = 0 goes to
        // landing slot 3 and cell 2, and i = 2 to landing slot 1 and cell 0.
        Engine::GameObject& clone = scene.Instantiate(ring, SlotPosition(0, numberOfRings - i),
                                                      ring.GetTransform().Rotation());
        selectable[0][static_cast<size_t>(numberOfRings - 1 - i)] =
            clone.GetComponent<Selectable>();
    }
}

void GameManager::OnFrame() {
    for (int t = 1; t < numberOfRows && numberOfRings > 0; ++t) {
        // Land fills the lowest empty cell, so the last cell gets a ring only when those below are
        // taken. Tower 0 is left out because the deal itself fills it.
        if (selectable[static_cast<size_t>(t)][static_cast<size_t>(numberOfRings - 1)] &&
            winScreen) {
            winScreen->SetActive(true);
        }
    }
    RingSelector(selectable);
}

void GameManager::RingSelector(Grid& grid) {
    // Phase A: a pressed ring rises to its tower's lift point; on arrival the
    // markers appear and the ring leaves the grid.
    for (int t = 0; t < static_cast<int>(grid.size()); ++t) {
        auto& tower = grid[static_cast<size_t>(t)];
        for (int s = 0; s < static_cast<int>(tower.size()); ++s) {
            Selectable* ring = tower[static_cast<size_t>(s)].Get();
            if (ring == nullptr || !ring->isUp) continue;
            // One move at a time: a second board state machine over the
            // same grid and markers would leave rings stranded mid-air.
            if (currentSelected && currentSelected != ring) {
                ring->isUp = false;
                continue;
            }
            // False means still rising: isUp stays set, so the next frame comes back here. The
            // break leaves only this tower's cells.
            if (!Lift(grid, *ring, t, s)) break;
        }
    }

    // Phase B: the chosen marker draws the ring to its tower, then down.
    for (size_t k = 0; k < selectableT.size(); ++k) {
        Selectable* marker = selectableT[k].Get();
        // Once the ring is on its way down, other markers no longer count.
        if (marker != nullptr && marker->isReady && currentSelectedT) marker->isReady = false;
        if (marker != nullptr && marker->isReady) {
            if (!currentSelected) continue;
            currentSelected->speed = speedMove;
            currentSelected->pos = &positions[k]->GetTransform();
            // Returning here leaves later markers unread, so of several ready markers the one with
            // the lowest index steers until the ring is over its tower. Only then is
            // currentSelectedT set, which starts the drop.
            if (!Arrived(currentSelected->GetTransform(), *currentSelected->pos)) return;
            marker->isReady = false;
            currentSelectedT = marker;
        } else if (currentSelectedT) {
            if (!CarryAndDrop()) return;
        }
    }
}

bool GameManager::Lift(Grid& grid, Selectable& ring, int tower, int slot) {
    // Lift points were checked only at start, and the index comes from the ring itself; without a
    // usable one the press is dropped.
    if (ring.row < 0 || ring.row >= static_cast<int>(positions.size()) ||
        !positions[static_cast<size_t>(ring.row)]) {
        ring.isUp = false;
        return true;
    }
    currentSelected = &ring;
    ring.speed = speedUp;
    ring.pos = &positions[static_cast<size_t>(ring.row)]->GetTransform();
    if (!Arrived(ring.GetTransform(), *ring.pos)) return false;

    // Counts up to and including the first empty cell or the ring itself, which gives the 1-based
    // landing slot: 3 for a tower where two other rings rest, 1 for an empty one. The counts must
    // start at zero, which Land restores.
    for (size_t k = 0; k < column.size() && k < grid.size(); ++k) {
        const auto& cells = grid[k];
        for (size_t m = 0; m < cells.size();) {
            ++column[k];
            if (!cells[m] || cells[m] == &ring) break;
            ++m;
        }
    }
    MakeTargetMarkers(ring);
    ring.isUp = false;
    grid[static_cast<size_t>(tower)][static_cast<size_t>(slot)] = nullptr;
    return true;
}

void GameManager::MakeTargetMarkers(Selectable& ring) {
    Engine::Scene& scene = GetGameObject().GetScene();
    for (size_t k = 0; k < selectableT.size(); ++k) {
        Engine::GameObject& clone =
            scene.Instantiate(ring.GetGameObject(), SlotPosition(static_cast<int>(k), column[k]),
                              ring.GetTransform().Rotation());
        clone.SetName("Marker" + std::to_string(k));
        Selectable* marker = clone.GetComponent<Selectable>();
        marker->isT = true;
        marker->row = static_cast<int>(k);
        // The copy is neither lifted nor under the pointer: a stale highlight
        // would let one press choose every marker at once.
        marker->isUp = false;
        marker->isSelected = false;
        if (auto* renderer = clone.GetComponent<Engine::Renderer>()) {
            renderer->SetMaterial(material);
            // Hidden until the marker's own fixed step has probed below it; it stays hidden if the
            // ring there is smaller.
            renderer->SetEnabled(false);
        }
        selectableT[k] = marker;
    }
}

bool GameManager::CarryAndDrop() {
    Selectable& ring = *currentSelected;
    const Selectable& marker = *currentSelectedT;
    ring.speed = speedDrop;
    ring.pos = &marker.GetTransform();
    if (!Arrived(ring.GetTransform(), *ring.pos)) return false;
    Land(ring, marker);
    return true;
}

void GameManager::Land(Selectable& ring, const Selectable& marker) {
    ring.row = marker.row;
    for (auto& cell : selectable[static_cast<size_t>(ring.row)]) {
        if (!cell) {
            cell = &ring;
            break;
        }
    }
    // pos still refers to the marker's transform, and the markers are destroyed below. Aiming the
    // ring at itself makes Move hold it still.
    ring.pos = &ring.GetTransform();
    // A press on the moving ring while it travelled is dropped, not kept
    // for a lift the moment it lands.
    ring.isUp = false;
    currentSelected = nullptr;
    currentSelectedT = nullptr;
    for (int& slot : column) slot = 0;
    Engine::Scene& scene = GetGameObject().GetScene();
    for (auto& each : selectableT) {
        if (each) scene.Destroy(each->GetGameObject());
    }
}

void GameManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("numberOfRings", numberOfRings);
    visitor("numberOfRows", numberOfRows);
    visitor("speedUp", speedUp);
    visitor("speedMove", speedMove);
    visitor("speedDrop", speedDrop);
    visitor("material", material);
    visitor("winScreen", winScreen);
    visitor("towers", towers);
    visitor("positions", positions);
    visitor("rings", rings);
    visitor("selectable", selectable);
    visitor("selectableT", selectableT);
    visitor("currentSelected", currentSelected);
    visitor("currentSelectedT", currentSelectedT);
    visitor("column", column);
}

}  // namespace Kelvaro
