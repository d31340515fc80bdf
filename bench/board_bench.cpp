// The puzzle board: one board fixed step (idle, and mid-move on a 5-column,
// 4-colour board) and the set-up with its random deal.
#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "engine/core/headless.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

namespace {

using Kelvaro::GameManagerPuzzle;

void StartLevel(Engine::HeadlessRunner& runner, int columns, int colors, int mechanics) {
    auto level = Scenes::DefaultPuzzleLevel(runner.runtime);
    level.numberOfColumns = columns;
    level.numberOfColors = colors;
    level.mechanics = mechanics;
    level.rotationAngle = mechanics == 0 ? 180 : 90;
    Kelvaro::MenuManagerPuzzleRecords::levelData = level;
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
}

GameManagerPuzzle& Board(Engine::HeadlessRunner& runner) {
    return *runner.runtime.CurrentScene().FindAll<GameManagerPuzzle>().at(0);
}

// Lifts a top ring and sends it toward another tower, leaving it travelling.
void StartMove(Engine::HeadlessRunner& runner, GameManagerPuzzle& board) {
    runner.Frames(3);
    int from = 0;
    while (!board.selectable[from][0]) ++from;
    int top = 0;
    while (top + 1 < board.numberOfRows && board.selectable[from][top + 1]) ++top;
    runner.Tap(board.selectable[from][top]->GetGameObject());
    for (int i = 0;
         i < 200 && !(board.selectableT[0] && board.selectableT[0]->GetGameObject().ActiveSelf());
         ++i) {
        runner.Frames(1);
    }
    int to = 0;
    while (to == from || !board.selectableT[to]->GetGameObject().ActiveSelf()) ++to;
    runner.Tap(board.selectableT[to]->GetGameObject());
    runner.Frames(2);
}

void BoardStep(benchmark::State& state, bool midMove) {
    Engine::HeadlessRunner runner;
    StartLevel(runner, 5, 4, 1);
    GameManagerPuzzle& board = Board(runner);
    if (midMove) {
        StartMove(runner, board);
        if (!board.isSthUp || board.currentSelectedT) state.SkipWithError("not travelling");
    } else {
        runner.Frames(3);
    }
    runner.runtime.time.inFixedStep = true;
    for (auto _ : state) {
        board.OnFixedStep();
        benchmark::DoNotOptimize(board.isRowOk);
    }
}

void BM_BoardFixedStepIdle(benchmark::State& state) { BoardStep(state, false); }
void BM_BoardFixedStepMidMove(benchmark::State& state) { BoardStep(state, true); }

// The board's start hook alone: set-up, tower colours and the deal (with its
// redraws), on a freshly built scene each time; seeds vary per iteration.
// "allocs" is the allocations one deal makes.
void BM_BoardDeal(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int colors = static_cast<int>(state.range(1));
    const int mechanics = static_cast<int>(state.range(2));
    Engine::HeadlessRunner runner;
    std::uint64_t seed = 1;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runner.runtime.random.Seed(seed++);
        StartLevel(runner, columns, colors, mechanics);
        GameManagerPuzzle& board = Board(runner);
        state.ResumeTiming();
        const std::uint64_t before = Bench::AllocationsSoFar();
        board.OnStart();
        allocations += Bench::AllocationsSoFar() - before;
        benchmark::DoNotOptimize(board.selectable);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_BoardFixedStepIdle);
BENCHMARK(BM_BoardFixedStepMidMove);
BENCHMARK(BM_BoardDeal)
    ->ArgNames({"columns", "colors", "mechanics"})
    ->Args({5, 4, 0})
    ->Args({5, 4, 1})
    ->Args({5, 4, 2})
    ->Args({5, 5, 1})
    ->Args({3, 3, 1});

}  // namespace
