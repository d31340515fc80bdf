/*
 * Plays a challenge's moves on the board through a small state machine run on the fixed step.
 * OnStart copies the moves, Toggle arms the machine, and OnFixedStep takes each move through Lift,
 * Land and Settle, waiting on the board's own flags between presses instead of timing them. The
 * run ends when the moves run out, isRowOk is set, a move cannot be made or the button is pressed
 * again.
 */
#include "board/challenge_watch.h"

#include "board/challenge.h"

namespace Kelvaro {

void ChallengeWatch::OnStart() {
    if (ChallengeRecords::current) moves = ChallengeRecords::current->moves;
    if (button) button->GetGameObject().SetActive(!moves.empty());
}

void ChallengeWatch::Toggle() {
    if (watching) {
        Stop();
        return;
    }
    if (!board || moves.empty() || board->moveCount != 0 || board->MoveUnderWay() || board->isRowOk)
        return;
    watching = true;
    next = 0;
    stage_ = Stage::Lift;
    if (label) label->text = "Stop";
}

void ChallengeWatch::Stop() {
    watching = false;
    if (label) label->text = "Watch";
    // Once the watched moves are under way the board is the player's again.
    if (button) button->interactable = board && board->moveCount == 0 && !board->isRowOk;
}

void ChallengeWatch::OnFixedStep() {
    // Skipped while watching, when the button must stay pressable to stop the run.
    if (button && !watching)
        button->interactable = board && board->moveCount == 0 && !board->isRowOk;
    if (!watching || !board) return;
    if (board->isRowOk || next >= moves.size()) {
        Stop();
        return;
    }
    const auto [from, to] = moves[next];
    const auto columns = static_cast<int>(board->selectable.size());
    // The tower numbers come from the code, so they are checked against this board before they
    // index anything.
    if (from < 0 || from >= columns || to < 0 || to >= columns) {
        Stop();
        return;
    }
    switch (stage_) {
        case Stage::Lift: {
            if (board->MoveUnderWay()) return;
            SelectablePuzzle* top = nullptr;
            // No break here: the last filled cell wins, which is the top ring, since row 0 is the
            // bottom.
            for (auto& cell : board->selectable[static_cast<size_t>(from)]) {
                if (cell) top = cell.Get();
            }
            if (top == nullptr) {
                Stop();  // not the board these moves were made on
                return;
            }
            if (!top->canSelected) return;
            ring_ = top;
            top->OnPointerDown();
            stage_ = Stage::Land;
            return;
        }
        case Stage::Land: {
            // The marker is pressed only after the ring's isUp has cleared; until then each step
            // just returns.
            if (!ring_ || ring_->isUp) return;
            SelectablePuzzle* marker = board->selectableT.size() > static_cast<size_t>(to)
                                           ? board->selectableT[static_cast<size_t>(to)].Get()
                                           : nullptr;
            if (marker == nullptr || !marker->GetGameObject().ActiveInHierarchy()) {
                if (board->isSthUp && !board->selectableT.empty()) {
                    // Lifted, and no marker on that tower: the move cannot be made.
                    bool anyMarker = false;
                    // With no markers at all they may still be on their way, so the run waits; it
                    // gives up only when some exist but this tower's is absent or inactive.
                    for (auto& candidate : board->selectableT)
                        anyMarker = anyMarker || static_cast<bool>(candidate);
                    if (anyMarker) Stop();
                }
                return;
            }
            marker->OnPointerDown();
            stage_ = Stage::Settle;
            return;
        }
        case Stage::Settle:
            if (board->isSthUp) return;
            ++next;
            stage_ = Stage::Lift;
            return;
    }
}

void ChallengeWatch::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("board", board);
    visitor("button", button);
    visitor("label", label);
    // The visitor gets an int copy, so nothing it writes there reaches next.
    int upcoming = static_cast<int>(next);
    visitor("next", upcoming);
    visitor("watching", watching);
}

}  // namespace Kelvaro
