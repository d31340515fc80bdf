#pragma once
// "Share" on the win card: the deal just won as a challenge link, with the
// player's moves when they fit, and a result line, put on the clipboard.

#include <cstdint>
#include <string>

#include "board/challenge.h"
#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "board/puzzle_hint.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

// The challenge of a level record dealt from `seed`. The picture is the
// chapter's when the wall shows one of its pictures ("<chapter>/wall<N>").
ChallengeBoard ChallengeOfDeal(const MenuManagerPuzzleRecords::LevelData& level,
                               std::uint32_t seed);

class ChallengeShare final : public Engine::ComponentOf<ChallengeShare, Engine::Behaviour> {
public:
    static const char* KindName() { return "ChallengeShare"; }

    Engine::Ref<GameManagerPuzzle> board;
    Engine::Ref<PuzzleHint> hint;
    Engine::Ref<Engine::Text> label;  // the button's caption: says when it is copied
    // Hidden on a resumed board: the kept position has no deal seed, so
    // its code would deal another board.
    Engine::Ref<Engine::Button> button;
    // What the last press put on the clipboard.
    std::string shared;

    // The Share button.
    void Share();
    void OnLateFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
