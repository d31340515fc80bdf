// The optimal solver on the largest shipped board size (5 towers, 3 rows,
// 4 colours), spin 90 and flip 180, the old solver beside the new: each run
// solves 1,000 seeded deals (seeds 0-999, dealt as `--puzzle
// columns=5,colors=4,... --seed N` deals them) for three stars and reports
// the median and worst time and states explored, the peak memory of one
// search, and how many deals the hint's budget could not finish. The new
// solver's pattern table is built once before the clock starts; its build
// time and size are their own counters. BM_SolverEveryShippedShape runs
// every shipped level size and mechanic at the hint's own budget and prints
// a line a shape: deals hinted, median and worst time, peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <vector>

#include "board/solver.h"
#include "scenes/dealt_board.h"
#include "solver_baseline.h"

namespace {

constexpr int kDeals = 1000;
// The old hint's budget: a search that needed more never finished in the game.
constexpr std::size_t kStateLimit = 2'000'000;
// The hint's budget in the game (PuzzleHint::stateLimit).
constexpr std::size_t kHintStateLimit = 4'000'000;

std::size_t HeapInUse() {
    const struct mallinfo2 now = mallinfo2();
    return now.uordblks + now.hblkhd;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Measured {
    double millis = 0;
    double states = 0;
    double peakBytes = 0;
    bool found = false;
};

// One search to its end in slices, the heap sampled between slices.
template <typename SearchKind>
Measured SolveOne(const Kelvaro::Solver::Board& board, int stars,
                  std::size_t stateLimit = kStateLimit, bool threads = false) {
    const std::size_t before = HeapInUse();
    std::size_t most = 0;
    const auto start = std::chrono::steady_clock::now();
    SearchKind search(board, stars, stateLimit);
    if constexpr (std::is_same_v<SearchKind, Kelvaro::Solver::Search>) search.UseThreads(threads);
    do {
        most = std::max(most, HeapInUse() - std::min(before, HeapInUse()));
    } while (!search.Run(1 << 14));
    Measured out;
    out.millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.states = static_cast<double>(search.Outcome().statesExplored);
    out.peakBytes = static_cast<double>(most);
    out.found = search.Outcome().found;
    return out;
}

std::vector<Kelvaro::Solver::Board> Deals(int columns, int colours, int mechanics, int angle) {
    static std::vector<std::pair<std::array<int, 4>, std::vector<Kelvaro::Solver::Board>>> cache;
    const std::array<int, 4> key{columns, colours, mechanics, angle};
    for (const auto& [k, boards] : cache) {
        if (k == key) return boards;
    }
    std::vector<Kelvaro::Solver::Board> boards;
    for (int seed = 0; seed < kDeals; ++seed) {
        boards.push_back(Scenes::DealtBoard({"Dogs", columns, colours, mechanics, angle},
                                            static_cast<std::uint64_t>(seed)));
    }
    cache.emplace_back(key, boards);
    // For bench/wasm/run.sh: the same deals for the solver alone.
    if (const char* path = std::getenv("RINGFOLIO_WRITE_DEALS")) {
        std::ofstream out(path, std::ios::app);
        for (const auto& board : boards) {
            out << board.towers.size() << ' ' << board.rows << ' ' << board.mechanics << ' '
                << board.rotationAngle << ' ' << board.numberOfColors;
            for (int colour : board.towerColor) out << ' ' << colour;
            for (const auto& tower : board.towers) {
                out << ' ' << tower.size();
                for (const auto& ring : tower)
                    out << ' ' << ring.color << ' ' << ring.slice << ' ' << ring.counter;
            }
            out << '\n';
        }
    }
    return boards;
}

// Builds the new solver's table for the shape, and reports how long it took.
double WarmTable(const Kelvaro::Solver::Board& board) {
    const auto start = std::chrono::steady_clock::now();
    Kelvaro::Solver::Solve(board, 3, 1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

template <typename SearchKind>
void SolveDeals(benchmark::State& state, int mechanics, int angle) {
    const auto boards = Deals(5, 4, mechanics, angle);
    std::vector<double> millis, explored;
    double peak = 0;
    int unfinished = 0;
    double table = 0;
    for (auto _ : state) {
        table = WarmTable(boards.front());
        millis.clear();
        explored.clear();
        unfinished = 0;
        for (const auto& board : boards) {
            const Measured one = SolveOne<SearchKind>(board, 3);
            millis.push_back(one.millis);
            explored.push_back(one.states);
            peak = std::max(peak, one.peakBytes);
            unfinished += one.found ? 0 : 1;
        }
    }
    state.counters["median_ms"] = Median(millis);
    state.counters["worst_ms"] = *std::max_element(millis.begin(), millis.end());
    state.counters["median_states"] = Median(explored);
    state.counters["worst_states"] = *std::max_element(explored.begin(), explored.end());
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["unfinished"] = unfinished;
    if (std::is_same_v<SearchKind, Kelvaro::Solver::Search>)
        state.counters["table_build_ms"] = table;
}

using Old = Kelvaro::SolverBaseline::Search;
using New = Kelvaro::Solver::Search;

void BM_SolverSpin90FiveTowersFourColours_Old(benchmark::State& state) {
    SolveDeals<Old>(state, 1, 90);
}
void BM_SolverSpin90FiveTowersFourColours_New(benchmark::State& state) {
    SolveDeals<New>(state, 1, 90);
}
void BM_SolverFlip180FiveTowersFourColours_Old(benchmark::State& state) {
    SolveDeals<Old>(state, 0, 180);
}
void BM_SolverFlip180FiveTowersFourColours_New(benchmark::State& state) {
    SolveDeals<New>(state, 0, 180);
}

// The deals that were known to be hard: 5x4 spin seeds 34, 78 and 99 and a
// 4x3 spin deal, seed 17.
template <typename SearchKind>
void SolveNamedSeed(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int colours = static_cast<int>(state.range(1));
    const auto seed = static_cast<std::uint64_t>(state.range(2));
    const auto board = Scenes::DealtBoard({"Dogs", columns, colours, 1, 90}, seed);
    WarmTable(board);
    Measured one;
    for (auto _ : state) one = SolveOne<SearchKind>(board, 3);
    state.counters["ms"] = one.millis;
    state.counters["states"] = one.states;
    state.counters["peak_MiB"] = one.peakBytes / (1 << 20);
    state.counters["optimum"] =
        one.found ? static_cast<double>(Kelvaro::Solver::Solve(board, 3).moves.size()) : -1;
}

void BM_SolverNamedSeed_Old(benchmark::State& state) { SolveNamedSeed<Old>(state); }
void BM_SolverNamedSeed_New(benchmark::State& state) { SolveNamedSeed<New>(state); }

// Every shipped shape and mechanic (the chapters' difficulty steps), 1,000
// seeded deals each, at the hint's own budget: how many get an optimal hint,
// the median and worst time, and the most memory one search held. Prints
// one line a shape as well as the counters. Argument 1: the depth-first
// walkers on threads, as the desktop's worker runs them (0: one thread, as
// on the page).
void BM_SolverEveryShippedShape(benchmark::State& state) {
    const bool threads = state.range(0) != 0;
    struct Shape {
        int columns, colours, mechanics, angle;
    };
    static constexpr Shape kShapes[] = {{4, 1, 1, 90},  {4, 2, 1, 90},  {3, 2, 1, 90},
                                        {5, 3, 1, 90},  {4, 3, 1, 90},  {5, 4, 1, 90},
                                        {4, 1, 0, 180}, {4, 2, 0, 180}, {3, 2, 0, 180},
                                        {5, 3, 0, 180}, {4, 3, 0, 180}, {5, 4, 0, 180}};
    int hinted = 0, deals = 0;
    std::vector<double> all;
    double peak = 0;
    for (auto _ : state) {
        for (const Shape& shape : kShapes) {
            const auto boards = Deals(shape.columns, shape.colours, shape.mechanics, shape.angle);
            WarmTable(boards.front());
            std::vector<double> millis;
            double shapePeak = 0, states = 0, mostStates = 0;
            int found = 0;
            for (const auto& board : boards) {
                const Measured one =
                    SolveOne<Kelvaro::Solver::Search>(board, 3, kHintStateLimit, threads);
                millis.push_back(one.millis);
                shapePeak = std::max(shapePeak, one.peakBytes);
                states += one.states;
                mostStates = std::max(mostStates, one.states);
                found += one.found ? 1 : 0;
            }
            double total = 0;
            for (double each : millis) total += each;
            std::printf(
                "%dx%d %-8s hinted %4d/%zu  median %7.3f ms  worst %8.1f ms  total %6.2f s  "
                "states %7.2fM (most %5.2fM)  peak %5.1f MiB\n",
                shape.columns, shape.colours, shape.mechanics == 1 ? "spin 90" : "flip 180", found,
                boards.size(), Median(millis), *std::max_element(millis.begin(), millis.end()),
                total / 1000, states / 1e6, mostStates / 1e6, shapePeak / (1 << 20));
            std::fflush(stdout);
            hinted += found;
            deals += static_cast<int>(boards.size());
            all.insert(all.end(), millis.begin(), millis.end());
            peak = std::max(peak, shapePeak);
        }
    }
    state.counters["hinted_pct"] = 100.0 * hinted / std::max(deals, 1);
    state.counters["median_ms"] = Median(all);
    state.counters["worst_ms"] = *std::max_element(all.begin(), all.end());
    state.counters["peak_MiB"] = peak / (1 << 20);
}

// What a table costs to build, per shipped shape of the largest boards.
void BM_SolverTableBuild(benchmark::State& state) {
    const auto board = Scenes::DealtBoard(
        {"Dogs", static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
         static_cast<int>(state.range(2)), state.range(2) == 0 ? 180 : 90},
        1);
    // A shape not kept yet: the build runs inside the first search.
    double ms = 0;
    for (auto _ : state) ms = WarmTable(board);
    state.counters["build_ms"] = ms;
}

}  // namespace

BENCHMARK(BM_SolverSpin90FiveTowersFourColours_Old)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverSpin90FiveTowersFourColours_New)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverFlip180FiveTowersFourColours_Old)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverFlip180FiveTowersFourColours_New)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverNamedSeed_Old)
    ->Args({5, 4, 34})
    ->Args({5, 4, 78})
    ->Args({5, 4, 99})
    ->Args({4, 3, 17})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverNamedSeed_New)
    ->Args({5, 4, 34})
    ->Args({5, 4, 78})
    ->Args({5, 4, 99})
    ->Args({4, 3, 17})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverEveryShippedShape)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverTableBuild)
    ->Args({5, 3, 1})
    ->Args({5, 4, 1})
    ->Args({5, 3, 0})
    ->Args({5, 4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
