/*
 * Keeps an easy or hard choice for buttonL: number 3 loads scene 3 when hard, scene 11 when easy.
 */
#include "menu/menu_puzzle.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void MenuPuzzle::Easy() { complexity = false; }
void MenuPuzzle::Hard() { complexity = true; }

void MenuPuzzle::buttonL(int sceneNumber) {
    GetRuntime().LoadScene(complexity ? sceneNumber : sceneNumber + 8);
}

void MenuPuzzle::VisitFields(Engine::FieldVisitor& visitor) { visitor("complexity", complexity); }

}  // namespace Kelvaro
