#pragma once
// Wins a puzzle board the way a person would: reads the board through the
// automation driver, finds a shortest solution by breadth-first search over
// ring moves, and plays it with taps on the rings and their markers. Used by
// the crash harness (over a child process) and the tap soak (in process).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Soak {

using Json = nlohmann::ordered_json;
// Sends one command line to the driver and returns its parsed response.
using Send = std::function<Json(const std::string& line)>;

struct Move {
    int from = 0;
    int to = 0;
};

// One ring as the solver sees it.
struct Ring {
    int color = 0;
    int part = 0;
    int counter = 1;
};

struct BoardState {
    int rows = 3;
    int steps = 2;  // orientations a ring can take: 360 / rotationAngle, 2 for flips
    std::vector<std::vector<Ring>> towers;  // bottom first
};

// The board of the current puzzle scene, or nullopt when there is none or a
// ring is on its way.
std::optional<BoardState> ReadBoard(const Send& send);

// A shortest list of moves to the win, or nullopt when none is found within
// `maxStates` explored states.
std::optional<std::vector<Move>> Solve(const BoardState& board, size_t maxStates = 2000000);

// Plays `moves` by taps and waits for each to land. True when the board
// reports the win afterwards.
bool PlayToWin(const Send& send, const std::vector<Move>& moves);

}  // namespace Soak
