/*
 * Answers the Hint button with the next move of a solution found by a search, and sets the
 * player's moves beside the optimum. A press sets wanted_; Think looks for the position in the
 * stored plan and, failing that, hands a search to worker_. Collect takes in finished results and
 * stores a solution as the plan, after which another call to Think finds the position there and
 * shows the move. The deal and the hint have a ticket each, so a move can drop the hint's search
 * while the deal's goes on.
 */
#include "board/puzzle_hint.h"

#include <algorithm>
#include <string>

#include "board/board_snapshot.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

constexpr int kThreeStars = 3;
// The player's question goes before the measure of the deal.
constexpr int kDealPriority = 0;
constexpr int kHintPriority = 1;

}  // namespace

SearchPlace PuzzleHint::searchPlace = SearchPlace::InStep;

void PuzzleHint::Begin() {
    begun_ = true;
    // begun_ is set even without a board, so this is tried once; worker_ then stays null, which
    // Think, Collect and MeasureDeal check for.
    if (!board) return;
    // A resumed board knows its optimum, or measures it from its deal.
    deal_ = board->resumed ? DealSnapshotOf(*board) : SnapshotOf(*board);
    worker_ = std::make_shared<Solver::Worker>(searchPlace == SearchPlace::OnThread);
    if (board->resumed && board->optimum >= 0) {
        bestMoves = board->optimum;
        dealMeasured_ = true;
    }
    // Off the frame the best is measured from the start, so the win card
    // has it; in a step it is measured only when the win card or a hint
    // needs it.
    if (searchPlace != SearchPlace::InStep) MeasureDeal(kDealPriority);
    Hide();
    Say("");
}

void PuzzleHint::MeasureDeal(int priority) {
    // dealMeasured_ is also set by a search that found nothing, so such a deal is not searched
    // again for the best.
    if (dealMeasured_ || !worker_) return;
    if (dealSearch_) {
        worker_->Raise(dealSearch_, priority);
    } else {
        dealSearch_ = worker_->Submit(deal_, kThreeStars, stateLimit, priority);
    }
}

void PuzzleHint::RequestHint() {
    if (!board || board->MoveUnderWay() || board->isRowOk) return;
    ++hintsAsked;
    // Set before Think, which returns at once without it. A press before the first fixed step
    // finds no worker yet; the question then waits until OnFixedStep has called Begin.
    wanted_ = true;
    Hide();
    Think();
}

void PuzzleHint::UndoMove() {
    if (!board || !board->CanUndo()) return;
    ++undosMade;
    board->Undo();
    Hide();
    Say("");
}

// A player who follows the plan, or steps back along it, gets each next hint here without another
// search.
bool PuzzleHint::ShowFromPlan(const Solver::Board& position) {
    for (size_t i = 0; i < planMoves_.size(); ++i) {
        if (planPositions_[i] == position) {
            Show(planMoves_[i]);
            return true;
        }
    }
    return false;
}

void PuzzleHint::Adopt(const Solver::Board& from, const Solver::Result& result) {
    planPositions_.clear();
    planMoves_ = result.moves;
    Solver::Board position = from;
    for (const Solver::Move& move : planMoves_) {
        // Stored before the move is applied, so planPositions_[i] is where planMoves_[i] starts. A
        // plan of three moves stores the start and the positions after the first and second move,
        // but not the solved board.
        planPositions_.push_back(position);
        position = Solver::Apply(position, move);
    }
}

void PuzzleHint::Think() {
    if (!wanted_ || !board || !worker_) return;
    const Solver::Board position = SnapshotOf(*board);
    if (ShowFromPlan(position)) return;
    if (std::find(hopeless_.begin(), hopeless_.end(), position) != hopeless_.end()) {
        // Asked before: the answer has not changed.
        wanted_ = false;
        Say("No hint for this board yet");
        return;
    }
    Solver::Worker::Ticket asked;
    if (position == deal_ && !dealMeasured_) {
        // From the deal, the search that measures the best also gives the hint.
        MeasureDeal(kHintPriority);
        asked = dealSearch_;
    } else {
        // A search for this very position is kept; one for any other position is dropped, as its
        // answer would no longer fit the board.
        if (!(hintSearch_ && hintBoard_ == position)) {
            worker_->Drop(hintSearch_);
            hintBoard_ = position;
            hintSearch_ = worker_->Submit(position, kThreeStars, stateLimit, kHintPriority);
        }
        asked = hintSearch_;
    }
    thinking = true;
    Say("Thinking\u2026");
    if (searchPlace != SearchPlace::InStep) return;
    worker_->Finish(asked);
    Collect();
    // With a solution found, Collect has only stored the plan, so this second pass is what shows
    // its move.
    if (wanted_ && !thinking && hintFrom < 0) Think();
}

void PuzzleHint::Collect() {
    if (!worker_) return;
    if (Solver::Worker::Ready(dealSearch_)) {
        const Solver::Result result = Solver::Worker::ResultOf(dealSearch_);
        dealSearch_.reset();
        dealMeasured_ = true;
        if (result.found) {
            bestMoves = static_cast<int>(result.moves.size());
            board->optimum = bestMoves;
            // A plan already there was made for a hint and may cover the position now on the
            // board, so the deal's solution does not replace it.
            if (planMoves_.empty()) Adopt(deal_, result);
        } else {
            hopeless_.push_back(deal_);
        }
        // With no search of its own, the hint was waiting for the deal's.
        if (thinking && !hintSearch_) {
            thinking = false;
            if (!result.found) {
                wanted_ = false;
                Say(result.gaveUp ? "No hint for this board yet" : "No hint for this board");
            }
        }
    }
    if (Solver::Worker::Ready(hintSearch_)) {
        const Solver::Result result = Solver::Worker::ResultOf(hintSearch_);
        hintSearch_.reset();
        thinking = false;
        if (result.found) {
            Adopt(hintBoard_, result);
        } else {
            wanted_ = false;
            hopeless_.push_back(hintBoard_);
            Say(result.gaveUp ? "No hint for this board yet" : "No hint for this board");
        }
    }
}

