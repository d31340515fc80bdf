// The optimal solver alone, compiled natively and to wasm (run.sh), over the
// deals the benchmark writes: the same work on both, so the times compare.
// Input: one deal a line: towers rows mechanics angle colours, the tower
// colours, then per tower its height and each ring's colour, slice, counter.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "board/solver.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: solver_timing DEALS\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<double> millis;
    int unfinished = 0;
    std::vector<Kelvaro::Solver::Board> boards;
    int towers = 0;
    Kelvaro::Solver::Board board;
    while (in >> towers >> board.rows >> board.mechanics >> board.rotationAngle >>
           board.numberOfColors) {
        board.towerColor.assign(static_cast<size_t>(towers), -1);
        board.towers.assign(static_cast<size_t>(towers), {});
        for (int& colour : board.towerColor) in >> colour;
        for (auto& tower : board.towers) {
            int height = 0;
            in >> height;
            tower.resize(static_cast<size_t>(height));
            for (auto& ring : tower) in >> ring.color >> ring.slice >> ring.counter;
        }
        boards.push_back(board);
    }
    // The pattern tables of the shapes, built before the clock starts.
    for (const auto& each : boards) Kelvaro::Solver::Solve(each, 3, 1);
    for (const auto& each : boards) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = Kelvaro::Solver::Solve(each, 3, 2'000'000);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        unfinished += result.found ? 0 : 1;
    }
    if (millis.empty()) return 1;
    double total = 0;
    for (double each : millis) total += each;
    std::sort(millis.begin(), millis.end());
    std::printf(
        "deals %zu  median %.3f ms  p99 %.1f ms  worst %.1f ms  total %.1f s  unfinished %d\n",
        millis.size(), millis[millis.size() / 2], millis[millis.size() * 99 / 100], millis.back(),
        total / 1000, unfinished);
    return 0;
}
