#include "board/puzzle_hint.h"

#include <algorithm>
#include <string>

#include "board/board_snapshot.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

constexpr int kThreeStars = 3;

}  // namespace

void PuzzleHint::Begin() {
    begun_ = true;
    if (!board) return;
    deal_ = SnapshotOf(*board);
    dealSearch_ = std::make_shared<Solver::Search>(deal_, kThreeStars, stateLimit);
    Hide();
    Say("");
}

void PuzzleHint::RequestHint() {
    if (!board || board->MoveUnderWay() || board->isRowOk) return;
    ++hintsAsked;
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

bool PuzzleHint::ShowFromPlan(const Solver::Board& position) {
    for (size_t i = 0; i < planMoves_.size(); ++i) {
        if (planPositions_[i] == position) {
            Show(planMoves_[i]);
            return true;
        }
    }
    return false;
}

void PuzzleHint::Think() {
    if (!wanted_ || !board) return;
    const Solver::Board position = SnapshotOf(*board);
    if (ShowFromPlan(position)) return;
    if (std::find(hopeless_.begin(), hopeless_.end(), position) != hopeless_.end()) {
        // Asked before: the answer has not changed.
        wanted_ = false;
        Say("No hint for this board yet");
        return;
    }
    // From the deal, the search that measures the best also gives the hint.
    const bool dealSearchWillTell = position == deal_ && dealSearch_ && !dealSearch_->Finished();
    if (!dealSearchWillTell && !(hintSearch_ && hintBoard_ == position)) {
        hintBoard_ = position;
        hintSearch_ = std::make_shared<Solver::Search>(position, kThreeStars, stateLimit);
    }
    thinking = true;
    Say("Thinking\u2026");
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
            hintSearch_.reset();
            Say("");
        }
    }

    // One search at a time: the player's question first.
    Solver::Search* active = hintSearch_ ? &*hintSearch_ : dealSearch_ ? &*dealSearch_ : nullptr;
    if (active != nullptr && !active->Finished()) active->Run(statesPerStep);

    auto adopt = [this](const Solver::Board& from, const Solver::Result& result) {
        planPositions_.clear();
        planMoves_ = result.moves;
        Solver::Board position = from;
        for (const Solver::Move& move : planMoves_) {
            planPositions_.push_back(position);
            position = Solver::Apply(position, move);
        }
    };
    if (dealSearch_ && dealSearch_->Finished()) {
        const Solver::Result& result = dealSearch_->Outcome();
        if (result.found) {
            bestMoves = static_cast<int>(result.moves.size());
            if (planMoves_.empty()) adopt(deal_, result);
        }
        if (!result.found) hopeless_.push_back(deal_);
        dealSearch_.reset();
        if (thinking && !hintSearch_) {
            thinking = false;
            if (!result.found) {
                wanted_ = false;
                Say(result.gaveUp ? "No hint for this board yet" : "No hint for this board");
            }
        }
    }
    if (hintSearch_ && hintSearch_->Finished()) {
        const Solver::Result result = hintSearch_->Outcome();
        hintSearch_.reset();
        thinking = false;
        if (result.found) {
            adopt(hintBoard_, result);
        } else {
            wanted_ = false;
            hopeless_.push_back(hintBoard_);
            Say(result.gaveUp ? "No hint for this board yet" : "No hint for this board");
        }
    }
    if (wanted_ && !thinking && hintFrom < 0) Think();
    if (board->isRowOk) {
        wanted_ = false;
        if (hintFrom >= 0) Hide();
    }

    if (hintButton) hintButton->interactable = !board->MoveUnderWay() && !board->isRowOk;
    if (undoButton) undoButton->interactable = board->CanUndo();
    RefreshTexts();
}

void PuzzleHint::Show(Solver::Move move) {
    wanted_ = false;
    thinking = false;
    Say("");
    hintFrom = move.from;
    hintTo = move.to;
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
    if (targetGlow && static_cast<size_t>(move.to) < board->towers.size() && board->towers[static_cast<size_t>(move.to)]) {
        const Engine::Vec3 slot = board->towers[static_cast<size_t>(move.to)]->GetTransform().Position() +
                                  Engine::Vec3(0, static_cast<float>(height + 1) / board->posDiv - board->posMinus, 0);
        targetGlow->GetTransform().SetPosition(slot);
        if (ring != nullptr) targetGlow->GetTransform().SetRotation(ring->GetTransform().Rotation());
        targetGlow->SetActive(true);
    }
}

void PuzzleHint::Hide() {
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
    if (winMoves) winMoves->text = bestMoves >= 0 ? taken + ", best " + std::to_string(bestMoves) : taken;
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
