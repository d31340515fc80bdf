#pragma once
// The board's helpers beside the rules: the move counter, the hint (the next
// move of an optimal three-star solution from the position on the board) and
// on the win screen the moves taken beside the optimum. The solver runs a
// fixed number of states every fixed step, so the game stays responsive and
// headless runs stay deterministic.

#include <cstddef>
#include <memory>
#include <vector>

#include "board/game_manager_puzzle.h"
#include "board/solver.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

class PuzzleHint final : public Engine::ComponentOf<PuzzleHint, Engine::Behaviour> {
public:
    static const char* KindName() { return "PuzzleHint"; }

    Engine::Ref<GameManagerPuzzle> board;
    Engine::Ref<Engine::Button> hintButton;
    Engine::Ref<Engine::Button> undoButton;
    Engine::Ref<Engine::Text> moveCounter;
    Engine::Ref<Engine::Text> message;   // under the hint button: thinking, or no hint
    Engine::Ref<Engine::Text> winMoves;  // on the win screen
    Engine::Ref<Engine::GameObject> ringGlow;    // around the ring to move
    Engine::Ref<Engine::GameObject> targetGlow;  // where it lands
    std::size_t statesPerStep = 1500;
    // Past this many states a search stops: the hint says it has none.
    std::size_t stateLimit = 2'000'000;

    // The fewest moves to three stars from the deal, once known; -1 before
    // or when the search could not tell.
    int bestMoves = -1;
    // The move the hint shows, or -1.
    int hintFrom = -1;
    int hintTo = -1;
    bool thinking = false;
    // Presses of Hint and moves undone on this board, for the statistics
    // saved with a win. Kept off the state hash: an undo restores it.
    int hintsAsked = 0;
    int undosMade = 0;

    // The Hint button: shows the next move once it is known.
    void RequestHint();
    // The Undo button.
    void UndoMove();

    void OnFixedStep() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Begin();
    void Think();
    bool ShowFromPlan(const Solver::Board& position);
    void Show(Solver::Move move);
    void Hide();
    void Say(const char* text);
    void RefreshTexts();

    bool begun_ = false;
    bool wanted_ = false;
    int shownAtMove_ = -1;
    Solver::Board deal_;
    std::shared_ptr<Solver::Search> dealSearch_;
    Solver::Board hintBoard_;
    std::shared_ptr<Solver::Search> hintSearch_;
    // An optimal plan and the position before each of its moves: any suffix
    // of an optimal plan is optimal from where it starts.
    std::vector<Solver::Board> planPositions_;
    std::vector<Solver::Move> planMoves_;
    // Positions whose search stopped without an answer.
    std::vector<Solver::Board> hopeless_;
};

}  // namespace Kelvaro
