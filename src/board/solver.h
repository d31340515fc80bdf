#pragma once
// The fewest moves to a solved board, as a pure function over plain data.
//
// The rules are the board's own: a move takes the top ring of one tower to
// another tower with room; a move to another tower turns the ring one step
// (a return to its own tower changes nothing, so the solver never makes
// one). A board is solved when every colour stands complete on one full
// tower: slices 0, 1, ... from the bottom, every ring in its home
// orientation. Stars: one always, two when at least half of the colours
// stand on the tower painted in their colour, three when all do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelvaro::Solver {

struct Ring {
    int color = 0;
    int slice = 0;    // the ring's picture slice (imagePart)
    int counter = 1;  // the board's orientation counter: the step the next move turns to
    bool operator==(const Ring&) const = default;
};

struct Board {
    int rows = 3;
    int mechanics = 1;  // 0 flip, 1 spin, anything else: rings never turn and never stand home
    int rotationAngle = 90;
    int numberOfColors = 2;
    std::vector<std::vector<Ring>> towers;  // one per column, bottom ring first
    std::vector<int> towerColor;            // per column: the colour it is painted in, or -1
    bool operator==(const Board&) const = default;
};

struct Move {
    int from = 0;
    int to = 0;
    bool operator==(const Move&) const = default;
};

// Why a board cannot be checked or solved; empty when it can.
std::optional<std::string> Validate(const Board& board);

// Turning steps in a full turn: 360 / rotationAngle.
int StepsPerTurn(const Board& board);
bool IsHome(const Board& board, const Ring& ring);
bool CanMove(const Board& board, Move move);
// The board after a legal move (CanMove), with the ring's counter stepped
// exactly as the board steps it.
Board Apply(Board board, Move move);
bool IsSolved(const Board& board);
// 1 to 3 on a solved board, 0 otherwise.
int Stars(const Board& board);

struct Result {
    bool found = false;
    std::vector<Move> moves;         // an optimal sequence when found
    std::size_t statesExplored = 0;  // states expanded (depth-first rounds count again)
    bool gaveUp = false;             // the state limit was reached first
};

// One search that can stop after any number of states and go on later, so a
// game can spread it over frames and stay responsive and deterministic.
class Search {
public:
    // Optimal toward `stars` stars (1 to 3) when `informed`: best-first
    // while its stored states fit, then depth-first in bounded memory;
    // breadth-first otherwise. A `weight` above 1 multiplies the bound (and
    // stays best-first): far faster, no longer optimal. A search stops
    // after `stateLimit` states expanded or stored.
    Search(const Board& board, int stars, std::size_t stateLimit, bool informed = true,
           int weight = 1);
    ~Search();
    Search(Search&&) noexcept;
    Search& operator=(Search&&) noexcept;

    // Expands up to `states` more states; true once the search is over.
    bool Run(std::size_t states);
    // For a search that waits while another runs: a best-first search frees
    // the states it stored and goes on depth-first, in bounded memory, from
    // the estimate it reached. The answer stays optimal.
    void SetAside();
    // The depth-first walkers on threads of their own (a few), or all on
    // the caller's: the same moves either way, only sooner.
    void UseThreads(bool threads);
    bool Finished() const { return finished_; }
    // The result so far; final once Finished().
    const Result& Outcome() const { return result_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    Result result_;
    bool finished_ = true;
};

// Runs searches away from the caller's frame: on a thread of its own, or,
// where there are none, only in the slices and waits its caller gives it.
// Searches are deterministic, so only when a result arrives depends on the
// thread, never what it is. One search runs at a time, the highest
// priority first (a later one of equal priority waits its turn); with a
// thread, its depth-first walkers run on a few more (Search::UseThreads).
class Worker {
public:
    struct Job;
    using Ticket = std::shared_ptr<Job>;

    explicit Worker(bool threaded);
    ~Worker();  // drops every search and waits for the thread
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    Ticket Submit(const Board& board, int stars, std::size_t stateLimit, int priority);
    // Stops a search nobody needs any more and frees what it holds.
    void Drop(const Ticket& ticket);
    void Raise(const Ticket& ticket, int priority);
    static bool Ready(const Ticket& ticket);
    // The result; only once Ready.
    static const Result& ResultOf(const Ticket& ticket);
    // Until the search is over: waits for the thread, or runs it here.
    void Finish(const Ticket& ticket);
    // Without a thread: runs the waiting searches for about `seconds`.
    void RunFor(double seconds);
    bool Busy() const;

private:
    Ticket Next() const;  // under the lock
    void Loop();
    bool RunSlice(const Ticket& job, std::size_t states);
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

// The fewest moves from `board` to a solved board with at least `stars`
// stars (1 to 3), searched with an admissible lower bound (see Search).
// Gives up after `stateLimit` states.
Result Solve(const Board& board, int stars, std::size_t stateLimit = 20'000'000);

// Some solution, not the shortest: weighted A*, quick even where the
// optimum is out of reach. Proves a board solvable.
Result SolveAnyhow(const Board& board, int stars, std::size_t stateLimit = 2'000'000);

// Breadth-first search over every state: slow, exhaustive; tests compare
// the solver against it on small boards.
Result SolveExhaustively(const Board& board, int stars, std::size_t stateLimit = 5'000'000);

}  // namespace Kelvaro::Solver
