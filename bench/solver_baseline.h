#pragma once
// The solver before the pattern tables, as the benchmark's baseline. It
// takes and gives the real solver's plain types.

#include <memory>
#include <optional>
#include <string>

#include "board/solver.h"

namespace Kelvaro::SolverBaseline {

using Solver::Board;
using Solver::Move;
using Solver::Result;
using Solver::Ring;

class Search {
public:
    Search(const Board& board, int stars, std::size_t stateLimit, bool informed = true,
           int weight = 1);
    ~Search();
    Search(Search&&) noexcept;
    Search& operator=(Search&&) noexcept;
    bool Run(std::size_t states);
    bool Finished() const { return finished_; }
    const Result& Outcome() const { return result_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    Result result_;
    bool finished_ = true;
};

Result Solve(const Board& board, int stars, std::size_t stateLimit = 20'000'000);
Result SolveAnyhow(const Board& board, int stars, std::size_t stateLimit = 2'000'000);
Result SolveExhaustively(const Board& board, int stars, std::size_t stateLimit = 5'000'000);

}  // namespace Kelvaro::SolverBaseline
