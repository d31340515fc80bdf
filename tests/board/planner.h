#pragma once
// A solver for small boards, on plain data: tests plan the moves of a dealt
// level with it and then carry them out by presses.

#include <algorithm>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BoardTest {

struct PlanRing {
    int color, part, counter;
};
using PlanState = std::vector<std::vector<PlanRing>>;  // towers, bottom first

inline std::string Key(const PlanState& state, int rows) {
    std::string key;
    for (const auto& tower : state) {
        for (int r = 0; r < rows; ++r) {
            key += r < static_cast<int>(tower.size())
                       ? static_cast<char>(1 + tower[r].color * 16 + tower[r].part * 4 +
                                           tower[r].counter)
                       : '\0';
        }
    }
    return key;
}

// A ring stands where it will stay: in its slot of a tower that holds its
// colour from the bottom (the colour's own tower with `towerColor`), in its
// home orientation (counter 1), on rings that stand too.
inline bool Stands(const PlanState& state, size_t c, size_t r, const std::vector<int>& towerColor) {
    const auto& tower = state[c];
    for (size_t j = 0; j <= r; ++j) {
        const PlanRing& ring = tower[j];
        if (ring.part != static_cast<int>(j) || ring.counter != 1 || ring.color != tower[0].color)
            return false;
    }
    return towerColor.empty() || towerColor[c] == tower[0].color;
}

// With `towerColor`, every colour must stand on the tower of its colour.
inline bool Solved(const PlanState& state, int rows, int colours,
                   const std::vector<int>& towerColor) {
    int complete = 0;
    for (size_t c = 0; c < state.size(); ++c) {
        complete +=
            static_cast<int>(state[c].size()) == rows && Stands(state, c, rows - 1, towerColor);
    }
    return complete == colours;
}

// Moves still needed at least: every ring that does not stand must move,
// and each move turns it one step, so it needs as many moves as steps to
// its home orientation (a whole turn when it is already home).
inline int MovesNeeded(const PlanState& state, int steps, const std::vector<int>& towerColor) {
    int needed = 0;
    for (size_t c = 0; c < state.size(); ++c) {
        for (size_t r = 0; r < state[c].size(); ++r) {
            if (Stands(state, c, r, towerColor)) continue;
            const int turns = ((1 - state[c][r].counter) % steps + steps) % steps;
            needed += turns > 0 ? turns : steps;
        }
    }
    return needed;
}

// Weighted best-first search: a short (not always the shortest) list of
// (from, to) moves to a solved board; empty when already solved or stuck.
inline std::vector<std::pair<int, int>> Plan(const PlanState& start, int rows, int colours,
                                             int angle, const std::vector<int>& towerColor) {
    const int steps = 360 / angle;
    struct Node {
        std::string parent;
        std::pair<int, int> move;
        int cost;
    };
    std::unordered_map<std::string, Node> seen;
    using Entry = std::tuple<int, int, PlanState>;  // priority, cost, state
    auto later = [](const Entry& a, const Entry& b) { return std::get<0>(a) > std::get<0>(b); };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    const std::string startKey = Key(start, rows);
    seen[startKey] = {"", {-1, -1}, 0};
    open.emplace(0, 0, start);
    while (!open.empty()) {
        auto [priority, cost, state] = open.top();
        open.pop();
        const std::string key = Key(state, rows);
        if (seen[key].cost < cost) continue;
        if (Solved(state, rows, colours, towerColor)) {
            std::vector<std::pair<int, int>> moves;
            for (std::string at = key; at != startKey; at = seen[at].parent)
                moves.push_back(seen[at].move);
            std::reverse(moves.begin(), moves.end());
            return moves;
        }
        for (size_t from = 0; from < state.size(); ++from) {
            if (state[from].empty()) continue;
            for (size_t to = 0; to < state.size(); ++to) {
                if (to == from || static_cast<int>(state[to].size()) >= rows) continue;
                PlanState next = state;
                PlanRing ring = next[from].back();
                next[from].pop_back();
                ++ring.counter;
                if (angle * ring.counter == 360) ring.counter = 0;
                next[to].push_back(ring);
                const std::string nextKey = Key(next, rows);
                auto found = seen.find(nextKey);
                if (found != seen.end() && found->second.cost <= cost + 1) continue;
                seen[nextKey] = {key, {static_cast<int>(from), static_cast<int>(to)}, cost + 1};
                const int estimate = cost + 1 + 2 * MovesNeeded(next, steps, towerColor);
                open.emplace(estimate, cost + 1, std::move(next));
            }
        }
    }
    return {};
}

}  // namespace BoardTest
