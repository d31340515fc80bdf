#pragma once
// The live board as the solver's plain data.

#include "board/game_manager_puzzle.h"
#include "board/solver.h"

namespace Kelvaro {

Solver::Board SnapshotOf(const GameManagerPuzzle& board);

}  // namespace Kelvaro
