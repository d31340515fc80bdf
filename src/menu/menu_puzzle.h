#pragma once
// The older level menu: an easy/hard toggle and numbered level buttons, each
// loading a scene of its own (level n's hard scene at n, its easy one at
// n + 8). The classic mode's level menu is built on it.

#include "platform/engine/behaviour.h"

namespace Kelvaro {

class MenuPuzzle final : public Engine::ComponentOf<MenuPuzzle, Engine::Behaviour> {
public:
    static const char* KindName() { return "MenuPuzzle"; }

    bool complexity = false;  // true: the hard scene of a level

    void Easy();
    void Hard();
    // Loads `sceneNumber` when hard, else `sceneNumber` + 8, synchronously.
    void buttonL(int sceneNumber);

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
