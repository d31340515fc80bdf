#pragma once
// The board's helpers beside the rules: the move counter, the hint (the next
// move of an optimal three-star solution from the position on the board) and
// on the win screen the moves taken beside the optimum.
//
// Searches never run on the frame in a game a player sees: in a window on a
// worker thread, on the web page (no threads) in short slices of each
// frame. Headless, in tests and benchmarks, a search runs to its end inside
// the fixed step that needs its answer, so a run repeats exactly. Either
// way the answers are the same; only when they show can differ.

#include <cstddef>
#include <memory>
#include <vector>

#include "board/game_manager_puzzle.h"
#include "board/solver.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

enum class SearchPlace {
    InStep,    // inside the fixed step that needs the answer: deterministic frames
    OnThread,  // on a worker thread; answers show at the first step after they arrive
    InSlices,  // in slices of each frame, where there are no threads
};

class PuzzleHint final : public Engine::ComponentOf<PuzzleHint, Engine::Behaviour> {
public:
    static const char* KindName() { return "PuzzleHint"; }

    // Chosen by the program before the first board opens.
    static SearchPlace searchPlace;
    // The time a frame gives a search InSlices, in seconds.
    static constexpr double kSliceSeconds = 0.004;

    Engine::Ref<GameManagerPuzzle> board;
    Engine::Ref<Engine::Button> hintButton;
    Engine::Ref<Engine::Button> undoButton;
    Engine::Ref<Engine::Text> moveCounter;
    Engine::Ref<Engine::Text> message;           // under the hint button: thinking, or no hint
    Engine::Ref<Engine::Text> winMoves;          // on the win screen
    Engine::Ref<Engine::GameObject> ringGlow;    // around the ring to move
    Engine::Ref<Engine::GameObject> targetGlow;  // where it lands
    // Past this many states a search stops: the hint says it has none.
    std::size_t stateLimit = 4'000'000;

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
    void OnFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Begin();
    void Think();
    void Collect();
    void MeasureDeal(int priority);
    bool ShowFromPlan(const Solver::Board& position);
    void Adopt(const Solver::Board& from, const Solver::Result& result);
    void Show(Solver::Move move);
    void Hide();
    void Say(const char* text);
    void RefreshTexts();

    bool begun_ = false;
    bool wanted_ = false;
    int shownAtMove_ = -1;
    std::shared_ptr<Solver::Worker> worker_;  // shared by a clone, if ever cloned
    Solver::Board deal_;
    Solver::Worker::Ticket dealSearch_;
    bool dealMeasured_ = false;
    Solver::Board hintBoard_;
    Solver::Worker::Ticket hintSearch_;
    // An optimal plan and the position before each of its moves: any suffix
    // of an optimal plan is optimal from where it starts.
    std::vector<Solver::Board> planPositions_;
    std::vector<Solver::Move> planMoves_;
    // Positions whose search stopped without an answer.
    std::vector<Solver::Board> hopeless_;
};

}  // namespace Kelvaro
