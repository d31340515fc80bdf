#pragma once
// "Watch" on a challenge board that came with its moves: the moves played
// for the player at play speed, each a press on the ring and one on its
// landing marker as a player would make them; pressed again it stops.
// Offered only before the first move, since the moves start from the deal.

#include <cstddef>
#include <utility>
#include <vector>

#include "board/game_manager_puzzle.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

class ChallengeWatch final : public Engine::ComponentOf<ChallengeWatch, Engine::Behaviour> {
public:
    static const char* KindName() { return "ChallengeWatch"; }

    Engine::Ref<GameManagerPuzzle> board;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Text> label;
    std::vector<std::pair<int, int>> moves;  // the challenge's, at start
    std::size_t next = 0;                    // the move to play next
    bool watching = false;

    void OnStart() override;
    void OnFixedStep() override;
    // The Watch / Stop button.
    void Toggle();
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    enum class Stage { Lift, Land, Settle };
    Stage stage_ = Stage::Lift;
    Engine::Ref<SelectablePuzzle> ring_;
    void Stop();
};

}  // namespace Kelvaro
