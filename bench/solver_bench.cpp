// The optimal solver on the largest shipped board size (5 towers, 3 rows,
// 4 colours), spin 90 and flip 180: each run solves 100 seeded deals for
// three stars and reports the median and worst time and states explored,
// and how many deals the state budget of a hint could not finish.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <vector>

#include "board/solver.h"
#include "scenes/dealt_board.h"

namespace {

constexpr int kDeals = 100;
// The hint's budget: a search that needs more is not finished in the game.
constexpr std::size_t kStateLimit = 2'000'000;

void SolveDeals(benchmark::State& state, int mechanics, int angle, int stars) {
    std::vector<Kelvaro::Solver::Board> boards;
    for (int deal = 0; deal < kDeals; ++deal) {
        boards.push_back(Scenes::DealtBoard({"Dogs", 5, 4, mechanics, angle}, 1000 + static_cast<std::uint64_t>(deal)));
    }
    std::vector<double> millis;
    std::vector<double> explored;
    int unfinished = 0;
    for (auto _ : state) {
        millis.clear();
        explored.clear();
        unfinished = 0;
        for (const auto& board : boards) {
            const auto start = std::chrono::steady_clock::now();
            const auto result = Kelvaro::Solver::Solve(board, stars, kStateLimit);
            millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            explored.push_back(static_cast<double>(result.statesExplored));
            unfinished += result.found ? 0 : 1;
        }
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["median_ms"] = median(millis);
    state.counters["worst_ms"] = *std::max_element(millis.begin(), millis.end());
    state.counters["median_states"] = median(explored);
    state.counters["worst_states"] = *std::max_element(explored.begin(), explored.end());
    state.counters["unfinished"] = unfinished;
}

void BM_SolverSpin90FiveTowersFourColoursThreeStars(benchmark::State& state) { SolveDeals(state, 1, 90, 3); }
void BM_SolverFlip180FiveTowersFourColoursThreeStars(benchmark::State& state) { SolveDeals(state, 0, 180, 3); }

}  // namespace

BENCHMARK(BM_SolverSpin90FiveTowersFourColoursThreeStars)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolverFlip180FiveTowersFourColoursThreeStars)->Iterations(1)->Unit(benchmark::kSecond);

namespace {

// What a hint's search holds at its largest: the deal of those above that
// runs into the hint's state limit, sampled every 64k states.
void BM_SolverMemoryOfAHintThatGivesUp(benchmark::State& state) {
    const auto board = Scenes::DealtBoard({"Dogs", 5, 4, 1, 90}, 1018);
    double peak = 0, stored = 0;
    for (auto _ : state) {
        const struct mallinfo2 start = mallinfo2();
        const std::size_t before = start.uordblks + start.hblkhd;
        Kelvaro::Solver::Search search(board, 3, kStateLimit);
        std::size_t most = 0;
        do {
            const struct mallinfo2 now = mallinfo2();
            most = std::max(most, now.uordblks + now.hblkhd - before);
        } while (!search.Run(1 << 16));
        peak = static_cast<double>(most);
        stored = search.Outcome().gaveUp ? static_cast<double>(kStateLimit) : 0;
    }
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["bytes_per_stored_state"] = stored > 0 ? peak / stored : 0;
}

}  // namespace

BENCHMARK(BM_SolverMemoryOfAHintThatGivesUp)->Iterations(1)->Unit(benchmark::kSecond);