void PuzzleHint::OnFixedStep() {
    if (!begun_) Begin();
    if (!board) return;

    // A move or an undo makes the shown hint stale, and the question too.
    if (board->MoveUnderWay() || board->moveCount != shownAtMove_) {
        if (hintFrom >= 0) Hide();
        if (board->MoveUnderWay() && (wanted_ || thinking)) {
            wanted_ = false;
            thinking = false;
            // Only the hint's search goes; the deal does not change with a move, so its search
            // stays useful.
            if (worker_) worker_->Drop(hintSearch_);
            hintSearch_.reset();
            Say("");
        }
    }

    Collect();
    // A search's progress is out of the scene's sight: keep the steps coming
    // until its answer is in.
    if (dealSearch_ || hintSearch_) GetRuntime().RequestUpdate();
    if (wanted_ && !thinking && hintFrom < 0) Think();
    if (board->isRowOk) {
        wanted_ = false;
        if (hintFrom >= 0) Hide();
        // The win card shows the best.
        if (!dealMeasured_) {
            MeasureDeal(kHintPriority);
            if (searchPlace == SearchPlace::InStep && worker_) {
                worker_->Finish(dealSearch_);
                Collect();
            }
        }
    }

    if (hintButton) hintButton->interactable = !board->MoveUnderWay() && !board->isRowOk;
    if (undoButton) undoButton->interactable = board->CanUndo();
    RefreshTexts();
}

void PuzzleHint::OnFrame() {
    if (!worker_ || !board || searchPlace == SearchPlace::InStep) return;
    if (searchPlace == SearchPlace::InSlices && worker_->Busy()) worker_->RunFor(kSliceSeconds);
    // An answer shows in the frame it arrives, not a fixed step later.
    if (!dealSearch_ && !hintSearch_) return;
    Collect();
    // A frame can come after a move began but before the fixed step that drops the question, so
    // the move is checked here too.
    if (wanted_ && !thinking && hintFrom < 0 && !board->MoveUnderWay()) Think();
    RefreshTexts();
}

void PuzzleHint::Show(Solver::Move move) {
    wanted_ = false;
    thinking = false;
    Say("");
    hintFrom = move.from;
    hintTo = move.to;
    // OnFixedStep compares this with moveCount and hides the hint once they differ.
    shownAtMove_ = board->moveCount;
    const auto& from = board->selectable.at(static_cast<size_t>(move.from));
    SelectablePuzzle* ring = nullptr;
    int height = 0;
    for (const auto& cell : from) {
        if (!cell) break;
        ring = cell.Get();
    }
    for (const auto& cell : board->selectable.at(static_cast<size_t>(move.to))) {
        if (!cell) break;
        ++height;
    }
    if (ringGlow && ring != nullptr) {
        ringGlow->GetTransform().SetPosition(ring->GetTransform().Position());
        ringGlow->GetTransform().SetRotation(ring->GetTransform().Rotation());
        ringGlow->SetActive(true);
    }
    if (targetGlow && static_cast<size_t>(move.to) < board->towers.size() &&
        board->towers[static_cast<size_t>(move.to)]) {
        // The landing slot is one above the rings already there: on a tower of two rings height is
        // 2, giving 3 / posDiv - posMinus above the tower's own position.
        const Engine::Vec3 slot =
            board->towers[static_cast<size_t>(move.to)]->GetTransform().Position() +
            Engine::Vec3(0, static_cast<float>(height + 1) / board->posDiv - board->posMinus, 0);
        targetGlow->GetTransform().SetPosition(slot);
        if (ring != nullptr)
            targetGlow->GetTransform().SetRotation(ring->GetTransform().Rotation());
        targetGlow->SetActive(true);
    }
}

void PuzzleHint::Hide() {
    // A negative hintFrom also tells the step and frame hooks that no hint is on show, so they may
    // call Think again. wanted_ is left alone, because RequestHint sets it just before hiding the
    // old hint.
    hintFrom = hintTo = -1;
    if (ringGlow) ringGlow->SetActive(false);
    if (targetGlow) targetGlow->SetActive(false);
}

void PuzzleHint::Say(const char* text) {
    if (message) message->text = text;
}

void PuzzleHint::RefreshTexts() {
    const int moves = board->moveCount;
    const std::string taken = std::to_string(moves) + (moves == 1 ? " move" : " moves");
    if (moveCounter) moveCounter->text = "Moves " + std::to_string(moves);
    // For example "1 move" while the best is unknown, and "12 moves, best 9" once it is known.
    if (winMoves)
        winMoves->text = bestMoves >= 0 ? taken + ", best " + std::to_string(bestMoves) : taken;
}

void PuzzleHint::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("board", board);
    visitor("hintButton", hintButton);
    visitor("undoButton", undoButton);
    visitor("moveCounter", moveCounter);
    visitor("message", message);
    visitor("winMoves", winMoves);
    visitor("ringGlow", ringGlow);
    visitor("targetGlow", targetGlow);
    visitor("bestMoves", bestMoves);
    visitor("hintFrom", hintFrom);
    visitor("hintTo", hintTo);
    visitor("thinking", thinking);
}

}  // namespace Kelvaro
