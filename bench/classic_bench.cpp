// The classic board: one whole frame of the six-ring board (every ring and
// marker casts two probes each fixed step), idle and while a lifted ring
// waits over its markers.
#include <benchmark/benchmark.h>

#include "classic/game_manager.h"
#include "engine/core/headless.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

void ClassicFrame(benchmark::State& state, bool choosing) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kFirstClassicLevel + Scenes::kClassicLevelCount - 1);
    auto& board = *runner.runtime.CurrentScene().FindAll<Kelvaro::GameManager>().at(0);
    runner.Frames(3);
    if (choosing) {
        runner.Tap(
            board.selectable[0][static_cast<size_t>(board.numberOfRings - 1)]->GetGameObject());
        runner.Frames(60);
        if (!board.selectableT[0]) state.SkipWithError("no markers");
    }
    for (auto _ : state) runner.Frames(1);
}

}  // namespace

BENCHMARK_CAPTURE(ClassicFrame, SixRingsIdle, false);
BENCHMARK_CAPTURE(ClassicFrame, SixRingsChoosing, true);
