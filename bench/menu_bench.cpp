// Building the menu scene, one frame of it, and reading the chapter content.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/headless.h"
#include "scenes/chapters.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

void BM_MenuSceneLoad(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    for (auto _ : state)
        runner.runtime.LoadSceneNow(Scenes::kMenuScene);
}
BENCHMARK(BM_MenuSceneLoad);

void BM_MenuFrame(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    runner.Frames(2);
    for (auto _ : state)
        runner.runtime.RunFrame(Engine::HeadlessRunner::kFrameSeconds);
}
BENCHMARK(BM_MenuFrame);

void BM_ParseChapterContent(benchmark::State& state) {
    std::ifstream file(Scenes::DefaultChapterFile());
    std::ostringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    for (auto _ : state)
        benchmark::DoNotOptimize(Scenes::ParseChapterTable(json));
}
BENCHMARK(BM_ParseChapterContent);

}  // namespace
