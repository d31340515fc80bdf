#pragma once
// The classic tower board: a stack of rings of rising size starts on tower 0;
// one ring moves at a time and never rests on a smaller one. Every frame the
// board checks for the win and advances the move under way.

#include <memory>
#include <vector>

#include "classic/selectable.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"

namespace Kelvaro {

class GameManager final : public Engine::ComponentOf<GameManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "GameManager"; }
    using Grid = std::vector<std::vector<Engine::Ref<Selectable>>>;  // [tower][slot]

    // Slot s of a tower stands this far above its origin: kSlotBase + kSlotStep * (s + 1).
    static constexpr float kSlotBase = 0.25f;
    static constexpr float kSlotStep = 0.25f;

    int numberOfRings = 3;
    int numberOfRows = 3;  // towers
    float speedUp = 10;
    float speedMove = 10;
    float speedDrop = 10;
    std::shared_ptr<Engine::Material> material;  // target markers
    Engine::Ref<Engine::GameObject> winScreen;
    std::vector<Engine::Ref<Engine::GameObject>> towers;
    std::vector<Engine::Ref<Engine::GameObject>> positions;  // lift points
    std::vector<Engine::Ref<Engine::GameObject>> rings;      // templates, top ring first
    Grid selectable;
    std::vector<Engine::Ref<Selectable>> selectableT;  // the landing markers of a lift, one per row
    Engine::Ref<Selectable> currentSelected;
    Engine::Ref<Selectable> currentSelectedT;
    std::vector<int> column;  // 1-based landing slots during a lift

    void OnStart() override;
    void OnFrame() override;

    void RingSelector(Grid& selectable);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    bool AuthoredArraysFit() const;
    // Lifts `ring` from cell [tower, slot]; false while it is still rising.
    bool Lift(Grid& grid, Selectable& ring, int tower, int slot);
    void MakeTargetMarkers(Selectable& ring);
    // Carries the ring to the chosen marker; false while it is under way.
    bool CarryAndDrop();
    void Land(Selectable& ring, const Selectable& marker);
    Engine::Vec3 SlotPosition(int tower, int landingSlot) const;
};

}  // namespace Kelvaro
