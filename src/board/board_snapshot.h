#pragma once
// The live board as the solver's plain data.

#include "board/game_manager_puzzle.h"
#include "board/solver.h"

namespace Kelvaro {

Solver::Board SnapshotOf(const GameManagerPuzzle& board);

// The board as it was dealt: the live board with every move of its undo
// history taken back (for a board laid out again from a saved position).
Solver::Board DealSnapshotOf(const GameManagerPuzzle& board);

}  // namespace Kelvaro
